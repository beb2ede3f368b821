// A project holding a procedural tree and a billboard, each placed by an insert, opens in the real
// main window, shows both in the 3D view and saves its objects back with the same bytes.
#include "EditorFixture.h"
#include "engine/Billboard.h"
#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "engine/TreeMesh.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/Streams.h"
#include "objects/KorInsert.h"
#include "objects/KorvalenWorld.h"

namespace {

std::vector<uint8_t> ObjectBytes(TKorvalenWorld& world) {
  TSimpleByteArray buffer;
  {
    TOMemStream out(buffer);
    world.SaveObjects(out);
  }
  return std::vector<uint8_t>(buffer.Data, buffer.Data + buffer.Size);
}

class TreeBillboardProject : public EditorFixture {
protected:
  // A grown tree 100 times its own size left of the map's middle, a 120-unit square billboard
  // right of it.
  void BuildObjects() {
    TKorvalenWorld& world = *Form->GetWorld();
    SharedParkMiller().SetState(1.0);
    auto* tree = static_cast<TTreeMesh*>(world.CreateObject(MeshTypeTree));
    tree->SetName(TSimpleString("Oak"));
    tree->Variation = 0.3f;
    tree->Scale(100);
    tree->Rebuild();
    auto* board = static_cast<TBillboard*>(world.CreateObject(MeshTypeBillboard));
    board->SetName(TSimpleString("Sign"));
    TSubMesh* quad = board->GetSubMeshes().CreateSubMesh(SubMeshTypePlain);
    const float corners[4][2] = {{-1, 0}, {1, 0}, {1, 2}, {-1, 2}};
    for (const auto& c : corners) {
      quad->Vertices.Add(TVector3d(c[0], c[1], 0));
      quad->TexCoords.Add(TVector3d((c[0] + 1) / 2, c[1] / 2, 0));
    }
    board->Width = 2;
    board->Height = 2;
    board->Scale(60);
    for (auto [object, x, name] : {std::tuple<TWorldObject*, float, const char*>{tree, 1850.0f, "OakHere"},
                                    {board, 2150.0f, "SignHere"}}) {
      auto* insert = new TKorMeshInsert(&world, object);
      insert->SetName(TSimpleString(name));
      TMatrix at;
      at.SetIdentity();
      at.Translate(x, 50, 1800);
      insert->SetLocalMatrix(at);
      Form->GetTerrain()->AddInsert(insert);
    }
    Form->SetObjectsSaved(false);
  }
  QImage Frame() { return Form->Canvas3d()->grabFramebuffer(); }
  // Pixels (every second one) that differ between the two frames, in the left and right halves.
  static std::pair<int, int> Differing(const QImage& a, const QImage& b) {
    int left = 0, right = 0;
    for (int y = 0; y < a.height(); y += 2)
      for (int x = 0; x < a.width(); x += 2)
        if (a.pixel(x, y) != b.pixel(x, y)) (x < a.width() / 2 ? left : right)++;
    return {left, right};
  }
};

TEST_F(TreeBillboardProject, OpensShowsBothAndSavesTheSameObjects) {
  BuildObjects();
  const std::vector<uint8_t> objects = ObjectBytes(*Form->GetWorld());
  const std::string first = Dir.File("grove.kpj"), second = Dir.File("again.kpj");
  Dialogs.FileAnswers = {first};
  Form->Action("SaveAction")->trigger();
  ASSERT_TRUE(Dialogs.Messages.empty()) << LastMessage();

  Form.reset();
  Form = std::make_unique<THeightMapEditorForm>();
  Show();
  Dialogs.FileAnswers = {first};
  Form->Action("OpenAction")->trigger();
  ASSERT_TRUE(Dialogs.Messages.empty()) << LastMessage();
  TKorvalenWorld& world = *Form->GetWorld();
  ASSERT_EQ(world.GetMeshCount(), 2);
  EXPECT_NE(dynamic_cast<TTreeMesh*>(world.GetMesh(0)), nullptr);
  EXPECT_NE(dynamic_cast<TBillboard*>(world.GetMesh(1)), nullptr);
  EXPECT_EQ(Form->GetTerrain()->GetInsertCount(), 2);
  EXPECT_EQ(ObjectBytes(world), objects);

  // From in front of both, level, looking along -z; the water hidden.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() != nullptr && Form->FramesPainted() > 0; }, kMustComeMs));
  Form->GetTerrain()->SetWaterVisible(false);
  TCamera& camera = *world.GetCamera();
  camera.SetPosition(TVector3d(2000, 200, 2400));
  camera.SetRotation(TVector3d(0, 0, 0));
  const QImage shown = Frame();
  Form->GetTerrain()->SetAllInsertsVisible(false);
  const QImage hidden = Frame();
  Form->GetTerrain()->SetAllInsertsVisible(true);
  const auto [left, right] = Differing(shown, hidden);
  const int quarter = shown.width() * shown.height() / 4;
  EXPECT_GT(left, quarter / 100) << "the tree";
  EXPECT_GT(right, quarter / 200) << "the billboard";
  // Nothing else changed: the top corners stay background.
  EXPECT_EQ(shown.pixel(1, 1), hidden.pixel(1, 1));
  EXPECT_EQ(shown.pixel(shown.width() - 2, 1), hidden.pixel(shown.width() - 2, 1));

  // Drawing grew nothing new: the objects save with the bytes they were opened with.
  EXPECT_EQ(ObjectBytes(world), objects);
  Dialogs.FileAnswers = {second};
  ASSERT_TRUE(Form->SaveProjectAs(true));
  EXPECT_EQ(ReadFileBytes(first), ReadFileBytes(second));
}

}  // namespace
