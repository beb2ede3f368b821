// The plug-in host in the real main window with the build's modules: the entries in their menus,
// runs of a real exporter and a real heightmap tool as one undo step each, the checks of the host
// table, a failing run, the plug-in window, and a folder holding a file that is no module.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "EditorFixture.h"
#include "components/ConvertEdit.h"
#include "foundation/heightmap/SelectionMask.h"
#include "platform/WindowWork.h"
#include "ui/ProgressForm.h"
#include "shell/plugins/HostTable.h"
#include "shell/plugins/PluginList.h"
#include "shell/plugins/PluginsForm.h"
#include "project/HeightMapEditorSettings.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace {

std::string BuildPluginFolder() {
  const char* runtime = std::getenv("LW_RUNTIME_DIR");
  return runtime ? std::string(runtime) + "/Plugins" : std::string();
}

class PluginHost : public EditorFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(BuildPluginFolder() + "/plainout.kpi")) << "LW_RUNTIME_DIR must be set";
    THeightMapEditorForm::SetPluginFolder(BuildPluginFolder());
    EditorFixture::SetUp();
  }
  void TearDown() override {
    EditorFixture::TearDown();
    THeightMapEditorForm::SetPluginFolder("");
  }
  // Caption and hint of every item of a menu, in order.
  std::vector<std::pair<std::string, std::string>> Items(const char* path) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (QAction* a : Form->Menu(path)->actions())
      if (!a->isSeparator()) out.emplace_back(a->text().toStdString(), a->statusTip().toStdString());
    return out;
  }
  QAction* Item(const char* path, const char* caption) const {
    for (QAction* a : Form->Menu(path)->actions())
      if (a->text() == caption) return a;
    ADD_FAILURE() << "no item " << caption << " in " << path;
    return nullptr;
  }
  std::vector<int16_t> Heights() const {
    std::vector<int16_t> out;
    const TTerrainHeightMap& map = *Form->GetHeightMap();
    for (int y = 0; y < map.GetHeight(); ++y)
      for (int x = 0; x < map.GetWidth(); ++x) out.push_back(int16_t(map.GetValue(x, y)));
    return out;
  }
};

TEST_F(PluginHost, EveryEntryGoesToItsMenuInModuleOrderWithItsDescriptionAsHint) {
  using TItems = std::vector<std::pair<std::string, std::string>>;
  const TItems import = {
      {"Import RAW...", "Import the heightmap from disk"},
      {"Import Terragen .ter file...", "Import a terrain directly from the Terragen .ter file format"},
      {"Import GIS File...", "Imports from a series of standard formats"},
      {"Import Terrain from Bitmap...", "Import heightmap from a bitmap file"},
      {"Import From DarkBasic Matrix...", "Import from a Dark Basic Matrix .dbm file"},
  };
  const TItems exportItems = {
      {"Export Texture...", ""},
      {"Export Mesh...", "Export the heightmap as a mesh"},
      {"Export Normal Map", "Export height map normals encoded into a bitmap"},
      {"Export Terragen .ter file...", "Export a terrain directly to the Terragen .ter file format"},
      {"Export Objects", "Export marker/mesh information to a .mes file"},
      {"HMP5 Exporter", "Export HMP5 for GameStudio"},
      {"Export Terrain as Bitmap...", "Export heightmap as a bitmap file"},
      {"Raw Exporter", "Export heightmap as RAW file"},
      {"Save As DarkBasic Matrix...", "Export as Dark Basic Matrix"},
  };
  const TItems tools = {
      {"Raise / Lower Heightmap...", "Raise / Lower the heights in the terrain by specified value"},
      {"Edit Single Point...", "Edit the height of single points on the terrain"},
      {"Scale Heightmap...", "Scale the heights in the terrain by specified value"},
      {"Select Height Range", "Select height map pixels according to their height"},
      {"View terrain in Tester...", "View the terrain in a first person mode"},
  };
  EXPECT_EQ(Items("File/Import"), import);
  EXPECT_EQ(Items("File/Export"), exportItems);
  EXPECT_EQ(Items("Plugins"), tools);
  EXPECT_TRUE(Form->Menu("Plugins")->menuAction()->isEnabled());
  EXPECT_TRUE(Form->Action("PluginsAction")->isEnabled());

  // The entry list: modules by file name, entries in module order, each record as its module
  // defines it (every author "Amberlode Works Ltd" but mapwell's).
  struct TRecord {
    const char* Module;
    int32_t Index;
    const char *Name, *Author, *Description;
    TPluginKind Kind;
  };
  const char* ltd = "Amberlode Works Ltd";
  const TRecord records[] = {
      {"corekit", 0, "Raise / Lower Heightmap...", ltd, "Raise / Lower the heights in the terrain by specified value", 2},
      {"corekit", 1, "Edit Single Point...", ltd, "Edit the height of single points on the terrain", 2},
      {"corekit", 2, "Scale Heightmap...", ltd, "Scale the heights in the terrain by specified value", 2},
      {"corekit", 3, "Export Normal Map", ltd, "Export height map normals encoded into a bitmap", 1},
      {"corekit", 4, "Select Height Range", ltd, "Select height map pixels according to their height", 2},
      {"corekit", 5, "Import Terragen .ter file...", ltd, "Import a terrain directly from the Terragen .ter file format", 0},
      {"corekit", 6, "Export Terragen .ter file...", ltd, "Export a terrain directly to the Terragen .ter file format", 1},
      {"corekit", 7, "View terrain in Tester...", ltd, "View the terrain in a first person mode", 2},
      {"corekit", 8, "Export Objects", ltd, "Export marker/mesh information to a .mes file", 1},
      {"kestrelout", 0, "HMP5 Exporter", ltd, "Export HMP5 for GameStudio", 1},
      {"mapwell", 0, "Import GIS File...", "Amberlode Works", "Imports from a series of standard formats", 0},
      {"pixelferry", 0, "Export Terrain as Bitmap...", ltd, "Export heightmap as a bitmap file", 1},
      {"pixelferry", 1, "Import Terrain from Bitmap...", ltd, "Import heightmap from a bitmap file", 0},
      {"plainout", 0, "Raw Exporter", ltd, "Export heightmap as RAW file", 1},
      {"quillgrid", 0, "Save As DarkBasic Matrix...", ltd, "Export as Dark Basic Matrix", 1},
      {"quillgrid", 1, "Import From DarkBasic Matrix...", ltd, "Import from a Dark Basic Matrix .dbm file", 0},
  };
  const TPluginList& list = Form->PluginEntries();
  ASSERT_EQ(list.Count(), 16);
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TPlugin& p = *list.Get(i);
    const TRecord& r = records[i];
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(std::filesystem::path(p.FileName).filename(), std::string(r.Module) + ".kpi");
    EXPECT_EQ(std::filesystem::path(p.FileName).parent_path(), BuildPluginFolder());
    EXPECT_EQ(p.EntryIndex, r.Index);
    EXPECT_EQ(p.Name, r.Name);
    EXPECT_EQ(p.Author, r.Author);
    EXPECT_EQ(p.Description, r.Description);
    EXPECT_EQ(p.Kind, r.Kind);
  }
  EXPECT_EQ(list.Get(9)->ModuleIndex, 1);
  // Building the menus again replaces the plug-in items rather than adding to them.
  Form->BuildPluginMenus();
  EXPECT_EQ(Items("Plugins"), tools);
}

TEST(PluginEntryText, FieldsStopAtTheirWidthOrFirstNulAndTheHintFallsBackToTheAuthor) {
  const char full[40] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'a', 'b', 'c', 'd',
                         'e', 'f', 'g', 'h', 'i', 'j', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h',
                         'i', 'j', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
  EXPECT_EQ(CopyFixedString(full, 40).size(), 40u);
  EXPECT_EQ(CopyFixedString("ab\0cd", 5), "ab");
  TPlugin plugin;
  plugin.Name = "Tool";
  plugin.Author = "Someone";
  EXPECT_EQ(plugin.Hint(), "Tool by Someone");
  plugin.Description = "Does things";
  EXPECT_EQ(plugin.Hint(), "Does things");
}

TEST_F(PluginHost, AnExportRunWritesItsFileAndIsOneUndoStepThatChangesNoHeights) {
  PaintHeights(3);
  const auto before = Heights();
  Dialogs.FolderAnswers.push_back(Dir.Path().string());
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    w.findChild<QLineEdit*>("Filename")->setText("map");
    w.findChild<QPushButton*>("ChangeDirectory")->click();
    w.findChild<QComboBox*>("RawFormat")->setCurrentIndex(2);  // 16-bit samples
    w.findChild<QPushButton*>("OKBtn")->click();
    return TModalResult::OK;
  });
  Item("File/Export", "Raw Exporter")->trigger();
  EXPECT_EQ(std::filesystem::file_size(Dir.File("map.raw")), 256u * 256u * 2u);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  EXPECT_FALSE(Form->TerrainSaved());
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Heights(), before);
  EXPECT_EQ(Form->GetUndoList().RedoCount(), 1);
}

TEST_F(PluginHost, AToolRunChangesTheMapAsOneStepThatUndoRestoresBitForBit) {
  PaintHeights(5);
  const auto before = Heights();
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    w.findChild<TConvertEdit*>("RaiseBy")->SetValue(25);
    w.findChild<QPushButton*>("OkBtn")->click();
    return TModalResult::OK;
  });
  Item("Plugins", "Raise / Lower Heightmap...")->trigger();
  auto raised = before;
  for (int16_t& h : raised) h = int16_t(h + 25);
  EXPECT_EQ(Heights(), raised);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Heights(), before);
  EXPECT_EQ(*Form->GetShadowHeightMap()->Int16Row(7), *Form->GetHeightMap()->Int16Row(7));
  Form->Action("RedoAction")->trigger();
  EXPECT_EQ(Heights(), raised);
}

// A module's run that writes two samples and fails.
void WriteAndThrow(TPluginHostTable* host, int32_t) {
  host->SetHeight(0, 0, 40000);
  host->SetHeight(3, 2, -7);
  throw std::runtime_error("disk full");
}

TEST_F(PluginHost, AFailingRunIsReportedAndKeepsWhatItChangedAsOneStep) {
  TPlugin plugin;
  plugin.Name = "Breaker";
  plugin.RunFunc = WriteAndThrow;
  Form->RunPluginEntry(plugin);
  EXPECT_EQ(LastMessage(), "The plug-in \"Breaker\" stopped with an error: disk full");
  EXPECT_EQ(Form->GetHeightMap()->GetValue(0, 0), -25536);  // the low 16 bits, unclamped
  EXPECT_EQ(Form->GetHeightMap()->GetValue(3, 2), -7);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Form->GetHeightMap()->GetValue(0, 0), 0);
  EXPECT_EQ(Form->GetHeightMap()->GetValue(3, 2), 0);
}

TEST_F(PluginHost, TheTableChecksWhatAModuleHandsIt) {
  TPluginHostTable& t = *Form->PluginHostTable();
  struct TWrite {
    int32_t X, Y;
    bool Inside;
  };
  for (const TWrite& c : {TWrite{255, 255, true}, {256, 0, false}, {-1, 5, false}, {0, 1 << 30, false}}) {
    t.SetHeight(c.X, c.Y, 123);  // outside the map: ignored; reads there give 0
    EXPECT_EQ(t.GetHeight(c.X, c.Y), c.Inside ? 123 : 0) << c.X << "," << c.Y;
  }
  int32_t max = -1;
  t.GetMinMaxHeight(nullptr, &max);
  EXPECT_EQ(max, 123);
  t.GetNormal(0.5f, 0.5f, nullptr);  // a null out-pointer is ignored
  EXPECT_EQ(t.IsSelected(-5, 100000), 1);  // without a mask everything is selected

  // Sizes below 1 or above 16384 and unknown methods are refused; the map stays.
  for (auto [w, h, m] : {std::tuple{0, 10, 0}, {10, -1, 0}, {16385, 10, 0}, {10, 10, 4}})
    EXPECT_EQ(t.ResizeHeightMap(w, h, m), 0);
  t.SetTexture(0, 4, "abcd");
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 256);

  // The allocator frees only its own blocks, and hands strings out through it.
  int foreign = 0;
  t.HostFree(&foreign);  // refused, not freed into the wrong heap
  EXPECT_EQ(t.HostMalloc(-1), nullptr);
  void* block = t.HostCalloc(3, 8);
  EXPECT_EQ(HostBlockSize(block), 24u);
  t.HostFree(block);
  EXPECT_EQ(HostBlockSize(block), 0u);
  char* key = nullptr;
  t.GetRegistryKey(&key);
  EXPECT_STREQ(key, "Software\\Amberlode Works\\Korvalen3d\\");
  t.HostFree(key);
  t.GetRegistryKey(nullptr);
  char* name = nullptr;
  t.GetMeshFileName(99, &name);
  EXPECT_STREQ(name, "");
  t.HostFree(name);
  EXPECT_EQ(t.GetParentIndex(-3), -1);
  float pos[3] = {1, 1, 1};
  t.GetInsertPos(7, pos);
  EXPECT_EQ(pos[0], 0.0f);
}

// The resize service shows a progress window while it works, a row a step up to 100 %, without
// Abort, and closes it before it answers.
TEST_F(PluginHost, TheResizeServiceShowsItsProgress) {
  struct TWatch : QObject {
    int Shown = 0, LastPercent = -1;
    bool AbortOffered = true;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (auto* form = qobject_cast<TProgressForm*>(watched); form && event->type() == QEvent::Show) {
        ++Shown;
        AbortOffered = form->AbortButton->isVisible();
        // The values the bar is given, painted or not: a window not yet mapped on a busy display
        // gets no paint events to watch.
        for (QProgressBar* bar : form->findChildren<QProgressBar*>())
          QObject::connect(bar, &QProgressBar::valueChanged, this,
                           [this](int value) { LastPercent = std::max(LastPercent, value); });
      }
      return false;
    }
  } watch;
  qApp->installEventFilter(&watch);
  EXPECT_EQ(Form->PluginHostTable()->ResizeHeightMap(300, 200, 0), 1);
  qApp->removeEventFilter(&watch);
  EXPECT_EQ(watch.Shown, 1);
  EXPECT_FALSE(watch.AbortOffered);
  EXPECT_EQ(watch.LastPercent, 100);
  EXPECT_TRUE(Form->findChildren<TProgressForm*>().isEmpty());
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 300);
  EXPECT_EQ(Form->GetHeightMap()->GetHeight(), 200);
}

// A module that reads the map once, row by row, taking the given tenths of a second for it (as an
// exporter writing a file of each few rows does), then one that reads it at once: the long run
// shows a progress window whose bar moves while the module works, the main window's events go on
// being handled meanwhile (a timer of the window fires), and the window is gone when the run ends;
// the short run shows none.
void ReadForAWhile(TPluginHostTable* host, int32_t tenths) {
  const int32_t w = host->GetHeightMapWidth(), h = host->GetHeightMapHeight();
  const auto start = std::chrono::steady_clock::now();
  int64_t sum = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) sum += host->GetHeight(x, y);
    const auto rowEnd = start + std::chrono::milliseconds(100 * tenths * (y + 1) / h);
    while (std::chrono::steady_clock::now() < rowEnd) {
    }
  }
  host->SetHeight(0, 0, int32_t(sum & 1));
}

TEST_F(PluginHost, ALongRunShowsAMovingProgressWindowAndTheWindowGoesOnAnswering) {
  struct TWatch : QObject {
    int Shown = 0;
    std::set<int> Values;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (auto* form = qobject_cast<TProgressForm*>(watched); form && event->type() == QEvent::Show) {
        ++Shown;
        EXPECT_FALSE(form->AbortButton->isVisible());
        for (QProgressBar* bar : form->findChildren<QProgressBar*>())
          QObject::connect(bar, &QProgressBar::valueChanged, this, [this](int value) { Values.insert(value); });
      }
      return false;
    }
  };
  for (const int32_t tenths : {15, 0}) {
    SCOPED_TRACE(tenths);
    TWatch watch;
    int ticks = 0;
    QTimer timer(Form.get());
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    TPlugin plugin;
    plugin.Name = "Reader";
    plugin.EntryIndex = tenths;
    plugin.RunFunc = ReadForAWhile;
    qApp->installEventFilter(&watch);
    Form->RunPluginEntry(plugin);
    qApp->removeEventFilter(&watch);
    timer.stop();
    EXPECT_FALSE(Form->findChild<TProgressForm*>()) << "the window goes with the run";
    EXPECT_EQ(Form->GetUndoList().UndoCount(), tenths ? 1 : 2);
    if (tenths) {
      EXPECT_EQ(watch.Shown, 1);
      EXPECT_GE(watch.Values.size(), 5u) << "the bar moves";
      EXPECT_GE(ticks, 5) << "the window's own events are handled during the run";
    } else {
      EXPECT_EQ(watch.Shown, 0);
    }
  }
}

// A module's window that writes from its OK waits on its work, not on its user: once the work
// lasts, the progress window stands over the module's window and its bar moves, the main window's
// events go on (a timer of the window fires), Abort is offered once the work reports steps of its
// own and stops it at the next, and the progress window goes with the work while the module's
// window stays open.
struct TWorkInAWindow {
  static constexpr int kSteps = 400;
  int StepsTaken = 0;
  bool Stopped = false;
  bool ProgressAfterTheWork = true;
  bool WindowOpenAfterTheWork = false;
};
TWorkInAWindow gWorkInAWindow;

void WorkInItsWindow(TPluginHostTable* host, int32_t) {
  QDialog window;
  TWorkInAWindow& run = gWorkInAWindow;
  QTimer::singleShot(0, &window, [&] {
    {
      TWindowWork work;
      ReadForAWhile(host, 10);
      TWindowWorkSteps steps;
      // The work goes on at its last step until stopped (up to the wait for what must come): on a
      // loaded machine the progress window may show and take its Abort only after many steps.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMustComeMs);
      for (int i = 1; !run.Stopped && std::chrono::steady_clock::now() < giveUp; ++i) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
        while (std::chrono::steady_clock::now() < end) {
        }
        run.Stopped = !steps.Step(std::min(i, run.kSteps - 1), run.kSteps);
        run.StepsTaken = std::min(i, run.kSteps - 1);
      }
    }
    run.ProgressAfterTheWork = false;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TProgressForm*>(w) && w->isVisible()) run.ProgressAfterTheWork = true;
    run.WindowOpenAfterTheWork = window.isVisible();
    window.accept();
  });
  window.exec();
}

TEST_F(PluginHost, WorkInAModulesWindowShowsTheProgressOverItAndAbortStopsItsSteps) {
  struct TWatch : QObject {
    int Shown = 0;
    bool AbortAtFirst = true;
    std::set<int> Values;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() != QEvent::Show) return false;
      if (auto* form = qobject_cast<TProgressForm*>(watched)) {
        ++Shown;
        AbortAtFirst = form->AbortButton->isVisibleTo(form);
        for (QProgressBar* bar : form->findChildren<QProgressBar*>())
          QObject::connect(bar, &QProgressBar::valueChanged, this, [this](int value) { Values.insert(value); });
      } else if (auto* button = qobject_cast<QPushButton*>(watched);
                 button && qobject_cast<TProgressForm*>(button->window()) && button->objectName() == "AbortButton") {
        // Pressed as soon as offered: the press reaches the work at its next step.
        QTimer::singleShot(0, button, [button] { button->click(); });
      }
      return false;
    }
  } watch;
  int ticks = 0;
  QTimer timer(Form.get());
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(20);
  gWorkInAWindow = {};
  TPlugin plugin;
  plugin.Name = "Writer";
  plugin.RunFunc = WorkInItsWindow;
  qApp->installEventFilter(&watch);
  Form->RunPluginEntry(plugin);
  qApp->removeEventFilter(&watch);
  timer.stop();
  EXPECT_EQ(watch.Shown, 1);
  EXPECT_FALSE(watch.AbortAtFirst) << "Abort is offered only once the work reports steps it can stop at";
  EXPECT_GE(watch.Values.size(), 5u) << "the bar moves";
  EXPECT_GE(ticks, 5) << "the main window's own events are handled during the work";
  EXPECT_TRUE(gWorkInAWindow.Stopped);
  EXPECT_LT(gWorkInAWindow.StepsTaken, TWorkInAWindow::kSteps);
  EXPECT_FALSE(gWorkInAWindow.ProgressAfterTheWork) << "the progress goes with the work";
  EXPECT_TRUE(gWorkInAWindow.WindowOpenAfterTheWork);
  EXPECT_FALSE(Form->findChild<TProgressForm*>()) << "the window goes with the run";
}

// The tile size from a sample spacing follows the map's exact proportion: a whole-number quotient
// would make it 0 on every map taller than wide.
TEST_F(PluginHost, TheTileSizeFromASpacingUsesTheMapsExactProportion) {
  auto tall = std::make_unique<TTerrainHeightMap>(64, 128);
  tall->SetExtents(640, 1280, Form->GetHeightMap()->HeightScale);
  auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(tall));
  step->Redo();
  Form->PushUndo(step.release());
  Form->GetUndoList().Clear();
  const float before = Form->GetProjectSettings().TileSize;
  TPlugin plugin;
  plugin.Name = "Spacing";
  plugin.RunFunc = [](TPluginHostTable* host, int32_t) { host->SetTileSizeFromSpacing(10.0f); };
  Form->RunPluginEntry(plugin);
  EXPECT_FLOAT_EQ(Form->GetProjectSettings().TileSize, 5.0f);
  Form->Action("UndoAction")->trigger();
  EXPECT_FLOAT_EQ(Form->GetProjectSettings().TileSize, before);
}

// A plug-in sees the terrain as it is drawn: square cells of the tile size over the columns, so a
// 300 x 129 map over 4000 metres is 1720 deep whatever depth extent the map holds.
TEST_F(PluginHost, ALongMapsTerrainDepthIsTheDrawnDepth) {
  auto wide = std::make_unique<TTerrainHeightMap>(300, 129);
  wide->SetExtents(4000, 4000, Form->GetHeightMap()->HeightScale);
  auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(wide));
  step->Redo();
  Form->PushUndo(step.release());
  static float width = 0, depth = 0;
  TPlugin plugin;
  plugin.Name = "Extents";
  plugin.RunFunc = [](TPluginHostTable* host, int32_t) {
    width = host->GetTerrainWidth();
    depth = host->GetTerrainDepth();
  };
  Form->RunPluginEntry(plugin);
  EXPECT_FLOAT_EQ(width, 4000.0f);
  EXPECT_FLOAT_EQ(depth, 1720.0f);
}

TEST_F(PluginHost, TheFirstSelectionChangeOfARunIsUndoneWithTheRun) {
  TPlugin plugin;
  plugin.Name = "Selector";
  plugin.RunFunc = [](TPluginHostTable* host, int32_t) { host->SetSelected(4, 4, 0); };
  Form->RunPluginEntry(plugin);
  ASSERT_NE(Form->GetSelectionMask(), nullptr);
  EXPECT_FALSE(Form->GetSelectionMask()->IsSelected(4, 4));
  EXPECT_TRUE(Form->GetSelectionMask()->IsSelected(5, 4));
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Form->GetSelectionMask(), nullptr);
}

TEST_F(PluginHost, ThePluginWindowListsEntriesByKindAndRunsTheOneChosen) {
  int rows[3] = {-1, -1, -1};
  bool runEnabledAtFirst = true;
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto& form = static_cast<TPluginsForm&>(w);
    EXPECT_EQ(form.windowTitle(), "Plugin Manager");
    EXPECT_EQ(form.PageControl->tabText(2), "Height Map Tools");
    rows[0] = form.ImportersListView->topLevelItemCount();
    rows[1] = form.ExportersListView->topLevelItemCount();
    rows[2] = form.HeightMapListView->topLevelItemCount();
    runEnabledAtFirst = form.RunButton->isEnabled();
    form.PageControl->setCurrentIndex(2);
    form.HeightMapListView->setCurrentItem(form.HeightMapListView->topLevelItem(0));
    form.RunButton->click();
    return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
  });
  Dialogs.ModalAnswers.push_back([](QObject&) { return TModalResult::Cancel; });  // the raise dialog
  Form->Action("PluginsAction")->trigger();
  EXPECT_EQ(rows[0], 4);
  EXPECT_EQ(rows[1], 7);
  EXPECT_EQ(rows[2], 5);
  EXPECT_FALSE(runEnabledAtFirst);
  ASSERT_EQ(Dialogs.ModalWindows.size(), 2u);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);  // even a run that changed nothing is a step

  // Ok chooses nothing, so nothing runs; the page shown last is shown again.
  int page = -1;
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto& form = static_cast<TPluginsForm&>(w);
    page = form.PageControl->currentIndex();
    form.Button1->click();
    return TModalResult::OK;
  });
  Form->Action("PluginsAction")->trigger();
  EXPECT_EQ(page, 2);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
}

// Every page lists the entries of its kind in list order with author, help string and the module's
// full path; a double click on a row runs that entry.
TEST_F(PluginHost, ThePagesListEveryEntryOfTheirKindAndADoubleClickRunsOne) {
  using TRows = std::vector<std::vector<std::string>>;
  TRows expected[3];
  const TPluginList& list = Form->PluginEntries();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TPlugin& p = *list.Get(i);
    expected[p.Kind].push_back({p.Name, p.Author, p.Description, p.FileName});
  }
  TRows shown[3];
  std::vector<std::string> headers[3];
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto& form = static_cast<TPluginsForm&>(w);
    QTreeWidget* lists[3] = {form.ImportersListView, form.ExportersListView, form.HeightMapListView};
    for (int k = 0; k < 3; ++k) {
      for (int c = 0; c < lists[k]->columnCount(); ++c) headers[k].push_back(lists[k]->headerItem()->text(c).toStdString());
      for (int r = 0; r < lists[k]->topLevelItemCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < 4; ++c) row.push_back(lists[k]->topLevelItem(r)->text(c).toStdString());
        shown[k].push_back(row);
      }
    }
    form.show();
    form.PageControl->setCurrentIndex(2);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form, kMustComeMs));
    QTreeWidget* tools = form.HeightMapListView;
    QTreeWidgetItem* scale = tools->topLevelItem(2);
    EXPECT_EQ(scale->text(0), "Scale Heightmap...");
    tools->scrollToItem(scale);
    const QPoint at = tools->visualItemRect(scale).center();
    QTest::mouseClick(tools->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tools->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
  });
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    EXPECT_EQ(w.objectName(), "ScaleForm");
    return TModalResult::Cancel;
  });
  Form->Action("PluginsAction")->trigger();
  EXPECT_EQ(headers[0], (std::vector<std::string>{"Name", "Author", "Help String", "Plugin File"}));
  EXPECT_EQ(headers[1], (std::vector<std::string>{"Name", "Author", "HelpString", "Plugin File"}));
  EXPECT_EQ(headers[2], headers[0]);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(shown[k], expected[k]) << k;
  EXPECT_EQ(shown[2][0][3], BuildPluginFolder() + "/corekit.kpi");
  EXPECT_EQ(Dialogs.ModalWindows.size(), 2u) << "the double-clicked entry ran";
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
}

TEST_F(PluginHost, WithoutModulesThePagesAreEmptyAndPluginsIsDisabled) {
  TTempDir empty;
  Form.reset();
  THeightMapEditorForm::SetPluginFolder(empty.Path().string());
  Form = std::make_unique<THeightMapEditorForm>();
  EXPECT_EQ(Form->PluginEntries().Count(), 0);
  EXPECT_FALSE(Form->Menu("Plugins")->menuAction()->isEnabled());
  EXPECT_EQ(Items("File/Import").size(), 1u);  // the program's own "Import RAW..."
  int rows = -1;
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto& form = static_cast<TPluginsForm&>(w);
    rows = form.ImportersListView->topLevelItemCount() + form.ExportersListView->topLevelItemCount() +
           form.HeightMapListView->topLevelItemCount();
    return TModalResult::Cancel;
  });
  Form->Action("PluginsAction")->trigger();
  EXPECT_EQ(rows, 0);
}

TEST_F(PluginHost, FilesThatAreNoModulesAreSkipped) {
  TTempDir folder;
  WriteFileBytes(folder.File("a_broken.kpi"), {'n', 'o', 't', ' ', 'e', 'l', 'f'});
  std::filesystem::copy_file(BuildPluginFolder() + "/plainout.kpi", folder.File("plainout.kpi"));
  std::filesystem::copy_file(BuildPluginFolder() + "/mapwell.kpi", folder.File("mapwell.so"));
  Form.reset();
  THeightMapEditorForm::SetPluginFolder(folder.Path().string());
  Form = std::make_unique<THeightMapEditorForm>();
  const TPluginList& list = Form->PluginEntries();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0)->Name, "Raw Exporter");
  EXPECT_EQ(list.Get(0)->ModuleIndex, 0);
  EXPECT_EQ(Items("File/Import").size(), 1u);
  // No heightmap tool: the Plugins menu is disabled.
  EXPECT_FALSE(Form->Menu("Plugins")->menuAction()->isEnabled());
}

}  // namespace
