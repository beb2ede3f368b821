#pragma once
// Every message box and modal question of the system goes through this one service. The program
// installs the widget implementation; tests install a scripted answerer that replies at once and
// records what was shown, so no test ever blocks.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QObject;

enum class TMsgDlgType { Warning, Error, Information, Confirmation, Custom };

enum TMsgDlgButton : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
};

enum class TModalResult { None = 0, OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct TMessageRequest {
  std::string Text;
  std::string Caption;
  TMsgDlgType Type = TMsgDlgType::Information;
  unsigned Buttons = mbOK;
  // The button Return presses; 0 leaves it to the box. A question whose Yes loses data names No.
  unsigned DefaultButton = 0;
  // What the box holds out of sight until asked for, in a field of its own that scrolls: a list
  // too long for the message itself, which would grow the box past the screen.
  std::string Details;
};

struct TFileRequest {
  std::string Caption;
  std::string Filter;  // "Project files (*.kpj)|*.kpj|All files (*.*)|*.*"
  std::string InitialFolder;
  std::string FileName;
  std::string DefaultExtension;
  int FilterIndex = 1;  // the filter shown first, counted from 1
  // Where the service writes the index of the filter the user ended on (left alone on cancel).
  int* ChosenFilterIndex = nullptr;
  // An open question takes only a file that exists, unless this is cleared (a module that asks
  // where to write through the open dialog).
  bool MustExist = true;
};

class TDialogService {
public:
  virtual ~TDialogService() = default;
  virtual TModalResult ShowMessage(const TMessageRequest& request) = 0;
  // The chosen file or folder; nothing on cancel.
  virtual std::optional<std::string> AskOpenFile(const TFileRequest& request) = 0;
  virtual std::optional<std::string> AskSaveFile(const TFileRequest& request) = 0;
  virtual std::optional<std::string> AskFolder(const std::string& caption, const std::string& initialFolder) = 0;
  // A colour packed as red | green << 8 | blue << 16, as the settings and files store it; nothing on
  // cancel.
  virtual std::optional<unsigned> AskColour(unsigned initial) = 0;
  // Shows a modal window of the program: `show` runs it (its own event loop) and returns its
  // result. The window is handed over so that a scripted answerer can fill it in instead.
  virtual TModalResult ShowModal(QObject& window, const std::function<TModalResult()>& show) = 0;
};

// The service in force (never null): by default one that answers without showing anything and
// writes the text to standard error, for tools run without a window system.
TDialogService& Dialogs();
// Installs a service; the caller keeps ownership. Null restores the default.
void SetDialogService(TDialogService* service);

// Shorthand for the common boxes.
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons, const std::string& caption = "");
void ShowError(const std::string& text);
// The problems of the program's data files (one line each) in one warning titled "Data Files";
// nothing when every line is empty.
void ReportDataFileProblems(const std::vector<std::string>& problems);

// The button a box answers with when nobody chooses: the first of OK, Yes, Cancel, No, ... offered.
TModalResult DefaultAnswer(unsigned buttons);

// Answers from queues set up by a test and records every request.
class TScriptedDialogs : public TDialogService {
public:
  TModalResult ShowMessage(const TMessageRequest& request) override;
  std::optional<std::string> AskOpenFile(const TFileRequest& request) override;
  std::optional<std::string> AskSaveFile(const TFileRequest& request) override;
  std::optional<std::string> AskFolder(const std::string& caption, const std::string& initialFolder) override;
  std::optional<unsigned> AskColour(unsigned initial) override;
  TModalResult ShowModal(QObject& window, const std::function<TModalResult()>& show) override;

  // Queued answers; when a queue is empty, messages get DefaultAnswer, file questions nothing and
  // modal windows Cancel (as if closed at once).
  std::deque<TModalResult> MessageAnswers;
  std::deque<std::optional<std::string>> FileAnswers;
  std::deque<std::optional<std::string>> FolderAnswers;
  // Packed colours; an empty queue answers as a cancelled colour dialog.
  std::deque<std::optional<unsigned>> ColourAnswers;
  // The filter a user ends on for each answered file question; without one the offered filter stays.
  std::deque<int> FilterIndexAnswers;
  // Each answer gets the window, may set its fields as a user would, and returns the button.
  std::deque<std::function<TModalResult(QObject& window)>> ModalAnswers;

  std::vector<TMessageRequest> Messages;
  std::vector<TFileRequest> FileRequests;
  std::vector<std::string> FolderRequests;
  // The class name of every modal window shown.
  std::vector<std::string> ModalWindows;
  std::vector<std::string> FolderStarts;  // the folder each folder question started at
  std::vector<unsigned> ColourStarts;     // the colour each colour question started at
};

// Installs a scripted answerer for the lifetime of the object.
class TScopedScriptedDialogs : public TScriptedDialogs {
public:
  TScopedScriptedDialogs() { SetDialogService(this); }
  ~TScopedScriptedDialogs() override { SetDialogService(nullptr); }
};
