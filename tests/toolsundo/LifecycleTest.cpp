// Every step, applied and undone in turn: the document is the same, object for object and cell
// for cell, in each state every time; and destroying the step in either state leaves the document
// whole. What a step frees beyond that, too much or too little, the sanitizer build reports.
#include <gtest/gtest.h>

#include <functional>

#include "UndoFake.h"
#include "foundation/heightmap/HeightMapRect.h"
#include "tools/undo/HeightMapUndo.h"
#include "tools/undo/LayerUndo.h"
#include "tools/undo/PaintUndo.h"
#include "tools/undo/PluginUndo.h"
#include "tools/undo/ReplaceHeightMapUndo.h"
#include "tools/undo/SelectionUndo.h"
#include "tools/undo/WindowUndo.h"

namespace {

using TOpPtr = std::unique_ptr<TUndoOp>;

struct TScenario {
  const char* Name;
  std::function<void(TUndoFake&)> Prepare;
  // Builds the step and brings it into its applied state, as its callers do.
  std::function<TOpPtr(TUndoFake&)> Apply;
};

void PrintTo(const TScenario& s, std::ostream* os) { *os << s.Name; }

TOpPtr Redone(TUndoOp* op) {
  op->Redo();
  return TOpPtr(op);
}

void WithSelection(TUndoFake& w) { w.Selection = MakeMask(8, 6, TAreaRect(1, 1, 4, 3)); }

void Recording(TUndoFake& w) {
  WithSelection(w);
  w.StartRecording();
}

void WithPaint(TUndoFake& w) {
  w.Working.Fill(0xFF102030u);
  w.Displayed.Assign(w.Working);
  w.MainLayer()->GetOrCreatePaintBitmap(16, 16)->Fill(0x80405060u);
  w.PaintView.Assign(*w.MainLayer()->GetPaintBitmap());
}

void WithLayers(TUndoFake& w) {
  WithSelection(w);
  w.AddLayer("A", 8, 6, 500);
  w.AddLayer("Wide", 12, 6, 700);
}

TOpPtr Stroke(TUndoFake& w, const TCellRect& r, bool withGroup) {
  for (int32_t y = std::max(r.Bottom, 0); y < std::min(r.Top, 6); ++y)
    for (int32_t x = std::max(r.Left, 0); x < std::min(r.Right, 8); ++x) w.Live->SetValue(x, y, -5);
  TOpPtr op(new THeightMapUndo(&w, r, withGroup ? MakeGroup(1, 2) : nullptr, true));
  w.CommitHeightMap();
  return op;
}

TOpPtr PaintStroke(TUndoFake& w, const TAreaRect& area, bool withGroup) {
  TAreaRect clipped = area;
  ClipAreaRect(clipped, 16, 16);
  for (int32_t y = clipped.Top; y < clipped.Bottom; ++y)
    for (int32_t x = clipped.Left; x < clipped.Right; ++x) {
      w.Working.SetPixelWord(x, y, 0xFF0000FFu);
      w.MainLayer()->GetPaintBitmap()->SetPixelWord(x, y, 0xFF00FF00u);
    }
  TOpPtr op(new TTerrainPaintUndo(&w, area, withGroup ? MakeGroup(3, 4) : nullptr, true));
  w.Displayed.Assign(w.Working);
  w.PaintView.Assign(*w.MainLayer()->GetPaintBitmap());
  return op;
}

std::unique_ptr<TTerrainHeightMap> NewMap(int32_t width, int32_t height) {
  auto map = std::make_unique<TTerrainHeightMap>(width, height);
  TUndoFake::FillPattern(*map, 4000);
  return map;
}

std::unique_ptr<THeightMapRect> Cells(int32_t width, int32_t height) {
  auto r = std::make_unique<THeightMapRect>(etInt16, width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) reinterpret_cast<int16_t*>(r->RowAddress(y))[x] = int16_t(-x - y);
  return r;
}

THeightMapLayer* Layer(TUndoFake& w, int32_t index) { return w.Record.Layers.GetLayer(index); }

const TScenario Scenarios[] = {
    {"Stroke", WithSelection,
     [](TUndoFake& w) {
       return Stroke(w, {1, 4, 5, 1}, false);
     }},
    {"StrokeRecorded", Recording,
     [](TUndoFake& w) {
       return Stroke(w, {-2, 9, 3, 4}, true);
     }},
    {"PaintStroke", WithPaint, [](TUndoFake& w) { return PaintStroke(w, TAreaRect(-2, 3, 5, 20), false); }},
    {"PaintStrokeRecorded",
     [](TUndoFake& w) {
       WithPaint(w);
       w.StartRecording();
     },
     [](TUndoFake& w) { return PaintStroke(w, TAreaRect(6, 6, 9, 9), true); }},
    {"Playback", Recording,
     [](TUndoFake& w) {
       auto comp = std::make_unique<THeightMapCompUndo>(&w);
       comp->Add(Stroke(w, {1, 4, 5, 1}, true).release());
       comp->Add(Stroke(w, {3, 6, 9, 2}, true).release());
       comp->SetRegion({1, 6, 8, 1});
       return TOpPtr(comp.release());
     }},
    {"SelectNoneToMask", [](TUndoFake&) {},
     [](TUndoFake& w) { return Redone(new TTerrainSelectUndo(&w, MakeMask(8, 6, TAreaRect(0, 0, 2, 2)))); }},
    {"SelectMaskToNone", WithSelection, [](TUndoFake& w) { return Redone(new TTerrainSelectUndo(&w, nullptr)); }},
    {"SelectMaskToMask", WithSelection,
     [](TUndoFake& w) { return Redone(new TTerrainSelectUndo(&w, MakeMask(8, 6, TAreaRect(0, 0, 2, 2)))); }},
    {"CopySelectedArea", WithSelection,
     [](TUndoFake& w) {
       return Redone(
           new TCopySelectedAreaUndo(&w, TAreaRect(3, 2, 7, 6), Cells(4, 4), MakeMask(8, 6, TAreaRect(3, 2, 7, 6))));
     }},
    {"ReplaceHeightMapSameSize", WithSelection,
     [](TUndoFake& w) { return Redone(new TReplaceHeightMapUndo(&w, NewMap(8, 6))); }},
    {"ReplaceHeightMapOtherSize", WithSelection,
     [](TUndoFake& w) { return Redone(new TReplaceHeightMapUndo(&w, NewMap(5, 9))); }},
    {"ReplaceHeightMapLayer", WithLayers,
     [](TUndoFake& w) {
       auto map = std::make_unique<TTileHeightMap>(8, 6);
       map->Fill(77);
       return Redone(new TReplaceHeightMapLayerUndo(&w, Layer(w, 0), std::move(map)));
     }},
    {"ChangeToLayerSameSize", WithLayers,
     [](TUndoFake& w) { return Redone(new TChangeToHeightMapLayerUndo(&w, Layer(w, 1))); }},
    {"ChangeToLayerOtherSize", WithLayers,
     [](TUndoFake& w) { return Redone(new TChangeToHeightMapLayerUndo(&w, Layer(w, 2))); }},
    {"AddLayerMadeCurrent", WithLayers,
     [](TUndoFake& w) { return Redone(new TAddNewHeightMapUndo(&w, TUndoFake::MakeLayer("Mask", 3, 3, 0), true)); }},
    {"AddLayerKept", WithLayers,
     [](TUndoFake& w) { return Redone(new TAddNewHeightMapUndo(&w, TUndoFake::MakeLayer("Mask", 3, 3, 0), false)); }},
    {"RemoveCurrentLayer",
     [](TUndoFake& w) {
       WithLayers(w);
       std::unique_ptr<TSelectionMask> old;
       w.MakeHeightMapLayerCurrent(Layer(w, 2), MakeMask(12, 6, TAreaRect(0, 0, 12, 1)), old);
     },
     [](TUndoFake& w) { return Redone(new TRemoveHeightMapUndo(&w, Layer(w, 2), true)); }},
    {"RemoveLastLayer", WithLayers,
     [](TUndoFake& w) { return Redone(new TRemoveHeightMapUndo(&w, Layer(w, 2), false)); }},
    {"EnterWindow", WithSelection,
     [](TUndoFake& w) { return Redone(new TChangeWindowUndo(&w, TAreaRect(), false, TAreaRect(2, 1, 6, 5), true)); }},
    {"MoveWindow",
     [](TUndoFake& w) {
       std::unique_ptr<TSelectionMask> old;
       w.SetEditWindow(TAreaRect(0, 0, 4, 4), true, old, MakeMask(4, 4, TAreaRect(1, 1, 2, 2)));
     },
     [](TUndoFake& w) {
       return Redone(new TChangeWindowUndo(&w, TAreaRect(0, 0, 4, 4), true, TAreaRect(4, 2, 8, 6), true));
     }},
    {"ChangeScales", [](TUndoFake&) {},
     [](TUndoFake& w) { return Redone(new TChangeTerrainScalesUndo(&w, 1000, 0.25f)); }},
    {"PluginRun", WithSelection,
     [](TUndoFake& w) {
       // A run's changes are each applied, then added to the open composite.
       auto comp = std::make_unique<TPluginCompUndo>(&w);
       comp->Add(Stroke(w, {0, 3, 3, 0}, false).release());
       comp->Add(Redone(new TReplaceHeightMapUndo(&w, NewMap(4, 4))).release());
       comp->Add(Redone(new TTerrainSelectUndo(&w, MakeMask(4, 4, TAreaRect(0, 0, 1, 1)))).release());
       return TOpPtr(comp.release());
     }},
};

std::string ScenarioName(const testing::TestParamInfo<TScenario>& i) { return i.param.Name; }

class EveryStep : public testing::TestWithParam<TScenario> {};

TEST_P(EveryStep, UndoAndRedoGiveBackEachStateExactly) {
  TUndoFake w;
  GetParam().Prepare(w);
  const TDocState before = Capture(w);
  TOpPtr op = GetParam().Apply(w);
  const TDocState after = Capture(w);
  ASSERT_NE(before, after);
  for (int round = 0; round < 3; ++round) {
    op->Undo();
    EXPECT_EQ(Capture(w), before) << "undo " << round;
    op->Redo();
    EXPECT_EQ(Capture(w), after) << "redo " << round;
  }
}

struct TLifeCase {
  TScenario Scenario;
  bool Undone;
};

void PrintTo(const TLifeCase& c, std::ostream* os) { *os << c.Scenario.Name << (c.Undone ? " undone" : " applied"); }

class EveryStepDestroyed : public testing::TestWithParam<TLifeCase> {};

TEST_P(EveryStepDestroyed, LeavesTheDocumentWhole) {
  TUndoFake w;
  GetParam().Scenario.Prepare(w);
  TOpPtr op = GetParam().Scenario.Apply(w);
  if (GetParam().Undone) op->Undo();
  const TDocState state = Capture(w);
  op.reset();
  // Reads every object the document holds: one the step freed would show here.
  EXPECT_EQ(Capture(w), state);
}

std::vector<TLifeCase> LifeCases() {
  std::vector<TLifeCase> cases;
  for (const TScenario& s : Scenarios)
    for (bool undone : {false, true}) cases.push_back({s, undone});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, EveryStep, testing::ValuesIn(Scenarios), ScenarioName);
INSTANTIATE_TEST_SUITE_P(Scenarios, EveryStepDestroyed, testing::ValuesIn(LifeCases()),
                         [](const testing::TestParamInfo<TLifeCase>& i) {
                           return std::string(i.param.Scenario.Name) + (i.param.Undone ? "Undone" : "Applied");
                         });

}  // namespace
