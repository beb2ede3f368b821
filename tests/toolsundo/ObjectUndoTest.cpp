// The undo steps of the world of objects on a small world: undo gives back the world-objects
// stream byte for byte with every list in its old order, redo the state after the step, and each
// step deletes what it holds out of the world exactly once, whichever state it dies in.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/KorTerrain.h"
#include "engine/SphereTree.h"
#include "foundation/Streams.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorMesh.h"
#include "objects/KorvalenWorld.h"
#include "support/FakeEditorServices.h"
#include "tools/undo/ObjectUndo.h"

namespace {

// Deletions of the inserts a test made, by the number each was given.
std::map<int, int>& Deletions() {
  static std::map<int, int> counts;
  return counts;
}

class TCountedGroup : public TKorInsert {
public:
  TCountedGroup(TWorld* world, int id) : TKorInsert(world), Id(id) {}
  ~TCountedGroup() override { ++Deletions()[Id]; }
  int Id;
};

class TCountedMeshInsert : public TKorMeshInsert {
public:
  TCountedMeshInsert(TWorld* world, TWorldObject* mesh, int id) : TKorMeshInsert(world, mesh), Id(id) {}
  ~TCountedMeshInsert() override { ++Deletions()[Id]; }
  int Id;
};

// The fake main window with a world and its editor terrain.
class TObjectWindow : public TFakeEditorServices {
public:
  TObjectWindow() {
    World.SetTerrain(std::make_unique<TKorTerrain>(&World));
    Terrain = static_cast<TKorTerrain*>(World.GetTerrain());
  }
  // The history goes before the world whose objects its steps may still name.
  ~TObjectWindow() override { Undo.Clear(); }
  TKorvalenWorld* GetWorld() override { return &World; }
  TKorTerrain* GetTerrain() override { return Terrain; }

  TKorvalenWorld World;
  TKorTerrain* Terrain = nullptr;
};

TMatrix Placement(float x, float y, float z, float turn = 0, float scale = 1) {
  TMatrix m;
  m.SetIdentity();
  m.Scale(scale, scale, scale);
  m.RotateY(turn);
  m.Translate(x, y, z);
  return m;
}

// Everything a step may change: the stream, the order of the terrain's list and of the world's
// lists, the selected flags, and the sphere tree's entries (each insert of the list that places
// an object has one at its present bounds; nothing else has one).
struct TWorldState {
  std::vector<uint8_t> Stream;
  std::vector<std::string> List, Objects, EditorMeshes, Markers;
  std::vector<bool> Selected;
  std::vector<std::string> Spheres;
  bool operator==(const TWorldState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TWorldState& s) {
  os << s.Stream.size() << " bytes; list";
  for (const auto& n : s.List) os << " " << n;
  os << "; objects";
  for (const auto& n : s.Objects) os << " " << n;
  os << "; spheres";
  for (const auto& n : s.Spheres) os << " " << n;
  return os;
}

TWorldState Capture(TObjectWindow& w) {
  TWorldState s;
  TSimpleByteArray buffer;
  {
    TOMemStream out(buffer);
    w.World.SaveObjects(out);
  }
  s.Stream.assign(buffer.Data, buffer.Data + buffer.Size);
  for (int32_t i = 0; i < w.Terrain->GetInsertCount(); ++i) {
    TInsert* insert = w.Terrain->GetInsert(i);
    s.List.push_back(insert->GetName().c_str());
    auto* k = dynamic_cast<TKorInsert*>(insert);
    s.Selected.push_back(k && k->Selected);
    const TSphereNode* node = insert->GetSphereNode();
    if (!insert->GetObject()) {
      s.Spheres.push_back(node ? "unexpected" : "-");
      continue;
    }
    if (!node || node->UserObject != insert) {
      s.Spheres.push_back("missing");
      continue;
    }
    const TBoundingSphere now = insert->GetBoundingSphere();
    const bool current = (node->Sphere.Centre - now.Centre).Length() < 1e-3f && std::fabs(node->Sphere.Radius - now.Radius) < 1e-3f;
    s.Spheres.push_back(current ? "ok" : "stale");
  }
  for (int32_t i = 0; i < w.World.GetObjectCount(); ++i) s.Objects.push_back(w.World.GetObject(i)->GetName().c_str());
  for (int32_t i = 0; i < w.World.GetEditorMeshCount(); ++i) s.EditorMeshes.push_back(w.World.GetEditorMesh(i)->GetName().c_str());
  for (int32_t i = 0; i < w.World.GetMarkerCount(); ++i) s.Markers.push_back(w.World.GetMarker(i)->GetName().c_str());
  return s;
}

// A small world: markers Post (cube), Flag (sphere), Beacon (linked by the editor mesh Hut) and
// Spare (unused); top-level inserts Rock, Camp (a turned, scaled group holding Tent and Fire, Fire
// holding Smoke) and Tree, added to the terrain parent before children.
class ObjectUndo : public ::testing::Test {
public:
  void SetUp() override {
    Deletions().clear();
    Post = Marker("Post", MarkerCube, 2);
    Flag = Marker("Flag", MarkerSphere, 1);
    Beacon = Marker("Beacon", MarkerCone, 3);
    Hut = new TKorMesh(&W.World);
    Hut->SetName(TSimpleString("Hut"));
    Hut->Editor.MarkerLink = Beacon;
    Spare = Marker("Spare", MarkerCylinder, 1);

    Rock = Mesh("Rock", Post, 1, Placement(10, 0, 10));
    Camp = new TCountedGroup(&W.World, 2);
    Camp->SetName(TSimpleString("Camp"));
    Camp->SetLocalMatrix(Placement(50, 2, 50, 0.5f, 2));
    Camp->UserData.Add(std::make_unique<TUserString>(TSimpleString("owner"), TSimpleString("north")));
    Tent = Mesh("Tent", Flag, 3, Placement(2, 0, 0), Camp);
    Fire = Mesh("Fire", Post, 4, Placement(-2, 0, 1, 1.0f), Camp);
    Smoke = Mesh("Smoke", Flag, 5, Placement(0, 3, 0), Fire);
    Tree = Mesh("Tree", Post, 6, Placement(90, 0, 20));
    Tree->Selected = true;
    for (TInsert* insert : {static_cast<TInsert*>(Rock), static_cast<TInsert*>(Camp), static_cast<TInsert*>(Tent),
                            static_cast<TInsert*>(Fire), static_cast<TInsert*>(Smoke), static_cast<TInsert*>(Tree)})
      W.Terrain->AddInsert(insert);
  }

  TKorMarker* Marker(const char* name, uint8_t shape, float size) {
    auto* marker = new TKorMarker(&W.World);
    marker->SetName(TSimpleString(name));
    marker->SetShape(shape, size);
    return marker;
  }
  TCountedMeshInsert* Mesh(const char* name, TWorldObject* mesh, int id, const TMatrix& m, TInsert* parent = nullptr) {
    auto* insert = new TCountedMeshInsert(&W.World, mesh, id);
    insert->SetName(TSimpleString(name));
    insert->SetLocalMatrix(m);
    if (parent) insert->SetParent(parent);
    return insert;
  }
  TKorInsert* Named(const char* name) { return dynamic_cast<TKorInsert*>(W.Terrain->FindInsert(TSimpleString(name), nullptr)); }

  TObjectWindow W;
  TKorMarker *Post = nullptr, *Flag = nullptr, *Beacon = nullptr, *Spare = nullptr;
  TKorMesh* Hut = nullptr;
  TCountedMeshInsert *Rock = nullptr, *Tent = nullptr, *Fire = nullptr, *Smoke = nullptr, *Tree = nullptr;
  TCountedGroup* Camp = nullptr;
};

// One row per kind of step: built on the world above, applied once, then undone and redone.
struct TStepCase {
  const char* Name;
  std::function<TUndoOp*(ObjectUndo&)> Make;
};

void PrintTo(const TStepCase& c, std::ostream* os) { *os << c.Name; }

class ObjectUndoSteps : public ObjectUndo, public ::testing::WithParamInterface<TStepCase> {};

TEST_P(ObjectUndoSteps, UndoAndRedoGiveTheStatesBackExactly) {
  const TWorldState before = Capture(W);
  // Freed while undone, the step owns only what it added: the world is as before.
  std::unique_ptr<TUndoOp> op(GetParam().Make(*this));
  op->Redo();
  op->Undo();
  op.reset();
  EXPECT_EQ(Capture(W), before) << "freed while undone";

  op.reset(GetParam().Make(*this));
  op->Redo();
  const TWorldState after = Capture(W);
  EXPECT_NE(after, before) << "the step changes something";
  for (int round = 0; round < 2; ++round) {
    W.ObjectsSaved = true;
    op->Undo();
    EXPECT_EQ(Capture(W), before) << "undo, round " << round;
    EXPECT_FALSE(W.ObjectsSaved) << "undo leaves the objects unsaved";
    W.ObjectsSaved = true;
    op->Redo();
    EXPECT_EQ(Capture(W), after) << "redo, round " << round;
    EXPECT_FALSE(W.ObjectsSaved) << "redo leaves the objects unsaved";
  }
  // Freed while applied, the step owns only what it took out: the world keeps the rest (the
  // sanitizer build checks that nothing is freed twice or lost).
  op.reset();
  EXPECT_EQ(Capture(W), after) << "freed while applied";
}

TUserDataList OneItem(const char* key, const char* value) {
  TUserDataList list;
  list.Add(std::make_unique<TUserString>(TSimpleString(key), TSimpleString(value)));
  return list;
}

const TStepCase kSteps[] = {
    {"MoveChild", [](ObjectUndo& t) { return new TKorInsertNewMatrixUndoOp(&t.W, t.Fire, Placement(5, 1, 5, 2.0f), 1.5f, true); }},
    {"MoveGroup", [](ObjectUndo& t) { return new TKorInsertNewMatrixUndoOp(&t.W, t.Camp, Placement(-30, 0, 7), 0, false); }},
    {"InsertProperties",
     [](ObjectUndo& t) {
       return new TKorInsertPropertiesUndo(&t.W, t.Tent, Placement(1, 1, 1), 0.25f, true, t.Post, TSimpleString("Rock"),
                                           OneItem("k", "v"), false, TSimpleString("label"), true);
     }},
    {"GroupProperties", [](ObjectUndo& t) { return new TKorGroupPropertiesUndo(&t.W, t.Camp, TSimpleString("Base"), OneItem("a", "b")); }},
    {"MarkerProperties",
     [](ObjectUndo& t) {
       return new TKorMarkerPropertiesUndo(&t.W, t.Flag, TSimpleString("Pennant"), TSimpleString("f.x"), TSimpleString("T"),
                                           TSimpleString("L"), TMarkerColour{0.5f, 0.25f, 1, 1}, 4, MarkerCube);
     }},
    {"MeshProperties",
     [](ObjectUndo& t) { return new TKorMeshPropertiesUndo(&t.W, t.Hut, TSimpleString("Lodge"), TSimpleString("T"), TSimpleString("L")); }},
    {"RemoveUnusedMarker", [](ObjectUndo& t) { return new TKorMeshRemoveUndoOp(&t.W, t.Spare); }},
    {"RemoveMeshAtTheFront",
     [](ObjectUndo& t) {
       // Hut stands before Spare in the world's lists; undo puts it back there.
       return new TKorMeshRemoveUndoOp(&t.W, t.Hut);
     }},
    {"AddMarker",
     [](ObjectUndo& t) {
       auto* marker = new TKorMarker(nullptr);
       marker->SetName(TSimpleString("Post"));  // made unique as it joins
       marker->SetShape(MarkerSphere, 2);
       return new TKorMarkerAddUndoOp(&t.W, marker);
     }},
    {"AddInsertUnderAGroup",
     [](ObjectUndo& t) {
       auto* insert = new TKorMeshInsert(&t.W.World, t.Flag);
       insert->SetName(TSimpleString("Lamp"));
       insert->SetLocalMatrix(Placement(0, 1, 3));
       insert->SetParent(t.Camp);
       return new TKorInsertAddUndoOp(&t.W, insert, true);
     }},
    {"CopyGroupWithChildren", [](ObjectUndo& t) { return new TKorInsertCopyUndoOp(&t.W, t.Camp, true); }},
    {"CopyChild", [](ObjectUndo& t) { return new TKorInsertCopyUndoOp(&t.W, t.Fire, false); }},
    {"RemoveFirstTopLevel", [](ObjectUndo& t) { return new TKorInsertRemoveUndoOp(&t.W, t.Rock, true); }},
    {"RemoveGroupWithChildren", [](ObjectUndo& t) { return new TKorInsertRemoveUndoOp(&t.W, t.Camp, true); }},
    {"RemoveFirstChild", [](ObjectUndo& t) { return new TKorInsertRemoveUndoOp(&t.W, t.Tent, false); }},
    {"ChildToTopLevel", [](ObjectUndo& t) { return new TKorInsertChangeParentUndoOp(&t.W, t.Tent, nullptr, true); }},
    {"TopLevelIntoNestedChild", [](ObjectUndo& t) { return new TKorInsertChangeParentUndoOp(&t.W, t.Rock, t.Smoke, true); }},
    {"EverythingAsOneStep",
     [](ObjectUndo& t) -> TUndoOp* {
       // As Clear Objects: the top-level inserts from the back, then the users before the used.
       auto* step = new TKorMeshCompUndo(&t.W);
       for (TInsert* top : {static_cast<TInsert*>(t.Tree), static_cast<TInsert*>(t.Camp), static_cast<TInsert*>(t.Rock)})
         step->Add(new TKorInsertRemoveUndoOp(&t.W, top, false));
       for (TWorldObject* mesh : {static_cast<TWorldObject*>(t.Spare), static_cast<TWorldObject*>(t.Hut),
                                  static_cast<TWorldObject*>(t.Beacon), static_cast<TWorldObject*>(t.Flag),
                                  static_cast<TWorldObject*>(t.Post)})
         step->Add(new TKorMeshRemoveUndoOp(&t.W, mesh));
       return step;
     }},
    {"ClearEverythingAsOneStep",
     [](ObjectUndo& t) -> TUndoOp* {
       // As Clear Objects does it: every insert at once, then the users before the used.
       auto* step = new TKorMeshCompUndo(&t.W);
       step->Add(new TKorInsertClearUndoOp(&t.W));
       for (TWorldObject* mesh : {static_cast<TWorldObject*>(t.Spare), static_cast<TWorldObject*>(t.Hut),
                                  static_cast<TWorldObject*>(t.Beacon), static_cast<TWorldObject*>(t.Flag),
                                  static_cast<TWorldObject*>(t.Post)})
         step->Add(new TKorMeshRemoveUndoOp(&t.W, mesh));
       return step;
     }},
};

INSTANTIATE_TEST_SUITE_P(Steps, ObjectUndoSteps, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<TStepCase>& info) { return std::string(info.param.Name); });

TEST_F(ObjectUndo, RemovedInsertsAreFreedOnceWhenTheAppliedStepGoes) {
  auto op = std::make_unique<TKorInsertRemoveUndoOp>(&W, Camp, true);
  op->Redo();
  EXPECT_TRUE(op->Owns());
  EXPECT_EQ(W.Terrain->GetInsertCount(), 2);
  op->Undo();
  EXPECT_FALSE(op->Owns());
  // The same children under the same group, in the same order.
  ASSERT_EQ(Camp->GetChildCount(), 2);
  EXPECT_EQ(Camp->GetChild(0), Tent);
  EXPECT_EQ(Camp->GetChild(1), Fire);
  EXPECT_EQ(Fire->GetChild(0), Smoke);
  op->Redo();
  op.reset();
  const std::map<int, int> once = {{2, 1}, {3, 1}, {4, 1}, {5, 1}};
  EXPECT_EQ(Deletions(), once);

  // Undone, the step owns nothing: the world frees Rock with itself, not the step.
  auto undone = std::make_unique<TKorInsertRemoveUndoOp>(&W, Rock, true);
  undone->Redo();
  undone->Undo();
  undone.reset();
  EXPECT_EQ(Deletions().count(1), 0u);
  EXPECT_EQ(W.Terrain->GetInsertCount(), 2);
}

TEST_F(ObjectUndo, CopyIsNamedUniquelyBecomesTheSelectionAndIsFreedWhenUndone) {
  Tree->SetName(TSimpleString("Rock_1"));
  Tree->Selected = false;
  Rock->Selected = true;
  Camp->SetLocalMatrix(Placement(0, 0, 0));
  Rock->SetParent(Camp);  // the copy joins its source's parent
  auto op = std::make_unique<TKorInsertCopyUndoOp>(&W, Rock, true);
  op->Redo();
  TKorInsert* copy = op->Copy();
  EXPECT_EQ(std::string(copy->GetName().c_str()), "Rock_2");
  EXPECT_EQ(copy->GetParent(), Camp);
  EXPECT_TRUE(copy->Selected);
  EXPECT_FALSE(Rock->Selected);
  EXPECT_FALSE(op->Owns());
  op->Undo();
  EXPECT_TRUE(op->Owns());
  EXPECT_TRUE(Rock->Selected);
  EXPECT_EQ(W.Terrain->IndexOfInsert(copy), -1);
  EXPECT_EQ(Camp->IndexOfChild(copy), -1);
  // Redo brings back the very same object.
  op->Redo();
  EXPECT_EQ(op->Copy(), copy);
  EXPECT_GE(W.Terrain->IndexOfInsert(copy), 0);
  op->Undo();
  op.reset();  // frees the copy (the sanitizer build sees it freed once)
  EXPECT_EQ(Deletions().count(1), 0u) << "the source stays";

  // A group's copy: every descendant copied with a unique name, the group's placement kept so
  // that the copied children stand where the source's do.
  auto group = std::make_unique<TKorInsertCopyUndoOp>(&W, Fire, true);
  group->Redo();
  TKorInsert* fire = group->Copy();
  ASSERT_EQ(fire->GetChildCount(), 1);
  EXPECT_EQ(std::string(fire->GetName().c_str()), "Fire_1");
  EXPECT_EQ(std::string(fire->GetChild(0)->GetName().c_str()), "Smoke_1");
  const TMatrix& a = fire->GetChild(0)->GetWorldTransform().GetMatrix();
  const TMatrix& b = Smoke->GetWorldTransform().GetMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a.m[i], b.m[i]) << i;
}

TEST_F(ObjectUndo, ChangeOfParentKeepsTheWorldPlacement) {
  const TMatrix world = Smoke->GetWorldTransform().GetMatrix();
  const TMatrix local = Smoke->GetLocalTransform().GetMatrix();
  struct TCase {
    const char* Name;
    TInsert* Parent;
  };
  for (const TCase& c : {TCase{"top level", nullptr}, TCase{"Rock", Rock}, TCase{"Camp", Camp}}) {
    TKorInsertChangeParentUndoOp op(&W, Smoke, c.Parent, true);
    op.Redo();
    EXPECT_EQ(Smoke->GetParent(), c.Parent) << c.Name;
    const TMatrix& now = Smoke->GetWorldTransform().GetMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(now.m[i], world.m[i], 1e-4f) << c.Name << " " << i;
    op.Undo();
    EXPECT_EQ(Smoke->GetParent(), Fire);
    // The recorded matrix, not one computed back through an inverse.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Smoke->GetLocalTransform().GetMatrix().m[i], local.m[i]) << c.Name << " " << i;
  }
  // A loop is refused: nothing changes.
  const TWorldState before = Capture(W);
  TKorInsertChangeParentUndoOp loop(&W, Camp, Smoke, true);
  loop.Redo();
  EXPECT_EQ(Capture(W), before);
}

TEST_F(ObjectUndo, RenameToATakenNameIsSuffixedAndUndoneExactly) {
  TKorInsertPropertiesUndo op(&W, Tree, Tree->GetLocalTransform().GetMatrix(), 0, false, Post, TSimpleString("Camp"),
                              TUserDataList(), true, TSimpleString(), true);
  op.Redo();
  EXPECT_EQ(std::string(Tree->GetName().c_str()), "Camp_1");
  EXPECT_TRUE(W.Called("RebuildInsertTreeNodes"));
  ASSERT_FALSE(W.TreeNodesUpdated.empty());
  EXPECT_EQ(W.TreeNodesUpdated.back(), Tree);
  op.Undo();
  EXPECT_EQ(std::string(Tree->GetName().c_str()), "Tree");
}

TEST_F(ObjectUndo, MarkerGeometryIsRebuiltOnlyWhenShapeOrSizeChange) {
  struct TCase {
    const char* Name;
    float Size;
    uint8_t Shape;
    int Rebuilds;
  };
  for (const TCase& c : {TCase{"colour only", 1, MarkerSphere, 0}, TCase{"size", 2, MarkerSphere, 1},
                         TCase{"shape", 1, MarkerCone, 1}}) {
    W.MarkersChanged.clear();
    TKorMarkerPropertiesUndo op(&W, Flag, Flag->GetName(), TSimpleString("f"), TSimpleString("t"), TSimpleString("l"),
                                TMarkerColour{0, 1, 0, 1}, c.Size, c.Shape);
    op.Redo();
    EXPECT_EQ(int(W.MarkersChanged.size()), c.Rebuilds) << c.Name;
    op.Undo();
    EXPECT_EQ(int(W.MarkersChanged.size()), 2 * c.Rebuilds) << c.Name;
    EXPECT_EQ(Flag->GetShape(), MarkerSphere);
    EXPECT_EQ(Flag->GetSize(), 1.0f);
    EXPECT_EQ(Flag->GetColour()[0], 1.0f);
  }
}

TEST_F(ObjectUndo, ObjectsInUseCannotBeRemoved) {
  struct TCase {
    const char* Name;
    TWorldObject* Object;
  };
  // Post is shown by inserts; Beacon is linked by the editor mesh Hut.
  for (const TCase& c : {TCase{"shown", Post}, TCase{"linked", Beacon}}) {
    const TWorldState before = Capture(W);
    TKorMeshRemoveUndoOp op(&W, c.Object);
    op.Redo();
    EXPECT_FALSE(op.Removed()) << c.Name;
    EXPECT_FALSE(op.Owns()) << c.Name;
    EXPECT_EQ(Capture(W), before) << c.Name;
    EXPECT_EQ(c.Object->GetWorld(), &W.World) << c.Name;
  }
}

TEST_F(ObjectUndo, AddedObjectsBelongToTheStepOnlyWhileUndone) {
  auto* marker = new TKorMarker(nullptr);
  marker->SetName(TSimpleString("New"));
  auto add = std::make_unique<TKorMarkerAddUndoOp>(&W, marker);
  EXPECT_TRUE(add->Owns());
  add->Redo();
  EXPECT_FALSE(add->Owns());
  EXPECT_EQ(marker->GetWorld(), &W.World);
  add->Undo();
  EXPECT_TRUE(add->Owns());
  EXPECT_EQ(marker->GetWorld(), nullptr);
  EXPECT_EQ(W.World.IndexOfMesh(marker), -1);
  add.reset();  // frees the marker

  auto* insert = new TCountedMeshInsert(&W.World, Flag, 9);
  auto step = std::make_unique<TKorInsertAddUndoOp>(&W, insert, false);
  step->Redo();
  step->Undo();
  step.reset();
  EXPECT_EQ(Deletions()[9], 1);
}

TEST_F(ObjectUndo, RedoneMarkerComesBackAheadOfWhatJoinedMeanwhile) {
  auto* marker = new TKorMarker(nullptr);
  marker->SetName(TSimpleString("New"));
  auto add = std::make_unique<TKorMarkerAddUndoOp>(&W, marker);
  add->Redo();
  const TWorldState after = Capture(W);
  add->Undo();
  // A marker joins outside the history (as an import does) while the addition is undone: redone,
  // the addition stands where it stood, and the newcomer behind it, as after an import made last.
  auto* late = new TKorMarker(nullptr);
  late->SetName(TSimpleString("Late"));
  late->SetWorld(&W.World);
  add->Redo();
  TWorldState now = Capture(W);
  ASSERT_FALSE(now.Objects.empty());
  EXPECT_EQ(now.Objects.back(), "Late");
  EXPECT_EQ(now.Markers.back(), "Late");
  ASSERT_TRUE(W.World.RemoveObject(late, true));
  EXPECT_EQ(Capture(W), after);
}

}  // namespace

TEST_F(ObjectUndo, StepsOnAnyInsertAmongManyGiveTheListItsOrderBack) {
  // Two hundred more top-level inserts behind the small world's.
  std::vector<TInsert*> many;
  for (int i = 0; i < 200; ++i) {
    auto* insert = Mesh(("Pole" + std::to_string(i)).c_str(), Post, 100 + i, Placement(float(i), 0, 0));
    W.Terrain->AddInsert(insert);
    many.push_back(insert);
  }
  auto names = [&] {
    std::vector<std::string> list;
    for (int32_t i = 0; i < W.Terrain->GetInsertCount(); ++i) list.push_back(W.Terrain->GetInsert(i)->GetName().str());
    return list;
  };
  const std::vector<std::string> before = names();
  // A history of removals from the front, the middle and the back, an addition and a copy, with
  // reads of the list between them, undone last to first and redone.
  std::vector<std::unique_ptr<TUndoOp>> history;
  auto apply = [&](TUndoOp* op) {
    op->Redo();
    history.emplace_back(op);
    names();
  };
  apply(new TKorInsertRemoveUndoOp(&W, Rock, false));
  apply(new TKorInsertRemoveUndoOp(&W, many[100], false));
  apply(new TKorInsertRemoveUndoOp(&W, many[199], false));
  apply(new TKorInsertRemoveUndoOp(&W, Camp, false));
  auto* lamp = new TKorMeshInsert(&W.World, Flag);
  lamp->SetName(TSimpleString("Lamp"));
  apply(new TKorInsertAddUndoOp(&W, lamp, false));
  apply(new TKorInsertCopyUndoOp(&W, static_cast<TKorInsert*>(many[5]), false));
  apply(new TKorInsertRemoveUndoOp(&W, many[0], false));
  const std::vector<std::string> after = names();
  EXPECT_EQ(after.size(), before.size() - 8 + 2);
  EXPECT_EQ(after.front(), "Tree");
  EXPECT_EQ(after[after.size() - 2], "Lamp");
  EXPECT_EQ(after.back(), "Pole5_1");
  for (int round = 0; round < 2; ++round) {
    for (auto op = history.rbegin(); op != history.rend(); ++op) (*op)->Undo();
    EXPECT_EQ(names(), before) << "round " << round;
    EXPECT_EQ(W.Terrain->IndexOfInsert(Rock), 0);
    EXPECT_EQ(W.Terrain->FindInsert(TSimpleString("Pole100"), nullptr), many[100]);
    for (auto& op : history) op->Redo();
    EXPECT_EQ(names(), after) << "round " << round;
  }
  for (auto op = history.rbegin(); op != history.rend(); ++op) (*op)->Undo();
  history.clear();
  EXPECT_EQ(names(), before);
}

TEST_F(ObjectUndo, ClearingEveryInsertGivesThemBackBehindWhatCameMeanwhileAndFreesThemOnce) {
  const TWorldState before = Capture(W);
  auto clear = std::make_unique<TKorInsertClearUndoOp>(&W);
  clear->Redo();
  EXPECT_EQ(W.Terrain->GetInsertCount(), 0);
  EXPECT_TRUE(clear->Owns());
  EXPECT_EQ(W.Terrain->FindInsert(TSimpleString("Rock"), nullptr), nullptr);
  // Something joins the terrain outside the history (as an import does), under a name of the
  // cleared ones, then the clear is undone: the cleared inserts come back ahead of it, and the one
  // whose name was taken meanwhile takes a free one, as an imported insert does: no two share a
  // name, so a saved project's inserts find the same objects again.
  auto* late = Mesh("Rock", Post, 50, Placement(5, 0, 5));
  W.World.MakeUniqueInsertName(late);
  EXPECT_EQ(late->GetName(), "Rock");
  W.Terrain->AddInsert(late);
  clear->Undo();
  EXPECT_FALSE(clear->Owns());
  TWorldState now = Capture(W);
  ASSERT_EQ(now.List.size(), before.List.size() + 1);
  EXPECT_EQ(now.List.back(), "Rock");
  EXPECT_EQ(now.Spheres.back(), "ok");
  now.List.pop_back();
  now.Spheres.pop_back();
  std::vector<std::string> renamed = before.List;
  renamed.front() = "Rock_1";
  EXPECT_EQ(now.List, renamed);
  EXPECT_EQ(now.Spheres, before.Spheres) << "each in the terrain's tree again";
  EXPECT_EQ(W.Terrain->FindInsert(TSimpleString("Rock"), nullptr), late) << "the name stays with the one that took it";
  EXPECT_EQ(W.Terrain->FindInsert(TSimpleString("Rock_1"), nullptr), Rock);
  W.Terrain->RemoveInsert(late, true);
  Rock->SetName(TSimpleString("Rock"));
  EXPECT_EQ(Capture(W), before) << "apart from the name, everything as it was";

  // Applied when it goes, the step frees every insert it took out exactly once.
  clear->Redo();
  clear.reset();
  const std::map<int, int> once = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {50, 1}};
  EXPECT_EQ(Deletions(), once);
  EXPECT_EQ(W.Terrain->GetInsertCount(), 0);
}
