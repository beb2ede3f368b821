// Layer steps: the list's order, the current layer and the selection after each state, with the
// selection travelling only when the current layer's map has another size.
#include <gtest/gtest.h>

#include "UndoFake.h"
#include "tools/undo/LayerUndo.h"

namespace {

std::vector<const THeightMapLayer*> Order(const TUndoFake& w) {
  std::vector<const THeightMapLayer*> r;
  for (int32_t i = 0; i < w.Record.Layers.Count(); ++i) r.push_back(w.Record.Layers.GetLayer(i));
  return r;
}

TEST(RemoveHeightMapUndo, TheCurrentLayerGivesWayToTheMainLayerAndComesBackToItsPlaceAndCurrent) {
  TUndoFake w;
  THeightMapLayer* main = w.MainLayer();
  THeightMapLayer* a = w.AddLayer("A", 8, 6, 500);
  THeightMapLayer* b = w.AddLayer("B", 8, 6, 900);
  w.LayerIndex = 1;
  TRemoveHeightMapUndo op(&w, a, true);

  op.Redo();
  EXPECT_EQ(Order(w), (std::vector<const THeightMapLayer*>{main, b}));
  EXPECT_EQ(w.GetCurrentHeightMapLayer(), main);
  EXPECT_TRUE(op.OwnsLayer());
  op.Undo();
  EXPECT_EQ(Order(w), (std::vector<const THeightMapLayer*>{main, a, b}));
  EXPECT_EQ(w.GetCurrentHeightMapLayer(), a);
  EXPECT_EQ(CellsOf(w.Live.get()), CellsOf(a->Mask.get()));
  EXPECT_FALSE(op.OwnsLayer());
}

TEST(RemoveHeightMapUndo, ALayerThatIsNotCurrentLeavesTheCurrentOneAlone) {
  TUndoFake w;
  THeightMapLayer* a = w.AddLayer("A", 8, 6, 500);
  TRemoveHeightMapUndo op(&w, a, false);
  op.Redo();
  EXPECT_EQ(Order(w), std::vector<const THeightMapLayer*>{w.MainLayer()});
  EXPECT_FALSE(w.Called("MakeHeightMapLayerCurrent"));
  op.Undo();
  EXPECT_EQ(Order(w), (std::vector<const THeightMapLayer*>{w.MainLayer(), a}));
  EXPECT_FALSE(w.Called("MakeHeightMapLayerCurrent"));
}

// Neither the document's own heightmap nor a layer the document does not hold is ever taken.
TEST(RemoveHeightMapUndo, RefusesTheMainLayerAndStrangers) {
  TUndoFake w;
  auto stranger = TUndoFake::MakeLayer("S", 8, 6, 0);
  for (THeightMapLayer* layer : {w.MainLayer(), stranger.get(), static_cast<THeightMapLayer*>(nullptr)}) {
    const TDocState before = Capture(w);
    TRemoveHeightMapUndo op(&w, layer, true);
    op.Redo();
    EXPECT_EQ(Capture(w), before);
    EXPECT_FALSE(op.OwnsLayer());
    op.Undo();
    EXPECT_EQ(Capture(w), before);
  }
}

struct TAddCase {
  const char* Name;
  bool Switch;
};

class AddNewHeightMap : public testing::TestWithParam<TAddCase> {};

TEST_P(AddNewHeightMap, AppendsAndMakesCurrentOnlyWhenAsked) {
  TUndoFake w;
  THeightMapLayer* a = w.AddLayer("A", 8, 6, 500);
  w.LayerIndex = 1;
  auto layer = TUndoFake::MakeLayer("Mask", 8, 6, 0);
  THeightMapLayer* added = layer.get();
  TAddNewHeightMapUndo op(&w, std::move(layer), GetParam().Switch);
  EXPECT_TRUE(op.OwnsLayer());

  op.Redo();
  EXPECT_EQ(Order(w), (std::vector<const THeightMapLayer*>{w.MainLayer(), a, added}));
  EXPECT_EQ(w.GetCurrentHeightMapLayer(), GetParam().Switch ? added : a);
  EXPECT_FALSE(op.OwnsLayer());
  op.Undo();
  EXPECT_EQ(Order(w), (std::vector<const THeightMapLayer*>{w.MainLayer(), a}));
  EXPECT_EQ(w.GetCurrentHeightMapLayer(), a);
  EXPECT_TRUE(op.OwnsLayer());
}

INSTANTIATE_TEST_SUITE_P(Switch, AddNewHeightMap,
                         testing::Values(TAddCase{"MadeCurrent", true}, TAddCase{"Kept", false}),
                         [](const testing::TestParamInfo<TAddCase>& i) { return std::string(i.param.Name); });

struct TChangeToCase {
  const char* Name;
  int32_t Width, Height;  // of the layer made current
  bool SelectionTravels;
};

class ChangeToHeightMapLayer : public testing::TestWithParam<TChangeToCase> {};

TEST_P(ChangeToHeightMapLayer, TheSelectionStaysUnlessTheMapChangesSize) {
  const TChangeToCase& c = GetParam();
  TUndoFake w;
  THeightMapLayer* main = w.MainLayer();
  THeightMapLayer* a = w.AddLayer("A", c.Width, c.Height, 500);
  w.Selection = MakeMask(8, 6, TAreaRect(1, 1, 3, 3));
  const TSelectionMask* selection = w.Selection.get();
  TChangeToHeightMapLayerUndo op(&w, a);

  op.Redo();
  EXPECT_EQ(w.GetCurrentHeightMapLayer(), a);
  EXPECT_EQ(CellsOf(w.Live.get()), CellsOf(a->Mask.get()));
  EXPECT_EQ(w.Selection.get(), c.SelectionTravels ? nullptr : selection);
  op.Undo();
  EXPECT_EQ(w.GetCurrentHeightMapLayer(), main);
  EXPECT_EQ(w.Selection.get(), selection);
  op.Redo();
  EXPECT_EQ(w.Selection.get(), c.SelectionTravels ? nullptr : selection);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChangeToHeightMapLayer,
                         testing::Values(TChangeToCase{"SameSize", 8, 6, false}, TChangeToCase{"Wider", 12, 6, true},
                                         TChangeToCase{"Lower", 8, 4, true}),
                         [](const testing::TestParamInfo<TChangeToCase>& i) { return std::string(i.param.Name); });

struct TReplaceLayerCase {
  const char* Name;
  bool Current;
};

class ReplaceHeightMapLayer : public testing::TestWithParam<TReplaceLayerCase> {};

TEST_P(ReplaceHeightMapLayer, TheLayerTakesEachMapAndTheLiveMapFollowsTheCurrentLayer) {
  TUndoFake w;
  THeightMapLayer* a = w.AddLayer("A", 8, 6, 500);
  if (GetParam().Current) {
    std::unique_ptr<TSelectionMask> none;
    w.MakeHeightMapLayerCurrent(a, nullptr, none);
  }
  const TCells oldMap = CellsOf(a->Mask.get());
  const TCells live = CellsOf(w.Live.get());
  auto map = std::make_unique<TTileHeightMap>(8, 6);
  TUndoFake::FillPattern(*map, 2000);
  const TCells newMap = CellsOf(map.get());
  TReplaceHeightMapLayerUndo op(&w, a, std::move(map));

  op.Redo();
  EXPECT_EQ(CellsOf(a->Mask.get()), newMap);
  EXPECT_EQ(CellsOf(w.Live.get()), GetParam().Current ? newMap : live);
  op.Undo();
  EXPECT_EQ(CellsOf(a->Mask.get()), oldMap);
  EXPECT_EQ(CellsOf(w.Live.get()), live);
}

INSTANTIATE_TEST_SUITE_P(Layer, ReplaceHeightMapLayer,
                         testing::Values(TReplaceLayerCase{"Current", true}, TReplaceLayerCase{"Other", false}),
                         [](const testing::TestParamInfo<TReplaceLayerCase>& i) { return std::string(i.param.Name); });

std::vector<std::string> Names(const TUndoFake& w) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < w.Record.Layers.Count(); ++i) r.push_back(w.Record.Layers.GetLayer(i)->Name.str());
  return r;
}

// Two layers trade names through a third in one step, and undo and redo trade them back and forth;
// a name another layer took meanwhile is never given twice: the renamed layer takes the counter.
TEST(RenameHeightMapLayers, NamesChangeAllAtOnceAndNeverTwice) {
  TUndoFake w;
  w.MainLayer()->Name = TSimpleString("Main");
  THeightMapLayer* a = w.AddLayer("Mask", 8, 6, 0);
  THeightMapLayer* b = w.AddLayer("Rock", 8, 6, 0);
  EXPECT_EQ(RenameHeightMapLayers(&w, {{a, TSimpleString("Mask")}}), nullptr) << "no name changed";
  auto trade = RenameHeightMapLayers(&w, {{a, TSimpleString("Rock")}, {b, TSimpleString("Mask")}});
  ASSERT_NE(trade, nullptr);
  EXPECT_EQ(Names(w), (std::vector<std::string>{"Main", "Rock", "Mask"}));
  trade->Undo();
  EXPECT_EQ(Names(w), (std::vector<std::string>{"Main", "Mask", "Rock"}));
  trade->Redo();
  EXPECT_EQ(Names(w), (std::vector<std::string>{"Main", "Rock", "Mask"}));

  auto rename = RenameHeightMapLayers(&w, {{a, TSimpleString("Snow")}});
  b->Name = TSimpleString("Rock");  // taken outside the undo list
  rename->Undo();
  EXPECT_EQ(Names(w), (std::vector<std::string>{"Main", "Rock_1", "Rock"}));
  w.MainLayer()->Name = TSimpleString("Snow");
  rename->Redo();
  EXPECT_EQ(Names(w), (std::vector<std::string>{"Snow", "Snow_1", "Rock"}));
}

}  // namespace
