#include "shell/HelpViewer.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "foundation/Paths.h"
#include "platform/Dialogs.h"
#include "ui/Product.h"

namespace {
constexpr char kViewerName[] = "HTMLHelpSystem";
constexpr char kPrefix[] = "HTMLHelpSystem: ";
constexpr char kContentsPage[] = "index.htm";

// The help pages are not part of every installation: a request for one that is not there says
// so, naming what is missing, instead of handing the browser a file that does not exist.
void ReportMissing(const std::string& text) {
  TMessageRequest request;
  request.Text = text;
  request.Caption = ProductName;
  request.Type = TMsgDlgType::Information;
  Dialogs().ShowMessage(request);
}

void OpenPage(const std::string& helpFile, const std::string& page) {
  std::string name = page;
  std::string fragment;
  if (const size_t hash = name.find('#'); hash != std::string::npos) {
    fragment = name.substr(hash + 1);
    name.erase(hash);
  }
  if (name.empty()) name = kContentsPage;
  const std::string folder = TDesktopHtmlHelp::PagesFolder(helpFile);
  const std::string file = NativePath(JoinPath(folder, name));
  if (!QFileInfo(QString::fromStdString(NativePath(folder))).isDir()) {
    ReportMissing("The help pages are not installed: the help folder " + NativePath(folder) + " is missing.");
    return;
  }
  if (!FileExists(file)) {
    ReportMissing("The help page \"" + name + "\" is not installed: " + file + " is missing.");
    return;
  }
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(file));
  if (!fragment.empty()) url.setFragment(QString::fromStdString(fragment));
  QDesktopServices::openUrl(url);
}
}  // namespace

std::string TDesktopHtmlHelp::PagesFolder(const std::string& helpFile) {
  std::string file = helpFile;
  if (QDir::isRelativePath(QString::fromStdString(NativePath(file)))) file = JoinPath(ProgramFolder(), file);
  return ChangeExtension(file, "");
}

void TDesktopHtmlHelp::HtmlHelp(QWidget*, const char* file, uint32_t command, uintptr_t data) {
  const std::string text = file ? file : "";
  switch (command) {
    case HH_DISPLAY_TOPIC: {
      const size_t split = text.find("::/");
      if (split == std::string::npos)
        OpenPage(text, std::string());
      else
        OpenPage(text.substr(0, split), text.substr(split + 3));
      break;
    }
    case HH_DISPLAY_TOC:
    case HH_HELP_CONTEXT:
      // The pages carry no table of context numbers: the contents page stands for them.
      OpenPage(text, std::string());
      break;
    case HH_INITIALIZE:
      if (data) *reinterpret_cast<uint32_t*>(data) = 1;
      break;
    default:
      break;
  }
}

std::unique_ptr<THtmlHelpLibrary> LoadDesktopHtmlHelp() { return std::make_unique<TDesktopHtmlHelp>(); }

THtmlHelpViewer::THtmlHelpViewer(THtmlHelpLoader loader) : FLoader(std::move(loader)) {}

std::shared_ptr<THtmlHelpViewer> THtmlHelpViewer::Create(std::shared_ptr<THelpSystem> system, THtmlHelpLoader loader) {
  std::shared_ptr<THtmlHelpViewer> viewer(new THtmlHelpViewer(std::move(loader)));
  viewer->FHelpManager = system->RegisterViewer(viewer);
  system->AssignSelector(viewer);
  return viewer;
}

THtmlHelpViewer::~THtmlHelpViewer() = default;

std::string THtmlHelpViewer::ViewerName() { return kViewerName; }
int THtmlHelpViewer::KeywordMatches(const std::string&) { return 1; }
std::vector<std::string> THtmlHelpViewer::HelpStrings(const std::string& keyword) {
  return {ViewerName() + ": " + keyword};
}
bool THtmlHelpViewer::CanShowContents() { return true; }

void THtmlHelpViewer::ShowContents() {
  const std::string file = ResolveHelpFile(ApplicationHelpFile());
  if (file.empty()) return;
  LoadHelpLibrary();
  Call(OwnerWindow(), file, HH_DISPLAY_TOC, 0);
}

void THtmlHelpViewer::ShowHelpString(const std::string& helpString) {
  const size_t at = helpString.find(kPrefix);
  const std::string topic = at == std::string::npos ? std::string() : helpString.substr(at + sizeof(kPrefix) - 1);
  const std::string target = Target(topic);
  LoadHelpLibrary();
  Call(OwnerWindow(), target, HH_DISPLAY_TOPIC, 0);
}

void THtmlHelpViewer::SetViewerId(int32_t id) { FViewerId = id; }

void THtmlHelpViewer::CloseWindows() {
  LoadHelpLibrary();
  Call(OwnerWindow(), "", HH_CLOSE_ALL, 0);
}

void THtmlHelpViewer::Detach() {
  CloseWindows();
  FHelpManager.reset();
}

bool THtmlHelpViewer::KnowsTopic(const std::string&) { return true; }

void THtmlHelpViewer::ShowTopic(const std::string& topic) {
  const std::string target = Target(topic);
  LoadHelpLibrary();
  Call(OwnerWindow(), target, HH_DISPLAY_TOPIC, 0);
}

bool THtmlHelpViewer::KnowsContext(int32_t, const std::string&) { return true; }

void THtmlHelpViewer::ShowContext(int32_t contextId, const std::string& helpFile) {
  const std::string file = ResolveHelpFile(helpFile);
  LoadHelpLibrary();
  Call(OwnerWindow(), file, HH_HELP_CONTEXT, static_cast<uintptr_t>(static_cast<uint32_t>(contextId)));
}

int THtmlHelpViewer::PickKeyword(const std::vector<std::string>& entries) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].find(kViewerName) != std::string::npos) return static_cast<int>(i);
  return 0;
}

int THtmlHelpViewer::PickContents(const std::vector<std::string>& entries) { return PickKeyword(entries); }

std::string THtmlHelpViewer::ResolveHelpFile(const std::string& name) {
  if (name.empty() && FHelpManager) return FHelpManager->CurrentHelpFile();
  return name;
}

void THtmlHelpViewer::LoadHelpLibrary() {
  if (!FLoadPending || FShuttingDown) return;
  FLoadPending = false;
  FLibrary = FLoader ? FLoader() : nullptr;
  if (FLibrary)
    FLibrary->HtmlHelp(nullptr, nullptr, HH_INITIALIZE, reinterpret_cast<uintptr_t>(&FInitCookie));
  else
    MessageDlg("The HTML help system could not be located on your computer.", TMsgDlgType::Error, mbOK);
}

void THtmlHelpViewer::Disconnect() {
  FShuttingDown = true;
  CloseWindows();
  if (!FHelpManager) return;
  FHelpManager->RemoveViewer(FViewerId);
  FHelpManager.reset();
  if (FLibrary) {
    FLibrary->HtmlHelp(nullptr, nullptr, HH_UNINITIALIZE, FInitCookie);
    // Nothing reaches the unloaded library any more: the entry point goes with it.
    FLibrary.reset();
    FLoadPending = true;
  }
}

void THtmlHelpViewer::Call(QWidget* window, const std::string& file, uint32_t command, uintptr_t data) {
  if (FLibrary) FLibrary->HtmlHelp(window, file.c_str(), command, data);
}

QWidget* THtmlHelpViewer::OwnerWindow() { return FHelpManager ? FHelpManager->OwnerWindow() : nullptr; }

std::string THtmlHelpViewer::Target(const std::string& topic) {
  return ResolveHelpFile(std::string()) + "::/" + topic;
}
