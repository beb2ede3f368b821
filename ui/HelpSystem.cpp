#include "ui/HelpSystem.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

#include "ui/Application.h"

namespace {
constexpr char kKeywordProperty[] = "HelpKeyword";

// Remembers the file a request names while it is served.
class TRequestFile {
public:
  TRequestFile(std::string& slot, const std::string& file) : FSlot(slot), FOld(slot) { slot = file; }
  ~TRequestFile() { FSlot = FOld; }
  TRequestFile(const TRequestFile&) = delete;
  TRequestFile& operator=(const TRequestFile&) = delete;

private:
  std::string& FSlot;
  std::string FOld;
};
}  // namespace

std::shared_ptr<THelpSystem> GetHelpSystem() {
  static std::shared_ptr<THelpSystem> system = std::make_shared<THelpSystem>();
  return system;
}

std::string ApplicationHelpFile() {
  auto* app = dynamic_cast<TApplication*>(QCoreApplication::instance());
  return app ? app->HelpFile() : std::string();
}

void SetHelpKeyword(QWidget* widget, const std::string& keyword) {
  widget->setProperty(kKeywordProperty, QString::fromStdString(keyword));
}

std::shared_ptr<IHelpManager> THelpSystem::RegisterViewer(const std::shared_ptr<ICustomHelpViewer>& viewer) {
  const int32_t id = FNextId++;
  FViewers.push_back({id, viewer});
  viewer->SetViewerId(id);
  return shared_from_this();
}

QWidget* THelpSystem::OwnerWindow() { return FOwner ? FOwner.data() : QApplication::activeWindow(); }

std::string THelpSystem::CurrentHelpFile() {
  if (!FRequestFile.empty()) return FRequestFile;
  if (!FCurrentHelpFile.empty()) return FCurrentHelpFile;
  return ApplicationHelpFile();
}

void THelpSystem::RemoveViewer(int32_t viewerId) {
  std::erase_if(FViewers, [viewerId](const TEntry& e) { return e.Id == viewerId; });
}

void THelpSystem::AssignSelector(std::shared_ptr<IHelpSelector> selector) { FSelector = std::move(selector); }

bool THelpSystem::ShowHelp(const std::string& keyword, const std::string& helpFile) {
  TRequestFile request(FRequestFile, helpFile);
  std::vector<std::shared_ptr<ICustomHelpViewer>> owners;
  std::vector<std::string> entries;
  // A copy: a viewer may leave the list while it is asked.
  const auto viewers = FViewers;
  for (const TEntry& e : viewers) {
    if (e.Viewer->KeywordMatches(keyword) <= 0) continue;
    for (std::string& s : e.Viewer->HelpStrings(keyword)) {
      owners.push_back(e.Viewer);
      entries.push_back(std::move(s));
    }
  }
  if (entries.empty()) return false;
  int pick = 0;
  if (entries.size() > 1 && FSelector) pick = FSelector->PickKeyword(entries);
  if (pick < 0 || pick >= static_cast<int>(entries.size())) pick = 0;
  owners[pick]->ShowHelpString(entries[pick]);
  return true;
}

bool THelpSystem::ShowTableOfContents() {
  std::vector<std::shared_ptr<ICustomHelpViewer>> owners;
  std::vector<std::string> names;
  const auto viewers = FViewers;
  for (const TEntry& e : viewers)
    if (e.Viewer->CanShowContents()) {
      owners.push_back(e.Viewer);
      names.push_back(e.Viewer->ViewerName());
    }
  if (owners.empty()) return false;
  int pick = 0;
  if (owners.size() > 1 && FSelector) pick = FSelector->PickContents(names);
  if (pick < 0 || pick >= static_cast<int>(owners.size())) pick = 0;
  owners[pick]->ShowContents();
  return true;
}

bool THelpSystem::ShowTopicHelp(const std::string& topic, const std::string& helpFile) {
  TRequestFile request(FRequestFile, helpFile);
  const auto viewers = FViewers;
  for (const TEntry& e : viewers)
    if (auto* extended = dynamic_cast<IExtendedHelpViewer*>(e.Viewer.get()); extended && extended->KnowsTopic(topic)) {
      extended->ShowTopic(topic);
      return true;
    }
  return false;
}

bool THelpSystem::ShowContextHelp(int32_t contextId, const std::string& helpFile) {
  const auto viewers = FViewers;
  for (const TEntry& e : viewers)
    if (auto* extended = dynamic_cast<IExtendedHelpViewer*>(e.Viewer.get());
        extended && extended->KnowsContext(contextId, helpFile)) {
      extended->ShowContext(contextId, helpFile);
      return true;
    }
  return false;
}

void THelpSystem::InstallHelpKey() { qApp->installEventFilter(this); }

bool THelpSystem::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
    return QObject::eventFilter(watched, event);
  for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget()) {
    const QString keyword = w->property(kKeywordProperty).toString();
    if (!keyword.isEmpty()) {
      ShowHelp(keyword.toStdString(), std::string());
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
