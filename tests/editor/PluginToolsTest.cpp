// corekit's heightmap tools run on the real main window through the real host table: raise or
// lower, scale, single point edit and height-range selection, each dialog answered by script,
// with the exact samples and selection cells they leave, their stored settings, one undo step per
// run that gives the map back, and every block the host handed out returned. The module's calls
// pass through a relay that counts the writes, so a run that should write nothing shows it.
#include <QLabel>
#include <QLineEdit>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "EditorFixture.h"
#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "foundation/heightmap/SelectionMask.h"
#include "shell/plugins/HostTable.h"
#include "shell/plugins/PluginList.h"
#include "tests/plugins/FormScript.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace {

enum : int32_t { kRaise = 0, kSinglePoint = 1, kScale = 2, kSelectRange = 4 };

// What the relay saw of the module's run.
struct TRelayRecord {
  TPluginHostTable* Real = nullptr;
  TRunPluginFunc Run = nullptr;
  int SetHeightCalls = 0, SetSelectedCalls = 0;
  std::vector<std::array<int32_t, 4>> Regions;  // minX, maxX, minY, maxY
};
TRelayRecord gRelay;

void RelayRun(TPluginHostTable* host, int32_t index) {
  gRelay.Real = host;
  TPluginHostTable relay = *host;
  relay.SetHeight = [](int32_t x, int32_t y, int32_t h) {
    ++gRelay.SetHeightCalls;
    gRelay.Real->SetHeight(x, y, h);
  };
  relay.SetSelected = [](int32_t x, int32_t y, int32_t v) {
    ++gRelay.SetSelectedCalls;
    gRelay.Real->SetSelected(x, y, v);
  };
  relay.UpdateRegion = [](int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) {
    gRelay.Regions.push_back({minX, maxX, minY, maxY});
    gRelay.Real->UpdateRegion(minX, maxX, minY, maxY);
  };
  gRelay.Run(&relay, index);
}

class PluginTools : public EditorFixture {
protected:
  void SetUp() override {
    const char* runtime = std::getenv("LW_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr) << "LW_RUNTIME_DIR must be set";
    THeightMapEditorForm::SetPluginFolder(std::string(runtime) + "/Plugins");
    EditorFixture::SetUp();
    ASSERT_GT(Form->PluginEntries().Count(), kSelectRange);
    ASSERT_EQ(std::filesystem::path(Form->PluginEntries().Get(0)->FileName).filename(), "corekit.kpi");
  }
  void TearDown() override {
    EditorFixture::TearDown();
    THeightMapEditorForm::SetPluginFolder("");
  }
  // A w x h map of the samples in place of the window's map, height scale hs; the history starts
  // after it.
  void Map(int32_t w, int32_t h, std::initializer_list<int> samples, float hs = 1.0f) {
    auto map = std::make_unique<TTerrainHeightMap>(w, h);
    map->SetExtents(float(w) * 10, float(h) * 10, hs);
    size_t i = 0;
    for (int v : samples) map->SetValue(int32_t(i % size_t(w)), int32_t(i / size_t(w)), v), ++i;
    map->RecalcMinMax();
    auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(map));
    step->Redo();
    Form->PushUndo(step.release());
    Form->GetUndoList().Clear();
  }
  std::vector<int16_t> Heights() const {
    std::vector<int16_t> out;
    const TTerrainHeightMap& map = *Form->GetHeightMap();
    for (int32_t y = 0; y < map.GetHeight(); ++y)
      for (int32_t x = 0; x < map.GetWidth(); ++x) out.push_back(int16_t(map.GetValue(x, y)));
    return out;
  }
  std::vector<uint8_t> Mask() const {
    std::vector<uint8_t> out;
    if (const TSelectionMask* mask = Form->GetSelectionMask())
      for (int32_t y = 0; y < mask->GetHeight(); ++y)
        for (int32_t x = 0; x < mask->GetWidth(); ++x) out.push_back(mask->IsSelected(x, y) ? 1 : 0);
    return out;
  }
  // Runs corekit's entry as the menu does, one step; undo gives the map and selection back and
  // redo the run's result.
  void Run(int32_t index) {
    TPlugin plugin = *Form->PluginEntries().Get(index);
    gRelay = TRelayRecord();
    gRelay.Run = plugin.RunFunc;
    plugin.RunFunc = RelayRun;
    const auto heights = Heights();
    const auto mask = Mask();
    const size_t blocks = HostLiveBlockCount();
    Form->GetUndoList().Clear();
    Form->RunPluginEntry(plugin);
    EXPECT_EQ(HostLiveBlockCount(), blocks) << "a block the host handed out did not come back";
    EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
    const auto afterHeights = Heights();
    const auto afterMask = Mask();
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Heights(), heights) << "undo";
    EXPECT_EQ(Mask(), mask) << "undo";
    Form->Action("RedoAction")->trigger();
    EXPECT_EQ(Heights(), afterHeights) << "redo";
    EXPECT_EQ(Mask(), afterMask) << "redo";
  }
  static std::string Key(const char* suffix, const char* form) {
    return std::string("Software\\Amberlode Works\\Korvalen3d\\Plugins\\") + suffix + "\\Forms\\" + form;
  }
};

std::string Text(QObject& w, const char* edit) { return Child<QLineEdit>(w, edit)->text().toStdString(); }

TEST_F(PluginTools, RaiseAddsTheAmountToEverySampleWithinTheMapsRange) {
  struct TCase {
    int amount;
    std::vector<int16_t> expected;
  };
  const TCase cases[] = {
      {10, {-90, 0, 2010, 32010, -31990, 32767}},
      {-10, {-110, -20, 1990, 31990, -32010, 32747}},
      // A peak raised past the top stays at the top, a pit lowered past the bottom at the bottom.
      {1000, {900, 990, 3000, 32767, -31000, 32767}},
      {-1000, {-1100, -1010, 1000, 31000, -32767, 31757}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.amount);
    Map(3, 2, {-100, -10, 2000, 32000, -32000, 32757}, 0.5f);
    Dialogs.ModalAnswers.push_back([&](QObject& w) {
      EXPECT_EQ(Text(w, "Lowest"), "-32000");
      EXPECT_EQ(Text(w, "Highest"), "32757");
      EXPECT_EQ(Text(w, "LowestMetres"), "-16000");
      EXPECT_EQ(Text(w, "HighestMetres"), "16378.5");
      Child<TConvertEdit>(w, "RaiseBy")->SetValue(c.amount);
      return Press(w, "OkBtn");
    });
    Run(kRaise);
    EXPECT_EQ(Heights(), c.expected);
    EXPECT_EQ(StoredInteger(Key("Raise", "RaiseForm"), "RaiseBy"), c.amount);
  }
}

TEST_F(PluginTools, RaiseInMetresKeepsItsAmountAndCancelOrZeroWritesNothing) {
  Map(2, 1, {5, 7}, 0.5f);
  // The amount typed in metres is taken in height units; truncated toward zero.
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto* raise = Child<TConvertEdit>(w, "RaiseBy");
    EXPECT_EQ(raise->GetValue(), 0);
    raise->ShowSecondUnit();
    raise->Editor()->Edit()->setText("-2.4");  // -4.8 height units
    return Press(w, "OkBtn");
  });
  Run(kRaise);
  EXPECT_EQ(Heights(), (std::vector<int16_t>{1, 3}));
  EXPECT_EQ(gRelay.SetHeightCalls, 2);

  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    EXPECT_EQ(Child<TConvertEdit>(w, "RaiseBy")->GetValue(), -4);
    return Press(w, "CancelBtn");
  });
  Run(kRaise);
  EXPECT_EQ(gRelay.SetHeightCalls, 0);
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    Child<TConvertEdit>(w, "RaiseBy")->SetValue(0.7);  // truncates to 0: nothing to add
    return Press(w, "OkBtn");
  });
  Run(kRaise);
  EXPECT_EQ(gRelay.SetHeightCalls, 0);
  EXPECT_EQ(Heights(), (std::vector<int16_t>{1, 3}));
}

TEST_F(PluginTools, ScaleMultipliesTruncatesTowardZeroAndClamps) {
  struct TCase {
    float factor;
    std::vector<int16_t> expected;
    int writes;
  };
  const TCase cases[] = {
      {0.5f, {-1, 1, 10000, -10000, 0, 16383}, 6},
      {2.0f, {-6, 6, 32767, -32767, 0, 32767}, 6},
      {1.0f, {-3, 3, 20000, -20000, 0, 32767}, 0},  // exactly 1 writes nothing
      {0.0f, {0, 0, 0, 0, 0, 0}, 6},                // flattens the map
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.factor);
    Map(3, 2, {-3, 3, 20000, -20000, 0, 32767});
    Dialogs.ModalAnswers.push_back([&](QObject& w) {
      Child<TFloatEdit>(w, "ScaleBy")->SetValue(c.factor);
      return Press(w, "OKBtn");
    });
    Run(kScale);
    EXPECT_EQ(Heights(), c.expected);
    EXPECT_EQ(gRelay.SetHeightCalls, c.writes);
  }
}

TEST_F(PluginTools, SelectHeightRangeReplacesTheSelectionByTheSamplesInRange) {
  Map(4, 2, {99, 100, 150, 200, 201, -6, 200, 100}, 0.5f);
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    EXPECT_EQ(Text(w, "Lowest"), "-6");
    EXPECT_EQ(Text(w, "HighestMetres"), "100.5");
    Child<TConvertEdit>(w, "SelectHighest")->SetValue(200);
    Child<TConvertEdit>(w, "SelectLowest")->SetValue(100);
    return Press(w, "OkBtn");
  });
  Run(kSelectRange);
  EXPECT_EQ(Mask(), (std::vector<uint8_t>{0, 1, 1, 1, 0, 0, 1, 1}));
  EXPECT_EQ(Heights(), (std::vector<int16_t>{99, 100, 150, 200, 201, -6, 200, 100}));
  EXPECT_EQ(StoredInteger(Key("SelectHeightRange", "SelectHeightRangeForm"), "HighLevel"), 200);

  // The old selection is replaced whole.
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    Child<TConvertEdit>(w, "SelectHighest")->SetValue(250);
    Child<TConvertEdit>(w, "SelectLowest")->SetValue(-5.9);  // truncated toward zero: -6 is left out
    return Press(w, "OkBtn");
  });
  Run(kSelectRange);
  EXPECT_EQ(Mask(), (std::vector<uint8_t>{1, 1, 1, 1, 1, 0, 1, 1}));

  // Cancel touches no cell, and the selection stays.
  Dialogs.ModalAnswers.push_back([&](QObject& w) { return Press(w, "CancelBtn"); });
  Run(kSelectRange);
  EXPECT_EQ(gRelay.SetSelectedCalls, 0);
  EXPECT_EQ(Mask(), (std::vector<uint8_t>{1, 1, 1, 1, 1, 0, 1, 1}));
}

TEST_F(PluginTools, EditSinglePointSetsSamplesUntilClosedAsOneStep) {
  Map(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto* x = Child<TIntegerEdit>(w, "XEdit");
    auto* y = Child<TIntegerEdit>(w, "YEdit");
    auto* value = Child<TIntegerEdit>(w, "ValueEdit");
    EXPECT_EQ(x->GetIntMax(), 3);
    EXPECT_EQ(y->GetIntMax(), 2);
    // Set at (0, 0) redraws columns and rows -1 to 1, which the host clips to the map.
    value->SetIntValue(-500);
    Press(w, "SetHeightBtn");
    EXPECT_EQ(Form->GetHeightMap()->GetValue(0, 0), -500);
    EXPECT_EQ(gRelay.Regions, (std::vector<std::array<int32_t, 4>>{{-1, 1, -1, 1}}));
    x->SetIntValue(3);
    y->SetIntValue(2);
    EXPECT_EQ(Child<QLabel>(w, "ValueLabel")->text(), "12");
    value->SetIntValue(32767);
    Press(w, "SetHeightBtn");
    EXPECT_EQ(gRelay.Regions.back(), (std::array<int32_t, 4>{2, 4, 1, 3}));
    return Press(w, "CloseBtn");
  });
  Run(kSinglePoint);
  EXPECT_EQ(Heights(), (std::vector<int16_t>{-500, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 32767}));
  EXPECT_EQ(gRelay.SetHeightCalls, 2);
  EXPECT_EQ(StoredInteger(Key("SinglePoint", "SinglePointEditForm"), "X"), 3);
}

}  // namespace
