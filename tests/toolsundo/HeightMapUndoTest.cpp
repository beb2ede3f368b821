// Stroke steps on an 8 x 6 map whose cells all differ: the clipped rectangle's cells come back in
// both the live map and the shadow copy, and the stroke's recorded group follows undo and redo
// only within its own recording.
#include <gtest/gtest.h>

#include "UndoFake.h"
#include "tools/undo/HeightMapUndo.h"

namespace {

// What a brush does: changes the cells of the rectangle that lie in the map.
void Raise(TTileHeightMap& map, const TCellRect& r, int32_t by) {
  for (int32_t y = std::max(r.Bottom, 0); y < std::min(r.Top, map.GetHeight()); ++y)
    for (int32_t x = std::max(r.Left, 0); x < std::min(r.Right, map.GetWidth()); ++x)
      map.SetValue(x, y, map.GetValue(x, y) + by);
}

// A stroke as the tools finish it: the live map changed, the step built, the shadow committed.
std::unique_ptr<THeightMapUndo> Stroke(TUndoFake& w, const TCellRect& r, std::unique_ptr<TPointGroup> group = nullptr,
                                       bool refresh = true, int32_t by = 1000) {
  Raise(*w.Live, r, by);
  auto op = std::make_unique<THeightMapUndo>(&w, r, std::move(group), refresh);
  w.CommitHeightMap();
  return op;
}

TCells Pattern(int32_t base = 100) {
  TTileHeightMap map(8, 6);
  TUndoFake::FillPattern(map, base);
  return CellsOf(&map);
}

TCells PatternRaised(const TCellRect& r, int32_t by = 1000) {
  TTileHeightMap map(8, 6);
  TUndoFake::FillPattern(map, 100);
  Raise(map, r, by);
  return CellsOf(&map);
}

struct TClipCase {
  const char* Name;
  TCellRect Given;
  bool Recorded;
  TCellRect Clipped;
};

const TClipCase ClipCases[] = {
    {"Inside", {1, 4, 5, 1}, true, {1, 4, 5, 1}},
    {"PastLeftAndBottom", {-3, 3, 2, -2}, true, {0, 3, 2, 0}},
    {"PastRightAndTop", {6, 9, 11, 4}, true, {6, 6, 8, 4}},
    {"CoversMap", {-1, 7, 9, -1}, true, {0, 6, 8, 0}},
    {"OneCellAtCorner", {7, 6, 8, 5}, true, {7, 6, 8, 5}},
    {"WhollyLeft", {-5, 4, -1, 1}, false, {}},
    {"WhollyRight", {9, 4, 12, 1}, false, {}},
    {"WhollyBelow", {1, -1, 5, -4}, false, {}},
    {"WhollyAbove", {1, 10, 5, 7}, false, {}},
    {"NoCell", {3, 2, 3, 1}, false, {}},
};

class StrokeClip : public testing::TestWithParam<TClipCase> {};

TEST_P(StrokeClip, RestoresExactlyTheClippedCellsInBothMaps) {
  const TClipCase& c = GetParam();
  TUndoFake w;
  auto op = Stroke(w, c.Given);
  EXPECT_EQ(op->IsRecorded(), c.Recorded);
  const TCells after = c.Recorded ? PatternRaised(c.Clipped) : PatternRaised(c.Given);
  op->Undo();
  EXPECT_EQ(CellsOf(w.Live.get()), c.Recorded ? Pattern() : after);
  EXPECT_EQ(CellsOf(w.Shadow.get()), CellsOf(w.Live.get()));
  op->Redo();
  EXPECT_EQ(CellsOf(w.Live.get()), after);
  EXPECT_EQ(CellsOf(w.Shadow.get()), after);
  if (c.Recorded) {
    EXPECT_EQ(op->Rect(), c.Clipped);
    EXPECT_EQ(w.ObjectRegions, std::vector<TCellRect>(2, c.Clipped));
    EXPECT_EQ(w.TerrainRegions, std::vector<TCellRect>(2, c.Clipped));
  } else {
    EXPECT_TRUE(w.ObjectRegions.empty());
    EXPECT_TRUE(w.TerrainRegions.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Rects, StrokeClip, testing::ValuesIn(ClipCases),
                         [](const testing::TestParamInfo<TClipCase>& i) { return std::string(i.param.Name); });

TEST(HeightMapUndo, WithoutRefreshPlacesObjectsButLeavesTheTerrainToItsComposite) {
  TUndoFake w;
  auto op = Stroke(w, {1, 4, 5, 1}, nullptr, false);
  op->Undo();
  op->Redo();
  EXPECT_EQ(w.Count("UpdateObjectsInRegion"), 2);
  EXPECT_EQ(w.Count("UpdateTerrainRegion"), 0);
}

// The recording as a list of group identities.
std::vector<const TPointGroup*> Recorded(const TUndoFake& w) {
  std::vector<const TPointGroup*> r;
  for (int32_t i = 0; i < w.RecordingList.Count(); ++i) r.push_back(w.RecordingList.Groups(i));
  return r;
}

TEST(HeightMapUndoRecording, UndoTakesTheGroupOutAndRedoAppendsItAtTheEnd) {
  TUndoFake w;
  w.StartRecording();
  auto first = MakeGroup(1, 1);
  const TPointGroup* g1 = first.get();
  auto a = Stroke(w, {1, 4, 5, 1}, std::move(first));
  auto second = MakeGroup(2, 2);
  const TPointGroup* g2 = second.get();
  auto b = Stroke(w, {2, 5, 6, 2}, std::move(second));
  EXPECT_EQ(Recorded(w), (std::vector<const TPointGroup*>{g1, g2}));
  EXPECT_FALSE(a->OwnsGroup());

  b->Undo();
  a->Undo();
  EXPECT_TRUE(Recorded(w).empty());
  EXPECT_TRUE(a->OwnsGroup());
  a->Redo();
  b->Redo();
  EXPECT_EQ(Recorded(w), (std::vector<const TPointGroup*>{g1, g2}));

  // Out of order (a composite's children, or history rearranged by the caller): at the end.
  a->Undo();
  a->Redo();
  EXPECT_EQ(Recorded(w), (std::vector<const TPointGroup*>{g2, g1}));
}

// A new recording reuses the old list's place, and the old one's groups are gone with it: the
// steps must recognise their recording by number, not by where its list lives.
TEST(HeightMapUndoRecording, ANewRecordingAtTheSamePlaceIsLeftAlone) {
  TUndoFake w;
  w.StartRecording();
  auto applied = Stroke(w, {1, 4, 5, 1}, MakeGroup(1, 1));
  auto undone = Stroke(w, {2, 5, 6, 2}, MakeGroup(2, 2));
  undone->Undo();  // its group is back with the step
  w.StopRecording();
  w.StartRecording();
  auto current = Stroke(w, {0, 2, 2, 0}, MakeGroup(3, 3));
  const std::vector<const TPointGroup*> recording = Recorded(w);
  ASSERT_EQ(recording.size(), 1u);

  undone->Redo();
  applied->Undo();
  EXPECT_EQ(Recorded(w), recording);
  EXPECT_FALSE(applied->OwnsGroup());  // its group went with the old recording
  EXPECT_TRUE(undone->OwnsGroup());
  applied->Redo();
  undone->Undo();
  EXPECT_EQ(Recorded(w), recording);
  // The cells still follow.
  current->Undo();
  undone->Redo();
  EXPECT_EQ(Recorded(w), std::vector<const TPointGroup*>{});
}

TEST(HeightMapUndoRecording, AGroupTheUserAlreadyRemovedIsNotTakenBack) {
  TUndoFake w;
  w.StartRecording();
  auto op = Stroke(w, {1, 4, 5, 1}, MakeGroup(1, 1));
  w.RecordingList.DeleteAll();
  op->Undo();
  EXPECT_FALSE(op->OwnsGroup());
}

struct TGroupCase {
  const char* Name;
  bool Recording;
  TCellRect Rect;
};

// The group stays with the step (and is freed with it) when it cannot join a recording.
class StrokeGroupKept : public testing::TestWithParam<TGroupCase> {};

TEST_P(StrokeGroupKept, NeverJoins) {
  const TGroupCase& c = GetParam();
  TUndoFake w;
  if (c.Recording) w.StartRecording();
  auto op = Stroke(w, c.Rect, MakeGroup(1, 1));
  EXPECT_TRUE(op->OwnsGroup());
  op->Undo();
  op->Redo();
  EXPECT_EQ(w.RecordingList.Count(), 0);
  EXPECT_TRUE(op->OwnsGroup());
}

INSTANTIATE_TEST_SUITE_P(Cases, StrokeGroupKept,
                         testing::Values(TGroupCase{"WhollyOutside", true, {9, 4, 12, 1}},
                                         TGroupCase{"NoRecording", false, {1, 4, 5, 1}}),
                         [](const testing::TestParamInfo<TGroupCase>& i) { return std::string(i.param.Name); });

// A playback: overlapping groups, undone last to first and redone first to last, with one terrain
// update over the whole region each way.
TEST(HeightMapCompUndo, UndoesInReverseAndUpdatesTheTerrainOnce) {
  TUndoFake w;
  const TCellRect r1(1, 4, 5, 1), r2(3, 6, 7, 2), region(1, 6, 7, 1);
  auto comp = std::make_unique<THeightMapCompUndo>(&w);
  comp->Add(Stroke(w, r1, nullptr, false, 1000).release());
  comp->Add(Stroke(w, r2, nullptr, false, 50).release());
  comp->SetRegion(region);
  const TCells after = CellsOf(w.Live.get());
  w.TerrainRegions.clear();

  comp->Undo();
  EXPECT_EQ(CellsOf(w.Live.get()), Pattern());
  EXPECT_EQ(CellsOf(w.Shadow.get()), Pattern());
  comp->Redo();
  EXPECT_EQ(CellsOf(w.Live.get()), after);
  EXPECT_EQ(w.TerrainRegions, std::vector<TCellRect>(2, region));
}

TEST(HeightMapCompUndo, AnUnsetRegionIsEmpty) {
  TUndoFake w;
  THeightMapCompUndo comp(&w);
  EXPECT_EQ(comp.Region(), TCellRect());
}

}  // namespace
