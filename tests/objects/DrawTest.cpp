// Inserts drawn through the OpenGL renderer into an off-screen window and read back: the green
// selection box of a selected insert (and of the children of a selected group), nothing for a
// hidden one, and the label above a mesh insert while object text is shown.
#include <gtest/gtest.h>

#include <memory>

#include "ObjectFixtures.h"
#include "engine/Camera.h"
#include "engine/OffscreenGLWindow.h"
#include "engine/RendererGL.h"
#include "platform/Dialogs.h"

namespace {

constexpr uint32_t Green = 0xFF00FF00u, Red = 0xFF0000FFu;

class InsertDraw : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Window.Ok());
    Renderer = std::make_unique<TRendererGL>(&Window);
    ASSERT_TRUE(Renderer->HasContext());
    Marker = static_cast<TKorMarker*>(World.CreateObject(MeshTypeKorMarker));
    Marker->SetColour({0.2f, 0.2f, 0.6f, 1});
    Camera = World.GetCamera();
    Camera->SetViewSize(128, 128);
    Camera->SetPosition(TVector3d(0, 0.5f, 4));
    TKorInsert::ObjectText() = TObjectTextSettings{};
  }
  void TearDown() override { TKorInsert::ObjectText() = TObjectTextSettings{}; }

  // A black frame seen through the world's camera, lighting off.
  void BeginFrame() {
    Renderer->BeginFrame();
    Renderer->Clear(0, 0, 0);
    Renderer->DisableState(rsLighting);
    Renderer->DisableState(rsCullFace);
    Renderer->SetProjection(Camera->GetProjectionMatrix());
    Renderer->Camera = Camera;
    // Unlit geometry takes the current colour: grey, never the colours looked for.
    Renderer->SetColour(0.3f, 0.3f, 0.3f, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(Camera->GetViewMatrix().GetMatrix().m);
  }
  void Draw(TInsert& insert, bool withChildren = true) {
    BeginFrame();
    insert.Draw(*Renderer, withChildren);
    Renderer->Flush();
    glFinish();
  }
  // Pixels of the colour, and the highest row (from the top) where it shows.
  int Count(uint32_t colour, int* topRow = nullptr) {
    std::vector<uint32_t> frame = Window.ReadFrame();
    int n = 0, top = 1 << 30;
    for (size_t i = 0; i < frame.size(); ++i)
      if (frame[i] == colour) {
        ++n;
        top = std::min(top, static_cast<int>(i / 128));
      }
    if (topRow) *topRow = top;
    return n;
  }

  TScopedScriptedDialogs Dialogs;
  TOffscreenGLWindow Window{128, 128};
  std::unique_ptr<TRendererGL> Renderer;
  TTestWorld World;
  TKorMarker* Marker = nullptr;
  TCamera* Camera = nullptr;
};

}  // namespace

TEST_F(InsertDraw, SelectionBoxShowsOnlyForSelectedShownInserts) {
  TKorMeshInsert insert(&World, Marker);
  Draw(insert);
  EXPECT_EQ(Count(Green), 0);
  EXPECT_GT(Count(0xFF000000u), 0);

  insert.Selected = true;
  Draw(insert);
  int boxTop = 0;
  int green = Count(Green, &boxTop);
  EXPECT_GT(green, 40);
  EXPECT_LT(boxTop, 64);  // the box reaches above the centre row (the marker stands on y 0)

  insert.Visible = false;
  Draw(insert);
  EXPECT_EQ(Count(Green), 0);

  // A selected group draws the boxes of its mesh children; a group has no box of its own.
  TKorInsert group(&World);
  group.Selected = true;
  TKorMeshInsert child(&World, Marker);
  child.SetParent(&group);
  Draw(group);
  EXPECT_EQ(Count(Green), green);
  Draw(group, false);
  EXPECT_EQ(Count(Green), 0);
  child.SetParent(nullptr);
}

TEST_F(InsertDraw, LabelAppearsAboveTheInsertWhileObjectTextIsShown) {
  TKorMeshInsert insert(&World, Marker);
  insert.TextLabel = "Camp";
  Draw(insert);
  EXPECT_EQ(Count(Red), 0);  // object text off

  TKorInsert::ObjectText().Show = true;
  TKorInsert::ObjectText().Colour = {1, 0, 0};
  Draw(insert);
  int labelTop = 0;
  EXPECT_GT(Count(Red, &labelTop), 10);
  // The marker's top edge (y 1) lies above the centre row; the label's anchor sits higher still.
  insert.Selected = true;
  Draw(insert);
  int boxTop = 0;
  Count(Green, &boxTop);
  EXPECT_LT(labelTop, boxTop);

  insert.TextLabel = "";
  Draw(insert);
  EXPECT_EQ(Count(Red), 0);  // no label, no text
}
