#pragma once
// The help viewer: answers every help request of the program from the compiled help file
// ("Korvalen3d.chm"), addressing its pages as "<help file>::/<page>". It is also the help system's
// selector and prefers its own entries. The help library is only loaded on the first request.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/HelpSystem.h"

// The help commands the library understands.
enum : uint32_t {
  HH_DISPLAY_TOPIC = 0x00,
  HH_DISPLAY_TOC = 0x01,
  HH_HELP_CONTEXT = 0x0F,
  HH_CLOSE_ALL = 0x12,
  HH_INITIALIZE = 0x1C,
  HH_UNINITIALIZE = 0x1D,
};

// The help library: one entry point taking a window, a file text, a command and a data value.
class THtmlHelpLibrary {
public:
  virtual ~THtmlHelpLibrary() = default;
  virtual void HtmlHelp(QWidget* window, const char* file, uint32_t command, uintptr_t data) = 0;
};

// Finds and loads the help library; null when there is none.
using THtmlHelpLoader = std::function<std::unique_ptr<THtmlHelpLibrary>()>;

// The library of the desktop: a help file "<folder>/<name>.chm" is delivered as its pages in the
// folder "<folder>/<name>/" (a relative help file lies in the program's folder); a page
// "<file>::/<page>" opens in the desktop's browser, the contents and context requests open the
// folder's "index.htm". Help windows are the browser's, so closing them is left to the user.
class TDesktopHtmlHelp : public THtmlHelpLibrary {
public:
  void HtmlHelp(QWidget* window, const char* file, uint32_t command, uintptr_t data) override;
  // The pages folder of a help file.
  static std::string PagesFolder(const std::string& helpFile);
};
std::unique_ptr<THtmlHelpLibrary> LoadDesktopHtmlHelp();

class THtmlHelpViewer : public IExtendedHelpViewer, public IHelpSelector {
public:
  // Registers a new viewer with the help system and makes it the system's selector; the help
  // system keeps it alive from then on.
  static std::shared_ptr<THtmlHelpViewer> Create(std::shared_ptr<THelpSystem> system = GetHelpSystem(),
                                                 THtmlHelpLoader loader = LoadDesktopHtmlHelp);
  ~THtmlHelpViewer() override;

  std::string ViewerName() override;
  int KeywordMatches(const std::string& keyword) override;
  std::vector<std::string> HelpStrings(const std::string& keyword) override;
  bool CanShowContents() override;
  void ShowContents() override;
  void ShowHelpString(const std::string& helpString) override;
  void SetViewerId(int32_t id) override;
  void CloseWindows() override;
  void Detach() override;

  bool KnowsTopic(const std::string& topic) override;
  void ShowTopic(const std::string& topic) override;
  bool KnowsContext(int32_t contextId, const std::string& helpFile) override;
  void ShowContext(int32_t contextId, const std::string& helpFile) override;

  int PickKeyword(const std::vector<std::string>& entries) override;
  int PickContents(const std::vector<std::string>& entries) override;

  std::string ResolveHelpFile(const std::string& name);
  void LoadHelpLibrary();
  // Called once after the message loop has ended: closes the help windows, leaves the help
  // system and unloads the library.
  void Disconnect();

  int32_t ViewerId() const { return FViewerId; }
  bool HasManager() const { return FHelpManager != nullptr; }
  bool LibraryLoaded() const { return FLibrary != nullptr; }

private:
  explicit THtmlHelpViewer(THtmlHelpLoader loader);
  // Calls the library when it is loaded; a request without it does nothing.
  void Call(QWidget* window, const std::string& file, uint32_t command, uintptr_t data);
  QWidget* OwnerWindow();
  std::string Target(const std::string& topic);

  std::shared_ptr<IHelpManager> FHelpManager;
  int32_t FViewerId = 0;
  THtmlHelpLoader FLoader;
  std::unique_ptr<THtmlHelpLibrary> FLibrary;
  bool FLoadPending = true;
  uint32_t FInitCookie = 0;
  bool FShuttingDown = false;
};
