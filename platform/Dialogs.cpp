#include "platform/Dialogs.h"

#include <QMetaObject>
#include <QObject>

#include <cstdio>

namespace {

class TSilentDialogs : public TDialogService {
public:
  TModalResult ShowMessage(const TMessageRequest& request) override {
    std::fprintf(stderr, "%s%s%s\n", request.Caption.c_str(), request.Caption.empty() ? "" : ": ",
                 request.Text.c_str());
    if (!request.Details.empty()) std::fprintf(stderr, "%s\n", request.Details.c_str());
    return DefaultAnswer(request.Buttons);
  }
  std::optional<std::string> AskOpenFile(const TFileRequest&) override { return std::nullopt; }
  std::optional<std::string> AskSaveFile(const TFileRequest&) override { return std::nullopt; }
  std::optional<std::string> AskFolder(const std::string&, const std::string&) override { return std::nullopt; }
  std::optional<unsigned> AskColour(unsigned) override { return std::nullopt; }
  // Nobody can answer a window here: it counts as closed at once.
  TModalResult ShowModal(QObject&, const std::function<TModalResult()>&) override { return TModalResult::Cancel; }
};

TSilentDialogs gSilent;
TDialogService* gService = &gSilent;

}  // namespace

TDialogService& Dialogs() { return *gService; }

void SetDialogService(TDialogService* service) { gService = service ? service : &gSilent; }

TModalResult DefaultAnswer(unsigned buttons) {
  if (buttons & mbOK) return TModalResult::OK;
  if (buttons & mbYes) return TModalResult::Yes;
  if (buttons & mbCancel) return TModalResult::Cancel;
  if (buttons & mbNo) return TModalResult::No;
  if (buttons & mbAbort) return TModalResult::Abort;
  if (buttons & mbRetry) return TModalResult::Retry;
  if (buttons & mbIgnore) return TModalResult::Ignore;
  return TModalResult::None;
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons, const std::string& caption) {
  return Dialogs().ShowMessage(TMessageRequest{text, caption, type, buttons});
}

void ShowError(const std::string& text) { MessageDlg(text, TMsgDlgType::Error, mbOK); }

void ReportDataFileProblems(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& line : problems) {
    if (line.empty()) continue;
    if (!text.empty()) text += "\n\n";
    text += line;
  }
  if (!text.empty()) MessageDlg(text, TMsgDlgType::Warning, mbOK, "Data Files");
}

TModalResult TScriptedDialogs::ShowMessage(const TMessageRequest& request) {
  Messages.push_back(request);
  if (MessageAnswers.empty()) return DefaultAnswer(request.Buttons);
  TModalResult answer = MessageAnswers.front();
  MessageAnswers.pop_front();
  return answer;
}

std::optional<std::string> TScriptedDialogs::AskOpenFile(const TFileRequest& request) {
  FileRequests.push_back(request);
  if (FileAnswers.empty()) return std::nullopt;
  auto answer = FileAnswers.front();
  FileAnswers.pop_front();
  if (answer && !FilterIndexAnswers.empty()) {
    if (request.ChosenFilterIndex) *request.ChosenFilterIndex = FilterIndexAnswers.front();
    FilterIndexAnswers.pop_front();
  }
  return answer;
}

std::optional<std::string> TScriptedDialogs::AskSaveFile(const TFileRequest& request) {
  return AskOpenFile(request);
}

std::optional<std::string> TScriptedDialogs::AskFolder(const std::string& caption, const std::string& initialFolder) {
  FolderRequests.push_back(caption);
  FolderStarts.push_back(initialFolder);
  if (FolderAnswers.empty()) return std::nullopt;
  auto answer = FolderAnswers.front();
  FolderAnswers.pop_front();
  return answer;
}

std::optional<unsigned> TScriptedDialogs::AskColour(unsigned initial) {
  ColourStarts.push_back(initial);
  if (ColourAnswers.empty()) return std::nullopt;
  auto answer = ColourAnswers.front();
  ColourAnswers.pop_front();
  return answer;
}

TModalResult TScriptedDialogs::ShowModal(QObject& window, const std::function<TModalResult()>&) {
  ModalWindows.push_back(window.metaObject()->className());
  if (ModalAnswers.empty()) return TModalResult::Cancel;
  auto answer = std::move(ModalAnswers.front());
  ModalAnswers.pop_front();
  return answer(window);
}
