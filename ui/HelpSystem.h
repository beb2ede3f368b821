#pragma once
// The program's help system: help requests (a keyword from F1, the table of contents, a topic, a
// context number) go to the registered help viewers. When several viewers offer an entry for one
// request, the assigned selector picks one.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a viewer learns of the help system when it registers.
class IHelpManager {
public:
  virtual ~IHelpManager() = default;
  // The window that help windows belong to.
  virtual QWidget* OwnerWindow() = 0;
  virtual std::string CurrentHelpFile() = 0;
  virtual void RemoveViewer(int32_t viewerId) = 0;
};

class ICustomHelpViewer {
public:
  virtual ~ICustomHelpViewer() = default;
  virtual std::string ViewerName() = 0;
  // How many entries the viewer has for the keyword.
  virtual int KeywordMatches(const std::string& keyword) = 0;
  virtual std::vector<std::string> HelpStrings(const std::string& keyword) = 0;
  virtual bool CanShowContents() = 0;
  virtual void ShowContents() = 0;
  virtual void ShowHelpString(const std::string& helpString) = 0;
  virtual void SetViewerId(int32_t id) = 0;
  virtual void CloseWindows() = 0;
  // The help system drops the viewer.
  virtual void Detach() = 0;
};

class IExtendedHelpViewer : public ICustomHelpViewer {
public:
  virtual bool KnowsTopic(const std::string& topic) = 0;
  virtual void ShowTopic(const std::string& topic) = 0;
  virtual bool KnowsContext(int32_t contextId, const std::string& helpFile) = 0;
  virtual void ShowContext(int32_t contextId, const std::string& helpFile) = 0;
};

class IHelpSelector {
public:
  virtual ~IHelpSelector() = default;
  // The index of the entry to show.
  virtual int PickKeyword(const std::vector<std::string>& entries) = 0;
  virtual int PickContents(const std::vector<std::string>& entries) = 0;
};

class IHelpSystem {
public:
  virtual ~IHelpSystem() = default;
  virtual void AssignSelector(std::shared_ptr<IHelpSelector> selector) = 0;
  // Each returns whether a viewer took the request.
  virtual bool ShowHelp(const std::string& keyword, const std::string& helpFile) = 0;
  virtual bool ShowTableOfContents() = 0;
  virtual bool ShowTopicHelp(const std::string& topic, const std::string& helpFile) = 0;
  virtual bool ShowContextHelp(int32_t contextId, const std::string& helpFile) = 0;
};

class THelpSystem : public QObject,
                    public IHelpManager,
                    public IHelpSystem,
                    public std::enable_shared_from_this<THelpSystem> {
  Q_OBJECT
public:
  // Hands the viewer its id and returns the manager it talks to.
  std::shared_ptr<IHelpManager> RegisterViewer(const std::shared_ptr<ICustomHelpViewer>& viewer);
  size_t ViewerCount() const { return FViewers.size(); }

  QWidget* OwnerWindow() override;
  std::string CurrentHelpFile() override;
  void RemoveViewer(int32_t viewerId) override;

  void AssignSelector(std::shared_ptr<IHelpSelector> selector) override;
  bool ShowHelp(const std::string& keyword, const std::string& helpFile) override;
  bool ShowTableOfContents() override;
  bool ShowTopicHelp(const std::string& topic, const std::string& helpFile) override;
  bool ShowContextHelp(int32_t contextId, const std::string& helpFile) override;

  // Help windows belong to this window (default: the active window).
  void SetOwnerWindow(QWidget* window) { FOwner = window; }
  // The help file of the active window, when it has one of its own (default: the application's).
  void SetCurrentHelpFile(const std::string& file) { FCurrentHelpFile = file; }

  // F1 over a widget shows the help keyword of that widget or of its nearest parent that has one.
  void InstallHelpKey();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TEntry {
    int32_t Id;
    std::shared_ptr<ICustomHelpViewer> Viewer;
  };
  std::vector<TEntry> FViewers;
  std::shared_ptr<IHelpSelector> FSelector;
  int32_t FNextId = 1;
  QPointer<QWidget> FOwner;
  std::string FCurrentHelpFile;
  std::string FRequestFile;  // the file named by the request being served
};

// The program's help system.
std::shared_ptr<THelpSystem> GetHelpSystem();

// The help file of the application ("Korvalen3d.chm"); empty before it is set.
std::string ApplicationHelpFile();

// Gives a widget the help page shown by F1 over it ("build.htm").
void SetHelpKeyword(QWidget* widget, const std::string& keyword);
