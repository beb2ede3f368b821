#pragma once
// The "Plugin Manager": every plug-in entry on one of three pages by kind (importers, exporters,
// heightmap tools) with its author, help string and module file. It runs nothing itself; Run or a
// double click on a row chooses the entry, which the caller runs after the window closed.
#include <vector>

#include "ui/BasicForm.h"

class QPushButton;
class QTabWidget;
class QTreeWidget;
class TPlugin;
class TPluginList;
struct TRefusedModule;

class TPluginsForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // The list is not owned and must outlive the window. Modules that were not loaded get a page of
  // their own, "Not Loaded", with the reason for each; without any the page is left out.
  TPluginsForm(QWidget* owner, const TPluginList& plugins, const std::vector<TRefusedModule>& refused = {});

  // The entry Run or a double click chose; none otherwise.
  TPlugin* ChosenPlugin() const { return FChosen; }

  QTabWidget* PageControl = nullptr;
  QTreeWidget* ImportersListView = nullptr;
  QTreeWidget* ExportersListView = nullptr;
  QTreeWidget* HeightMapListView = nullptr;
  QTreeWidget* NotLoadedListView = nullptr;  // only with modules that were not loaded
  QPushButton* RunButton = nullptr;
  QPushButton* Button1 = nullptr;  // Ok
  QPushButton* Button2 = nullptr;  // Cancel

  // The list view of the active page.
  QTreeWidget* ActiveList() const;
  void RunButtonClick();
  // Run is offered exactly while the active page's list has a selected row.
  void UpdateRunButton();

  void done(int result) override;

private:
  const TPluginList& FPlugins;
  TPlugin* FChosen = nullptr;
};
