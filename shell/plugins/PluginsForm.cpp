#include "shell/plugins/PluginsForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/HelpSystem.h"
#include "shell/plugins/PluginList.h"

namespace {

QTreeWidget* MakeList(QWidget* page, const char* name, const char* helpCaption) {
  auto* list = new QTreeWidget(page);
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setHeaderLabels({"Name", "Author", helpCaption, "Plugin File"});
  list->setColumnWidth(0, 100);
  list->setColumnWidth(1, 90);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list);
  return list;
}

}  // namespace

TPluginsForm::TPluginsForm(QWidget* owner, const TPluginList& plugins, const std::vector<TRefusedModule>& refused)
    : TTextureBasicForm("PluginsForm", owner), FPlugins(plugins) {
  // The page is kept as "PageIndex" by this window itself, with its own rules for stored values.
  RegistryFormSaver.SavePageControls = false;
  setWindowTitle("Plugin Manager");
  SetHelpKeyword(this, "pluginmanager.htm");
  resize(413, 353);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout();
  main->addLayout(top, 1);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  // Every page's tab shows whole, without scroll arrows: the window widens for a fourth page.
  PageControl->setUsesScrollButtons(false);
  PageControl->setElideMode(Qt::ElideNone);
  top->addWidget(PageControl, 1);
  struct TPage {
    const char* Sheet;
    const char* Caption;
    const char* List;
    const char* Help;
  };
  const TPage pages[] = {{"Importers", "Importers", "ImportersListView", "Help String"},
                         {"Exporters", "Exporters", "ExportersListView", "HelpString"},
                         {"HeightMapTools", "Height Map Tools", "HeightMapListView", "Help String"}};
  QTreeWidget* lists[3] = {};
  for (int i = 0; i < 3; ++i) {
    auto* sheet = new QWidget(PageControl);
    sheet->setObjectName(pages[i].Sheet);
    lists[i] = MakeList(sheet, pages[i].List, pages[i].Help);
    PageControl->addTab(sheet, pages[i].Caption);
  }
  ImportersListView = lists[0];
  ExportersListView = lists[1];
  HeightMapListView = lists[2];
  if (!refused.empty()) {
    auto* sheet = new QWidget(PageControl);
    sheet->setObjectName("NotLoaded");
    NotLoadedListView = new QTreeWidget(sheet);
    NotLoadedListView->setObjectName("NotLoadedListView");
    NotLoadedListView->setRootIsDecorated(false);
    NotLoadedListView->setHeaderLabels({"Plugin File", "Reason"});
    NotLoadedListView->setColumnWidth(0, 190);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NotLoadedListView);
    PageControl->addTab(sheet, "Not Loaded");
    for (const TRefusedModule& module : refused) {
      auto* row = new QTreeWidgetItem(NotLoadedListView);
      row->setText(0, QString::fromStdString(module.FileName));
      row->setText(1, QString::fromStdString(module.Reason));
      row->setToolTip(1, row->text(1));
    }
  }

  auto* side = new QVBoxLayout();
  RunButton = new QPushButton("Run", this);
  RunButton->setObjectName("RunButton");
  RunButton->setAutoDefault(false);
  side->addWidget(RunButton);
  side->addStretch(1);
  auto* sidePanel = new QWidget(this);
  sidePanel->setObjectName("Panel2");
  sidePanel->setFixedWidth(84);
  sidePanel->setLayout(side);
  top->addWidget(sidePanel);

  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  Button1 = new QPushButton("Ok", this);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  Button2 = new QPushButton("Cancel", this);
  Button2->setObjectName("Button2");
  bottom->addWidget(Button1);
  bottom->addWidget(Button2);
  bottom->addStretch(1);
  main->addLayout(bottom);

  for (int32_t p = 0; p < FPlugins.Count(); ++p) {
    const TPlugin* plugin = FPlugins.Get(p);
    if (!LwPluginKindIsKnown(plugin->Kind)) continue;
    auto* row = new QTreeWidgetItem(lists[plugin->Kind]);
    row->setText(0, QString::fromStdString(plugin->Name));
    row->setText(1, QString::fromStdString(plugin->Author));
    row->setText(2, QString::fromStdString(plugin->Description));
    row->setText(3, QString::fromStdString(plugin->FileName));
    row->setData(0, Qt::UserRole, p);
  }
  for (QTreeWidget* list : lists) {
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateRunButton(); });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { RunButtonClick(); });
  }
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { UpdateRunButton(); });
  connect(RunButton, &QPushButton::clicked, this, [this] { RunButtonClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { accept(); });
  connect(Button2, &QPushButton::clicked, this, [this] { reject(); });

  // The stored page: unreadable gives the first page, one outside the pages leaves it as it is.
  PageControl->setCurrentIndex(0);
  if (RegistryFormSaver.OpenRegistry()) {
    int page = 0;
    if (RegistryFormSaver.ReadInteger("PageIndex", page) && page >= 0 && page < PageControl->count())
      PageControl->setCurrentIndex(page);
    RegistryFormSaver.CloseRegistry();
  }
  UpdateRunButton();
}

QTreeWidget* TPluginsForm::ActiveList() const {
  QTreeWidget* lists[] = {ImportersListView, ExportersListView, HeightMapListView};
  const int page = PageControl->currentIndex();
  return page >= 0 && page < 3 ? lists[page] : nullptr;
}

void TPluginsForm::UpdateRunButton() {
  QTreeWidget* list = ActiveList();
  RunButton->setEnabled(list && !list->selectedItems().isEmpty());
}

void TPluginsForm::RunButtonClick() {
  QTreeWidget* list = ActiveList();
  if (!list || list->selectedItems().isEmpty()) return;
  FChosen = FPlugins.Get(list->selectedItems().first()->data(0, Qt::UserRole).toInt());
  accept();
}

void TPluginsForm::done(int result) {
  if (RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveInteger("PageIndex", PageControl->currentIndex());
    RegistryFormSaver.CloseRegistry();
  }
  TTextureBasicForm::done(result);
}
