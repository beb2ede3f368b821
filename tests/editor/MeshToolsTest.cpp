// The mesh tools on the real main window, driven by mouse and key events on the 3D view with the
// camera above the inserts: selecting (click, Ctrl-click, rectangle), dragging the three-axis
// handle or the inserts in every tool, frame and Lock Children setting, Escape, the option bars,
// Level Beneath, and the one-shot commands, each step undone and redone to the exact bytes.
#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QAbstractEventDispatcher>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>

#include "EditorFixture.h"
#include "components/ConvertEdit.h"
#include "engine/Camera.h"
#include "engine/Frustum.h"
#include "engine/KorTerrain.h"
#include "engine/WorldRenderer.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/Streams.h"
#include "foundation/brush/BrushBitmap.h"
#include "foundation/heightmap/SelectionMask.h"
#include "objects/CoordSysAxis.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorvalenWorld.h"
#include "objects/SelectedInsertsProperties.h"
#include "platform/Settings.h"
#include "project/HeightMapEditorSettings.h"
#include "tools/MeshCommands.h"
#include "tools/MeshTools.h"
#include "tools/undo/ObjectUndo.h"
#include "tools/undo/ReplaceHeightMapUndo.h"
#include "tools/undo/WindowUndo.h"

namespace {

constexpr float kPi = 3.14159265358979f;

TMatrix Placement(const TVector3d& at, float turn = 0, float scale = 1) {
  TMatrix m;
  m.SetIdentity();
  m.RotateY(turn);
  m.Scale(scale, scale, scale);
  m.Translate(at);
  return m;
}

TVector3d Through(const TMatrix& m, const TVector3d& p) {
  TVector3d out;
  m.TransformPoint(p, out);
  return out;
}

TMatrix Product(const TMatrix& a, const TMatrix& b) {
  TMatrix m = a;
  m.Multiply(b);
  return m;
}

void ExpectNearMatrix(const TMatrix& a, const TMatrix& b, float tolerance, const std::string& what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << what << " element " << i;
}

class MeshTools : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() && Form->FramesPainted() > 0; }, kMustComeMs));
    Box = new TKorMarker(Form->GetWorld());
    Box->SetName(TSimpleString("Box"));
    Box->SetShape(MarkerCube, 20);
    Box->SetColour({0.2f, 0.2f, 0.8f, 1});
    LookAt(TVector3d(500, 0, 500), 1.5707963f);
  }

  TCamera& Camera() { return *Form->GetWorld()->GetCamera(); }
  TWorldCanvasComponent* Canvas() { return Form->Canvas3d(); }
  TKorTerrain& Terrain() { return *Form->GetTerrain(); }
  TTerrainMeshTool* Tool() { return dynamic_cast<TTerrainMeshTool*>(Form->CurrentTool()); }

  // The camera 300 units from the point, tilted down by the angle (pi/2: straight down).
  void LookAt(const TVector3d& p, float tilt) {
    Camera().SetRotation(TVector3d(0, tilt, 0));
    Camera().SetPosition(p);
    // The camera's view direction points from what it sees back to it.
    Camera().SetPosition(p + Camera().GetViewDirection() * 300.0f);
    Render();
  }
  QImage Render() {
    Form->Repaint3DView();
    return Canvas()->grabFramebuffer();
  }
  QPoint Pixel(const TVector3d& p) {
    TVector3d v, q;
    Camera().GetViewMatrix().GetMatrix().TransformPoint(p, v);
    Camera().GetProjectionMatrix().TransformPoint(v, q);
    const TVector2d px = Form->Renderer()->MapToPixel(q.x, q.y);
    return QPoint(int(std::lround(px.x)), int(std::lround(px.y)));
  }
  TRay RayAt(QPoint p) {
    TRay ray;
    EXPECT_TRUE(Form->Renderer()->GetPickRay(Camera(), TVector2d(float(p.x()), float(p.y())), ray));
    return ray;
  }

  TKorMeshInsert* Place(const char* name, const TMatrix& m, TInsert* parent = nullptr) {
    auto* insert = new TKorMeshInsert(Form->GetWorld(), Box);
    insert->SetName(TSimpleString(name));
    insert->SetLocalMatrix(m);
    insert->SetParent(parent);
    Terrain().AddInsert(insert);
    return insert;
  }
  TKorInsert* Group(const char* name, const TMatrix& m) {
    auto* group = new TKorInsert(Form->GetWorld());
    group->SetName(TSimpleString(name));
    group->SetLocalMatrix(m);
    Terrain().AddInsert(group);
    return group;
  }
  // The middle of the insert's top face, where a click picks it.
  TVector3d Top(TInsert* insert) { return Through(insert->GetWorldTransform().GetMatrix(), TVector3d(0, 20, 0)); }

  // The tool button of the 3D view is the right one while the left steers the camera.
  // The mouse comes to the point first, hovering over whatever lies there.
  void Press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    MoveTo(p, Qt::NoButton, mods);
    QTest::mousePress(Canvas(), Qt::RightButton, mods, p);
  }
  void Release(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseRelease(Canvas(), Qt::RightButton, mods, p);
  }
  void MoveTo(QPoint p, Qt::MouseButtons held = Qt::RightButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(QEvent::MouseMove, p, Canvas()->mapToGlobal(p), Qt::NoButton, held, mods);
    QApplication::sendEvent(Canvas(), &e);
  }
  void Click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Press(p, mods);
    Release(p, mods);
  }

  std::vector<uint8_t> Stream() {
    TSimpleByteArray buffer;
    {
      TOMemStream out(buffer);
      Form->GetWorld()->SaveObjects(out);
    }
    return std::vector<uint8_t>(buffer.Data, buffer.Data + buffer.Size);
  }
  std::vector<std::string> Selected() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < Terrain().GetInsertCount(); ++i)
      if (auto* k = dynamic_cast<TKorInsert*>(Terrain().GetInsert(i)); k && k->Selected)
        names.push_back(k->GetName().c_str());
    return names;
  }
  std::vector<int32_t> Heights() {
    std::vector<int32_t> cells;
    const TTerrainHeightMap& map = *Form->GetHeightMap();
    for (int y = 0; y < map.GetHeight(); ++y)
      for (int x = 0; x < map.GetWidth(); ++x) cells.push_back(map.GetValue(x, y));
    return cells;
  }
  int UndoCount() { return Form->GetUndoList().UndoCount(); }

  TKorMarker* Box = nullptr;
};

// Pixels of one colour near a point: the channel named is bright, the other two dark.
int CountColour(const QImage& image, QPoint at, int radius, int channel) {
  int n = 0;
  for (int y = at.y() - radius; y <= at.y() + radius; ++y)
    for (int x = at.x() - radius; x <= at.x() + radius; ++x) {
      if (!image.rect().contains(x, y)) continue;
      const QRgb c = image.pixel(x, y);
      const int v[3] = {qRed(c), qGreen(c), qBlue(c)};
      if (v[channel] > 120 && v[(channel + 1) % 3] < 70 && v[(channel + 2) % 3] < 70) ++n;
    }
  return n;
}

// --- Selection ---

TEST_F(MeshTools, AClickSelectsShowingTheBoxAndTheHandle) {
  TKorMeshInsert* a = Place("A", Placement({480, 0, 500}));
  TKorMeshInsert* b = Place("B", Placement({530, 0, 500}));
  LookAt(TVector3d(500, 0, 500), 1.0f);
  Form->Action("MeshShiftAction")->trigger();
  ASSERT_NE(Tool(), nullptr);
  // Where the green box of A's top face would run.
  const TBoundingBox box = a->GetWorldBoundingBox();
  const QPoint edge = Pixel(TVector3d(box.Min.x, box.Max.y, box.Centre().z));
  const QImage before = Render();
  EXPECT_EQ(CountColour(before, edge, 2, 1), 0);
  EXPECT_EQ(Form->Renderer()->AxisHandle, nullptr);

  Click(Pixel(Top(a)));
  EXPECT_EQ(Selected(), std::vector<std::string>{"A"});
  EXPECT_EQ(UndoCount(), 0) << "a bare click is no undo step";
  const QImage after = Render();
  EXPECT_GT(CountColour(after, edge, 2, 1), 0) << "the green box";
  TCoordSysAxis* handle = Tool()->GetHandle();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(Form->Renderer()->AxisHandle, handle);
  // The cones keep the arms' own colours, red, green and blue, beyond each tip.
  for (int part = 1; part <= 3; ++part) {
    const TVector2d c = handle->GetScreenPosition(0), t = handle->GetScreenPosition(part);
    const float dx = t.x - c.x, dy = t.y - c.y, length = std::sqrt(dx * dx + dy * dy);
    const QPoint cone(int(t.x + dx / length * 4), int(t.y + dy / length * 4));
    EXPECT_GT(CountColour(after, cone, 3, part - 1), 0) << "arm " << part;
  }

  // Another click moves the selection; a click on the ground clears it.
  Click(Pixel(Top(b)));
  EXPECT_EQ(Selected(), std::vector<std::string>{"B"});
  Click(Pixel(TVector3d(500, 0, 560)));
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Form->Renderer()->AxisHandle, nullptr);
  EXPECT_EQ(UndoCount(), 0);
}

TEST_F(MeshTools, CtrlClickTogglesAndADeselectStartsNoDrag) {
  TKorMeshInsert* a = Place("A", Placement({480, 0, 500}));
  TKorMeshInsert* b = Place("B", Placement({530, 0, 500}));
  Form->Action("MeshShiftAction")->trigger();
  Render();
  Click(Pixel(Top(a)));
  Press(Pixel(Top(b)), Qt::ControlModifier);
  EXPECT_TRUE(Tool()->IsDragging()) << "Ctrl-click on an unselected insert adds it and drags the selection";
  Release(Pixel(Top(b)), Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<std::string>{"A", "B"}));
  const std::vector<uint8_t> world = Stream();
  Press(Pixel(Top(a)), Qt::ControlModifier);
  EXPECT_FALSE(Tool()->IsDragging()) << "a deselect drags nothing";
  MoveTo(Pixel(Top(a)) + QPoint(40, 0), Qt::RightButton, Qt::ControlModifier);
  Release(Pixel(Top(a)) + QPoint(40, 0), Qt::ControlModifier);
  EXPECT_EQ(Selected(), std::vector<std::string>{"B"});
  EXPECT_EQ(Stream(), world);
  // Ctrl on empty ground changes nothing.
  Click(Pixel(TVector3d(500, 0, 560)), Qt::ControlModifier);
  EXPECT_EQ(Selected(), std::vector<std::string>{"B"});
  EXPECT_EQ(UndoCount(), 0);
}

TEST_F(MeshTools, ARectangleSelectsWhatItsFrustumHolds) {
  // A grid of inserts, one hidden; the rectangle from the ground's pixels.
  std::vector<TKorMeshInsert*> all;
  for (int i = 0; i < 7; ++i)
    for (int k = 0; k < 7; ++k) all.push_back(Place(("I" + std::to_string(i * 7 + k)).c_str(), Placement({410.0f + 30 * i, 0, 410.0f + 30 * k})));
  all[24]->Visible = false;
  LookAt(TVector3d(500, 0, 500), 1.5707963f);
  Form->Action("MeshShiftAction")->trigger();
  const QPoint from = Pixel(TVector3d(455, 0, 455)), to = Pixel(TVector3d(555, 0, 545));
  Press(from);
  MoveTo(to);
  EXPECT_TRUE(Tool()->RubberBandPending());
  Release(to);
  // Brute force: every shown insert whose bounding sphere the frustum meets.
  const TFrustum& frustum = Tool()->GetRectangleFrustum();
  ASSERT_TRUE(frustum.IsValid());
  std::vector<std::string> expected;
  for (TKorMeshInsert* insert : all)
    if (insert->IsShown() && frustum.TestSphere(insert->GetBoundingSphere()) != 2) expected.push_back(insert->GetName().c_str());
  EXPECT_GE(expected.size(), 6u);
  EXPECT_LT(expected.size(), 40u);
  EXPECT_EQ(Selected(), expected);

  // With Ctrl every insert in it is toggled; a rectangle without width is a click.
  Press(from, Qt::ControlModifier);
  MoveTo(to, Qt::RightButton, Qt::ControlModifier);
  Release(to, Qt::ControlModifier);
  EXPECT_TRUE(Selected().empty());
  Click(Pixel(Top(all[0])));
  ASSERT_EQ(Selected().size(), 1u);
  Press(from);
  MoveTo(QPoint(from.x(), to.y()));
  Release(QPoint(from.x(), to.y()));
  EXPECT_TRUE(Selected().empty()) << "zero width: a click on the ground";
  EXPECT_EQ(UndoCount(), 0);
}

}  // namespace

namespace {

// --- Drags ---

struct TDragCase {
  int Tool;           // 16 move, 17 rotate, 18 scale
  int Coords;         // 0 World, 1 Local, 2 Parent
  bool HandleGrab;    // on a part of the handle, else on the insert itself
  bool Lock;
  int Part = 3;       // the handle's part grabbed: 3 the Z tip (axis mode), 0 the centre (plane mode)
};

std::string Describe(const TDragCase& c) {
  return "tool " + std::to_string(c.Tool) + " coords " + std::to_string(c.Coords) +
         (c.HandleGrab ? (c.Part == 0 ? " centre" : " handle") : " insert") + (c.Lock ? " locked" : " unlocked");
}

TEST_F(MeshTools, DragsFollowTheHandlesMathsAsOneUndoStepEach) {
  // A turned group G holding A (turned again), which holds B; a root insert R.
  TKorInsert* g = Group("G", Placement({470, 0, 500}, 0.4f));
  TKorMeshInsert* a = Place("A", Placement({25, 0, 0}, 0.3f), g);
  TKorMeshInsert* b = Place("B", Placement({0, 0, 15}), a);
  TKorMeshInsert* r = Place("R", Placement({540, 0, 520}, -0.2f));
  const TVector3d sphereCentre = Box->GetBoundingSphere().Centre;
  LookAt(TVector3d(505, 0, 510), 1.0f);
  const std::vector<uint8_t> initial = Stream();
  const char* actions[3] = {"MeshShiftAction", "MeshRotateAction", "MeshScaleAction"};

  std::vector<TDragCase> cases;
  for (int tool = 16; tool <= 18; ++tool)
    for (int coords = 0; coords < 3; ++coords)
      for (bool handle : {true, false})
        for (bool lock : {false, true}) {
          cases.push_back({tool, coords, handle, lock});
          if (handle) cases.push_back({tool, coords, handle, lock, 0});
        }

  for (const TDragCase& c : cases) {
    const std::string what = Describe(c);
    Form->Action(actions[c.Tool - 16])->trigger();
    ASSERT_NE(Tool(), nullptr) << what;
    if (auto* coords = Form->findChild<QComboBox*>("CoordSystem"); coords && coords->isVisible())
      coords->setCurrentIndex(c.Coords);
    else
      Tool()->SetCoordSystem(TCoordSystem(c.Coords));
    Form->findChild<QAbstractButton*>("LockChildren")->setChecked(c.Lock);
    ASSERT_EQ(Tool()->GetLockChildren(), c.Lock) << what;
    ASSERT_EQ(Tool()->GetCoordSystem(), c.Coords) << what;
    Render();
    const int steps = UndoCount();

    QPoint start;
    if (c.HandleGrab) {
      Click(Pixel(Top(r)));
      Click(Pixel(Top(a)), Qt::ControlModifier);
      ASSERT_EQ(Selected(), (std::vector<std::string>{"A", "R"})) << what;
      // The handle's axes: the world's, the last selected's or its parent's.
      TCoordSysAxis* handle = Tool()->GetHandle();
      ASSERT_NE(handle, nullptr);
      TInsert* frame = c.Coords == 1 ? static_cast<TInsert*>(a) : c.Coords == 2 ? static_cast<TInsert*>(g) : nullptr;
      const TVector3d x = frame ? Through(frame->GetWorldTransform().GetMatrix().RotationOnly(), TVector3d(1, 0, 0)) : TVector3d(1, 0, 0);
      EXPECT_NEAR(handle->GetAxis(0).x, x.x, 1e-4f) << what;
      EXPECT_NEAR(handle->GetAxis(0).z, x.z, 1e-4f) << what;
      Render();
      const TVector2d tip = handle->GetScreenPosition(c.Part);
      start = QPoint(int(tip.x), int(tip.y));
      MoveTo(start, Qt::NoButton);
      EXPECT_EQ(handle->GetMode(), c.Part == 0 ? amPlane : amZ) << what;
      if (c.Tool != 18) {
        EXPECT_TRUE(Form->findChild<QAbstractButton*>(c.Part == 0 ? "TwoAxes" : "SingleZ")->isChecked()) << what;
      }
    } else {
      start = Pixel(Top(a));
    }
    EXPECT_EQ(UndoCount(), steps) << what;

    Press(start);
    ASSERT_TRUE(Tool()->IsDragging()) << what;
    // The same maths by hand: the handle as the drag began, in world terms.
    TCoordSysAxis replica(Form->GetWorld());
    replica.Assign(*Tool()->GetHandle());
    TRay ray = RayAt(start);
    if (!c.HandleGrab) {
      float distance = 0;
      ASSERT_EQ(Terrain().PickInsert(ray, distance), a) << what;
      replica.SetPosition(ray.Origin + ray.Direction * distance);
    }
    replica.ChooseDragPlane(ray);
    replica.StartDrag(ray);
    std::vector<TKorInsert*> moved = {a};
    if (c.HandleGrab) moved.push_back(r);
    std::vector<TMatrix> worlds;
    for (TKorInsert* m : moved) worlds.push_back(m->GetWorldTransform().GetMatrix());
    const TMatrix bLocalToA = b->GetLocalTransform().GetMatrix();
    const TMatrix bWorld = b->GetWorldTransform().GetMatrix();
    const TMatrix gWorld = g->GetWorldTransform().GetMatrix();
    QPoint p = start;
    for (QPoint step : {QPoint(12, 6), QPoint(14, 9), QPoint(9, -4)}) {
      p += step;
      ray = RayAt(p);
      TVector3d centre(0, 0, 0);
      for (const TMatrix& w : worlds) centre += Through(w, sphereCentre);
      centre = centre * (1.0f / float(worlds.size()));
      TMatrix change;
      change.SetIdentity();
      if (c.Tool == 16) {
        change.Translate(replica.GetMoveDelta(ray));
      } else if (c.Tool == 17) {
        TVector3d axis;
        float angle = 0;
        if (replica.GetRotation(ray, axis, angle)) {
          change.Translate(-centre);
          change.Rotate(axis, angle);
          change.Translate(centre);
        }
      } else {
        const float f = replica.GetScaleFactor(ray);
        change.Translate(-centre);
        change.Scale(f, f, f);
        change.Translate(centre);
      }
      for (TMatrix& w : worlds) w = Product(w, change);
      replica.StartDrag(ray);
      MoveTo(p);
    }
    Release(p);
    EXPECT_FALSE(Tool()->IsDragging()) << what;
    for (size_t i = 0; i < moved.size(); ++i) {
      const TMatrix& actual = moved[i]->GetWorldTransform().GetMatrix();
      for (int e = 0; e < 16; ++e)
        EXPECT_NEAR(actual.m[e], worlds[i].m[e], 2e-3f * (1 + std::fabs(worlds[i].m[e]))) << what << " " << moved[i]->GetName().c_str() << " " << e;
    }
    // B keeps its world placement when locked, else travels with A; G never moves.
    const TMatrix bExpected = c.Lock ? bWorld : Product(bLocalToA, worlds[0]);
    for (int e = 0; e < 16; ++e) {
      EXPECT_NEAR(b->GetWorldTransform().GetMatrix().m[e], bExpected.m[e], 2e-3f * (1 + std::fabs(bExpected.m[e]))) << what << " B " << e;
      EXPECT_EQ(g->GetWorldTransform().GetMatrix().m[e], gWorld.m[e]) << what;
    }
    EXPECT_EQ(UndoCount(), steps + 1) << what;
    EXPECT_FALSE(Form->ObjectsSaved()) << what;
    const std::vector<uint8_t> after = Stream();
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Stream(), initial) << what;
    Form->Action("RedoAction")->trigger();
    EXPECT_EQ(Stream(), after) << what;
    Form->Action("UndoAction")->trigger();
    // The sphere tree holds every insert where it now stands: the view culls them right.
    for (TInsert* insert : {static_cast<TInsert*>(a), static_cast<TInsert*>(b), static_cast<TInsert*>(r)}) {
      const TBoundingSphere s = insert->GetBoundingSphere();
      ASSERT_NE(insert->GetSphereNode(), nullptr);
      EXPECT_NEAR(insert->GetSphereNode()->Sphere.Centre.x, s.Centre.x, 1e-3f) << what;
      EXPECT_NEAR(insert->GetSphereNode()->Sphere.Centre.z, s.Centre.z, 1e-3f) << what;
    }
  }
}

TEST_F(MeshTools, EscapeCancelsADragPuttingEveryInsertBack) {
  TKorMeshInsert* a = Place("A", Placement({480, 0, 500}, 0.2f));
  TKorMeshInsert* child = Place("C", Placement({0, 0, 20}), a);
  LookAt(TVector3d(500, 0, 500), 1.0f);
  for (const char* action : {"MeshShiftAction", "MeshRotateAction", "MeshScaleAction"}) {
    Form->Action(action)->trigger();
    Form->findChild<QAbstractButton*>("LockChildren")->setChecked(true);
    const std::vector<uint8_t> before = Stream();
    const TVector3d centre = a->GetBoundingSphere().Centre;
    Press(Pixel(Top(a)));
    MoveTo(Pixel(Top(a)) + QPoint(30, 20));
    MoveTo(Pixel(Top(a)) + QPoint(50, 25));
    ASSERT_NE(Stream(), before) << action << ": the drag changes the live inserts";
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_FALSE(Tool()->IsDragging()) << action;
    EXPECT_EQ(Stream(), before) << action;
    EXPECT_EQ(a->GetSphereNode()->Sphere.Centre.x, centre.x) << action;
    Release(Pixel(Top(a)) + QPoint(50, 25));
    EXPECT_EQ(Stream(), before) << action;
    EXPECT_EQ(UndoCount(), 0) << action;
    EXPECT_NE(child->GetSphereNode(), nullptr);
  }
}

TEST_F(MeshTools, ACancelledDragLeavesTheSavedFlagAsItWasWhereverTheKeyboardIs) {
  TKorMeshInsert* a = Place("A", Placement({480, 0, 500}, 0.2f));
  LookAt(TVector3d(500, 0, 500), 1.0f);
  Form->Action("MeshShiftAction")->trigger();
  QWidget* delta = Form->findChild<QWidget*>("Delta");
  ASSERT_NE(delta, nullptr);
  for (bool saved : {true, false}) {
    Form->SetObjectsSaved(saved);
    delta->setFocus();
    const std::vector<uint8_t> before = Stream();
    Press(Pixel(Top(a)));
    EXPECT_EQ(Form->focusWidget(), Canvas()) << "a press gives the 3D view the keyboard";
    MoveTo(Pixel(Top(a)) + QPoint(30, 20));
    ASSERT_NE(Stream(), before);
    EXPECT_FALSE(Form->ObjectsSaved()) << "the live drag leaves the objects unsaved";
    // Escape where a tool-bar field has it.
    QTest::keyClick(delta, Qt::Key_Escape);
    EXPECT_FALSE(Tool()->IsDragging());
    EXPECT_EQ(Stream(), before);
    EXPECT_EQ(Form->ObjectsSaved(), saved);
    Release(Pixel(Top(a)) + QPoint(30, 20));
    EXPECT_EQ(UndoCount(), 0);
  }
  // A drag that a second press cancels gives the flag back too.
  Form->SetObjectsSaved(true);
  Press(Pixel(Top(a)));
  MoveTo(Pixel(Top(a)) + QPoint(30, 20));
  Tool()->MouseDown(10, 10);
  EXPECT_TRUE(Form->ObjectsSaved());
  Tool()->MouseUp(10, 10);
  Release(Pixel(Top(a)) + QPoint(30, 20));
}

}  // namespace

namespace {

// --- Level Beneath ---

TEST_F(MeshTools, LevelBeneathFlattensEachDiscTheLaterWinning) {
  // A slope, so that the two centres stand at different heights.
  TTerrainHeightMap& map = *Form->GetHeightMap();
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = 0; x < map.GetWidth(); ++x) map.SetValue(x, y, int16_t(x * 40 + y * 3));
  Form->CommitHeightMap();
  const float cell = map.WorldWidth / float(map.GetWidth());
  TKorMeshInsert* a = Place("A", Placement({cell * 100, 0, cell * 100}));
  TKorMeshInsert* b = Place("B", Placement({cell * 103, 0, cell * 101}));
  TKorMeshInsert* far = Place("Far", Placement({cell * 200, 0, cell * 40}));
  a->Selected = b->Selected = true;
  (void)far;
  // The heightmap selection: only the cells left of column 102 are levelled.
  auto mask = std::make_unique<TSelectionMask>(map.GetWidth(), map.GetHeight());
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = 0; x < 102; ++x) mask->Cells()[y * map.GetWidth() + x] = 1;
  const TSelectionMask maskCopy(*mask);
  Form->SetSelectionMask(std::move(mask));
  const std::vector<int32_t> before = Heights();

  // What the two discs give, in order, on a copy.
  TTerrainHeightMap expected;
  expected.Assign(map);
  for (TKorMeshInsert* insert : {a, b}) {
    TTerrainArea area;
    int32_t cx = 0, cz = 0, height = 0;
    Terrain().GetInsertMapArea(insert, area, cx, cz, height);
    const int32_t diameter = int32_t(std::fmax(area.MaxX - area.MinX, area.MaxZ - area.MinZ) + 4);
    ASSERT_GE(diameter, 1);
    TBrushBitmap brush(diameter);
    brush.MakeDisc(height);
    expected.SetToBrush(brush, &maskCopy, cx, cz);
  }
  std::vector<int32_t> cells;
  for (int y = 0; y < expected.GetHeight(); ++y)
    for (int x = 0; x < expected.GetWidth(); ++x) cells.push_back(expected.GetValue(x, y));
  ASSERT_NE(cells, before);
  // The discs overlap where the selection lets both act, so their order shows.
  {
    TTerrainHeightMap reversed;
    reversed.Assign(map);
    for (TKorMeshInsert* insert : {b, a}) {
      TTerrainArea area;
      int32_t cx = 0, cz = 0, height = 0;
      Terrain().GetInsertMapArea(insert, area, cx, cz, height);
      TBrushBitmap brush(int32_t(std::fmax(area.MaxX - area.MinX, area.MaxZ - area.MinZ) + 4));
      brush.MakeDisc(height);
      reversed.SetToBrush(brush, &maskCopy, cx, cz);
    }
    bool differs = false;
    for (int y = 0; y < map.GetHeight() && !differs; ++y)
      for (int x = 0; x < map.GetWidth(); ++x) differs = differs || reversed.GetValue(x, y) != expected.GetValue(x, y);
    ASSERT_TRUE(differs);
  }

  Form->Action("MeshLevelUnderAction")->trigger();
  ASSERT_EQ(Tool()->GetSelection().Count(), 2);
  // Four cells of margin, so that the two discs overlap inside the selection.
  ASSERT_NE(Form->findChild<QWidget*>("ExtraArea"), nullptr);
  dynamic_cast<TTerrainMeshLevelUnderTool*>(Tool())->SetExtraArea(4);
  Form->findChild<QPushButton*>("LevelButton")->click();
  EXPECT_EQ(Heights(), cells);
  EXPECT_EQ(UndoCount(), 1);
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Heights(), before);
  Form->Action("RedoAction")->trigger();
  EXPECT_EQ(Heights(), cells);

  // Footprints narrowed below a cell, or only groups selected: nothing, and no step.
  dynamic_cast<TTerrainMeshLevelUnderTool*>(Tool())->SetExtraArea(-100);
  Form->findChild<QPushButton*>("LevelButton")->click();
  EXPECT_EQ(UndoCount(), 1);
  EXPECT_EQ(Heights(), cells);
  a->Selected = b->Selected = false;
  TKorInsert* group = Group("G", Placement({cell * 50, 0, cell * 50}));
  group->Selected = true;
  Form->Action("MeshShiftAction")->trigger();
  Form->Action("MeshLevelUnderAction")->trigger();
  Form->findChild<QPushButton*>("LevelButton")->click();
  EXPECT_EQ(UndoCount(), 1);

  // Level Under levels the main ground the inserts stand on. Where it cannot, it says why and
  // changes nothing: a mask layer edited; in windowed editing an insert outside the window and one
  // whose disc reaches past its edge, while the one inside is still levelled to the main ground
  // under it. Room in the history for every step.
  Form->GetUndoList().SetLimit(100);
  group->Selected = false;
  Form->SetSelectionMask(nullptr);
  dynamic_cast<TTerrainMeshLevelUnderTool*>(Tool())->SetExtraArea(2);
  a->Selected = far->Selected = true;
  auto level = [&] {
    Form->Action("MeshShiftAction")->trigger();
    Form->Action("MeshLevelUnderAction")->trigger();
    Form->findChild<QPushButton*>("LevelButton")->click();
  };
  {
    SCOPED_TRACE("a mask layer edited");
    Form->AddEmptyMaskLayer();
    ASSERT_EQ(Form->GetEditedLayerIndex(), 1);
    const std::vector<int32_t> mask = Heights();
    const int steps = UndoCount();
    const size_t messages = Dialogs.Messages.size();
    level();
    EXPECT_EQ(Heights(), mask) << "the mask is not levelled";
    EXPECT_EQ(UndoCount(), steps);
    ASSERT_EQ(Dialogs.Messages.size(), messages + 1);
    EXPECT_EQ(LastMessage(), kLevelUnderMaskCurrent);
    Form->SwitchToHeightMapLayer(Form->GetProjectSettings().Layers.GetLayer(0));
    ASSERT_EQ(Form->GetEditedLayerIndex(), 0);
  }
  // Inserts whose centre has no ground under it: just past either edge (their boxes still reach
  // over the map) and wholly off it. No height to level to: nothing changes, one message names them.
  const TTerrainHeightMap& ground = *Form->GetHeightMap();
  const float pastX = ground.CellSize() * float(ground.GetWidth());
  struct TOffMap {
    const char* name;
    float x;
  };
  std::vector<TKorMeshInsert*> offMap;
  for (const TOffMap& o : {TOffMap{"PastEdge", pastX + 1}, TOffMap{"BeforeEdge", -1}, TOffMap{"Away", pastX + 500}})
    offMap.push_back(Place(o.name, Placement({o.x, 0, cell * 40})));
  auto expectNamedOffMap = [&](const std::string& said) {
    for (TKorMeshInsert* o : offMap) EXPECT_NE(said.find("\"" + std::string(o->GetName().str()) + "\""), std::string::npos) << said;
    EXPECT_NE(said.find("no ground under"), std::string::npos) << said;
  };
  {
    SCOPED_TRACE("centres off the map");
    a->Selected = far->Selected = false;
    for (TKorMeshInsert* o : offMap) o->Selected = true;
    const std::vector<int32_t> before = Heights();
    const int steps = UndoCount();
    const size_t messages = Dialogs.Messages.size();
    level();
    EXPECT_EQ(Heights(), before) << "no trench along the edge";
    EXPECT_EQ(UndoCount(), steps);
    ASSERT_EQ(Dialogs.Messages.size(), messages + 1);
    expectNamedOffMap(LastMessage());
    a->Selected = far->Selected = true;
  }
  {
    SCOPED_TRACE("the window about Far; A outside it, Edge across its edge");
    TKorMeshInsert* edge = Place("Edge", Placement({cell * 215, 0, cell * 40}));
    edge->Selected = true;
    for (TKorMeshInsert* o : offMap) o->Selected = true;
    {
      TTerrainArea footprint;
      int32_t cx = 0, cz = 0, height = 0;
      Terrain().GetInsertMapArea(edge, footprint, cx, cz, height);
      const int32_t diameter =
          int32_t(std::fmax(footprint.MaxX - footprint.MinX, footprint.MaxZ - footprint.MinZ) + 2);
      ASSERT_GT(TBrushBitmap(diameter).GetRect(cx, cz).Right, 216)
          << "Edge's disc reaches past the window's last column";
    }
    auto* size = Form->findChild<QComboBox*>("WindowSize");
    size->setCurrentIndex(0);  // 32 x 32
    emit size->activated(0);
    if (!Form->IsWindowed()) Form->findChild<QToolButton*>("WindowMode")->click();
    auto move = std::make_unique<TChangeWindowUndo>(Form.get(), Form->GetEditWindowRect(), true,
                                                    TAreaRect(184, 24, 216, 56), true);
    move->Redo();
    Form->PushUndo(move.release());
    ASSERT_TRUE(Form->IsWindowed());
    ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 32);
    TTerrainArea area;
    int32_t cx = 0, cz = 0, height = 0;
    Terrain().GetInsertMapArea(far, area, cx, cz, height);
    ASSERT_EQ(cx, 16) << "Far stands in the window's middle";
    const TBoundingBox box = far->GetWorldBoundingBox();
    const float ground = Terrain().GetInsertGroundHeight(box.Centre());
    EXPECT_EQ(height, int32_t(ground / Form->GetHeightMap()->HeightScale)) << "the main ground under Far";
    const std::vector<int32_t> before = Heights();
    const int steps = UndoCount();
    const size_t messages = Dialogs.Messages.size();
    level();
    EXPECT_EQ(UndoCount(), steps + 1) << "Far levelled, one step";
    const std::vector<int32_t> levelled = Heights();
    EXPECT_NE(levelled, before);
    EXPECT_EQ(Form->GetHeightMap()->GetValue(cx, cz), height);
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Heights(), before);
    Form->Action("RedoAction")->trigger();
    EXPECT_EQ(Heights(), levelled);
    // The inserts off the map are named apart: moving the window over them would not help.
    ASSERT_EQ(Dialogs.Messages.size(), messages + 2);
    expectNamedOffMap(Dialogs.Messages[messages].Text);
    for (const char* named : {"\"A\"", "\"Edge\""})
      EXPECT_NE(LastMessage().find(named), std::string::npos) << LastMessage();
    for (const char* notNamed : {"\"Far\"", "\"PastEdge\"", "\"BeforeEdge\"", "\"Away\""})
      EXPECT_EQ(LastMessage().find(notNamed), std::string::npos) << LastMessage();
    EXPECT_NE(LastMessage().find("not lie wholly inside the edit window"), std::string::npos) << LastMessage();
  }
}

// --- Bars and one-shot commands ---

TEST_F(MeshTools, APlaneButtonHidesDeltaAndTheSettingsComeBack) {
  Place("A", Placement({480, 0, 500}));
  Form->Action("MeshShiftAction")->trigger();
  auto* yz = Form->findChild<QAbstractButton*>("TwoYZ");
  auto* twoAxes = Form->findChild<QAbstractButton*>("TwoAxes");
  ASSERT_TRUE(yz && twoAxes);
  // A first run: mode X, plane XY, World, unlocked, delta 0.
  EXPECT_TRUE(Form->findChild<QAbstractButton*>("SingleX")->isChecked());
  EXPECT_EQ(twoAxes->text(), "XY");
  EXPECT_TRUE(Form->findChild<QWidget*>("ApplyDelta")->isVisibleTo(Form.get()));
  yz->click();
  EXPECT_EQ(Tool()->GetAxisMode(), amPlane);
  EXPECT_EQ(Tool()->GetAxisPlane(), apYZ);
  EXPECT_EQ(twoAxes->text(), "YZ");
  EXPECT_TRUE(twoAxes->isChecked());
  EXPECT_FALSE(Form->findChild<QWidget*>("Delta")->isVisibleTo(Form.get()));
  EXPECT_FALSE(Form->findChild<QWidget*>("ApplyDelta")->isVisibleTo(Form.get()));
  Form->findChild<QComboBox*>("CoordSystem")->setCurrentIndex(2);
  // The scale tool's own bar; back on the move tool the settings return.
  Form->Action("MeshScaleAction")->trigger();
  EXPECT_EQ(Tool()->GetDelta(), 2.0f);
  Form->Action("MeshShiftAction")->trigger();
  EXPECT_EQ(Tool()->GetAxisMode(), amPlane);
  EXPECT_EQ(Tool()->GetAxisPlane(), apYZ);
  EXPECT_EQ(Tool()->GetCoordSystem(), csParent);
  EXPECT_EQ(Form->findChild<QAbstractButton*>("TwoAxes")->text(), "YZ");
}

TEST_F(MeshTools, CopyNamesAndSnapEdgeCases) {
  TTerrainHeightMap& map = *Form->GetHeightMap();
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = 0; x < map.GetWidth(); ++x) map.SetValue(x, y, 300);
  Form->CommitHeightMap();
  const float ground = Terrain().GetHeightMapHeight(TVector3d(500, 0, 500));
  TKorInsert* camp = Group("N", Placement({500, ground + 0.005f, 500}));
  TKorMeshInsert* tent = Place("N_1", Placement({10, 0, 0}), camp);
  camp->Selected = tent->Selected = true;
  Form->Action("MeshShiftAction")->trigger();
  const int insertsBefore = Terrain().GetInsertCount();
  Form->Action("MeshCopySelectedAction")->trigger();
  // The group with its child, once: "N" becomes "N_2" (N_1 is taken), the copy selected.
  EXPECT_EQ(Terrain().GetInsertCount(), insertsBefore + 2);
  // The copies are the selection: the group's, and its selected child's.
  EXPECT_EQ(Selected(), (std::vector<std::string>{"N_1_1", "N_2"}));
  EXPECT_EQ(Tool()->GetSelection().Count(), 2);
  EXPECT_EQ(UndoCount(), 1);
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Selected(), (std::vector<std::string>{"N", "N_1"}));

  // Snap: within a hundredth nothing moves; a mesh insert lifted by 3 comes down with its child
  // kept where it was.
  tent->SetLocalMatrix(Placement({10, ground + 0.005f - camp->GetWorldPosition().y, 0}));
  camp->Selected = false;
  Form->Action("MeshShiftAction")->trigger();
  const std::vector<uint8_t> still = Stream();
  Form->Action("MeshSnapTerrainAction")->trigger();
  EXPECT_EQ(tent->GetWorldPosition().y, ground + 0.005f);
  TKorMeshInsert* post = Place("Post", Placement({540, ground + 3, 520}));
  TKorMeshInsert* flag = Place("Flag", Placement({0, 25, 0}), post);
  const TMatrix flagWorld = flag->GetWorldTransform().GetMatrix();
  post->Selected = true;
  tent->Selected = false;
  Form->Action("MeshShiftAction")->trigger();
  const int steps = UndoCount();
  const std::vector<uint8_t> lifted = Stream();
  Form->Action("MeshSnapTerrainAction")->trigger();
  EXPECT_NEAR(post->GetWorldPosition().y, ground, 1e-3f);
  for (int e = 0; e < 16; ++e) EXPECT_NEAR(flag->GetWorldTransform().GetMatrix().m[e], flagWorld.m[e], 1e-3f);
  EXPECT_EQ(UndoCount(), steps + 1);
  EXPECT_EQ(Form->CurrentToolId(), 16) << "a one-shot command keeps the tool";
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Stream(), lifted);
  (void)still;
}

// Every command and tool step on a seeded layout, each undone and redone to the exact bytes.
TEST_F(MeshTools, EveryStepUndoesAndRedoesExactly) {
  Form->GetUndoList().SetLimit(100);
  TTerrainHeightMap& map = *Form->GetHeightMap();
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = 0; x < map.GetWidth(); ++x) map.SetValue(x, y, int16_t(200 + (x * 13 + y * 7) % 90));
  Form->CommitHeightMap();
  std::mt19937 random(20261212);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  std::vector<TKorMeshInsert*> placed;
  for (int i = 0; i < 8; ++i)
    placed.push_back(Place(("P" + std::to_string(i)).c_str(), Placement({uniform(300, 700), uniform(0, 40), uniform(300, 700)}, uniform(-3, 3))));
  TKorInsert* group = Group("G", Placement({520, 10, 480}, 0.5f));
  Place("G1", Placement({12, 0, 4}, 0.2f), group);

  struct TState {
    std::vector<uint8_t> Stream;
    std::vector<std::string> Selected;
    std::vector<int32_t> Heights;
    bool operator==(const TState& o) const { return Stream == o.Stream && Selected == o.Selected && Heights == o.Heights; }
  };
  auto state = [&] { return TState{Stream(), Selected(), Heights()}; };
  // The states around each step. The user's selection between steps is no step of its own, so
  // each undo and redo starts from the selection the step met or left.
  std::vector<TState> before, after;
  std::vector<std::string> names;
  auto selectNamed = [&](const std::vector<std::string>& chosen) {
    const std::set<std::string> set(chosen.begin(), chosen.end());
    for (int32_t i = 0; i < Terrain().GetInsertCount(); ++i)
      if (auto* k = dynamic_cast<TKorInsert*>(Terrain().GetInsert(i))) k->Selected = set.count(k->GetName().c_str()) > 0;
    if (Form->CurrentTool()) Form->CurrentTool()->DocumentChanged();
  };
  auto select = [&](std::initializer_list<TInsert*> inserts) {
    std::vector<std::string> chosen;
    for (TInsert* insert : inserts) chosen.push_back(insert->GetName().c_str());
    selectNamed(chosen);
  };
  auto step = [&](const std::string& name, const std::function<void()>& act) {
    const int count = UndoCount();
    before.push_back(state());
    act();
    ASSERT_EQ(UndoCount(), count + 1) << name;
    names.push_back(name);
    after.push_back(state());
    ASSERT_FALSE(after.back() == before.back()) << name << " changed nothing";
  };

  Form->Action("MeshShiftAction")->trigger();
  step("add", [&] {
    auto* extra = new TKorMeshInsert(Form->GetWorld(), Box);
    extra->SetName(TSimpleString("Added"));
    extra->SetLocalMatrix(Placement({450, 5, 450}));
    auto* op = new TKorInsertAddUndoOp(Form.get(), extra, true);
    op->Redo();
    Form->PushUndo(op);
  });
  step("grouping", [&] {
    auto* comp = new TKorMeshCompUndo(Form.get());
    for (TInsert* insert : {static_cast<TInsert*>(placed[0]), static_cast<TInsert*>(placed[1])}) {
      auto* op = new TKorInsertChangeParentUndoOp(Form.get(), insert, group, false);
      op->Redo();
      comp->Add(op);
    }
    Form->PushUndo(comp);
  });
  select({placed[2], placed[3]});
  step("move apply", [&] {
    Tool()->SetDelta(uniform(5, 30));
    Form->findChild<QPushButton*>("ApplyDelta")->click();
  });
  select({group, placed[0]});
  Form->findChild<QAbstractButton*>("LockChildren")->setChecked(true);
  step("move locked", [&] {
    Tool()->SetDelta(uniform(-20, -5));
    Form->findChild<QPushButton*>("ApplyDelta")->click();
  });
  Form->Action("MeshRotateAction")->trigger();
  step("rotate apply", [&] {
    Tool()->SetDelta(uniform(10, 80));
    Form->findChild<QPushButton*>("ApplyDelta")->click();
  });
  Form->Action("MeshScaleAction")->trigger();
  step("scale apply", [&] {
    Tool()->SetDelta(uniform(1.2f, 1.8f));
    Form->findChild<QPushButton*>("ApplyDelta")->click();
  });
  select({placed[4]});
  step("drag", [&] {
    LookAt(placed[4]->GetBoundingSphere().Centre, 1.0f);
    const QPoint at = Pixel(Top(placed[4]));
    Press(at);
    MoveTo(at + QPoint(int(uniform(10, 40)), int(uniform(-20, 20))));
    Release(at + QPoint(25, 5));
  });
  select({placed[5], placed[6], group});
  step("snap", [&] { Form->Action("MeshSnapTerrainAction")->trigger(); });
  step("copy", [&] { Form->Action("MeshCopySelectedAction")->trigger(); });
  step("delete", [&] { Form->Action("MeshDeleteSelectedAction")->trigger(); });
  select({placed[5], placed[7]});
  Form->Action("MeshLevelUnderAction")->trigger();
  step("level beneath", [&] { Form->findChild<QPushButton*>("LevelButton")->click(); });
  step("properties", [&] {
    TTerrainMeshSelectionTool command(Form.get(), 0);
    TSelectedInsertsProperties record;
    command.GatherProperties(record);
    record.NameChange = true;
    record.Name = TSimpleString("Renamed");
    record.RotYChange = true;
    record.Rotation.y = uniform(0, 3);
    command.ApplyProperties(record);
  });
  step("remove", [&] { Form->RemoveInsert(placed[3]); });
  step("clear objects", [&] {
    emit QAbstractEventDispatcher::instance()->aboutToBlock();
    Form->Action("ClearObjectsAction")->trigger();
  });

  auto expectState = [&](const TState& want, const std::string& what) {
    const TState now = state();
    EXPECT_TRUE(now.Stream == want.Stream) << what;
    EXPECT_EQ(now.Selected, want.Selected) << what;
    EXPECT_TRUE(now.Heights == want.Heights) << what;
  };
  for (int round = 0; round < 2; ++round) {
    for (size_t i = names.size(); i-- > 0;) {
      selectNamed(after[i].Selected);
      Form->Action("UndoAction")->trigger();
      expectState(before[i], "undo of " + names[i] + " round " + std::to_string(round));
    }
    for (size_t i = 0; i < names.size(); ++i) {
      selectNamed(before[i].Selected);
      Form->Action("RedoAction")->trigger();
      expectState(after[i], "redo of " + names[i] + " round " + std::to_string(round));
    }
  }
  // Back to the middle, so that the window closes with steps both done and undone: the history
  // frees what it holds once each (the sanitizer build checks it).
  for (int i = 0; i < 6; ++i) Form->Action("UndoAction")->trigger();
}

}  // namespace

namespace {

std::string FormKey(const std::string& form) { return "Software\\Amberlode Works\\Korvalen3d\\Forms\\" + form; }

TEST_F(MeshTools, StoredBarValuesAreHeldToTheirRangesAndFactorsAboveZero) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(FormKey("ToolMeshShiftForm"), true));
    reg.WriteInteger("AxisArm", 9);
    reg.WriteInteger("AxisPlane", -4);
    reg.WriteInteger("CoordSystem", 7);
    reg.WriteFloat("Delta", 12.5);
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(FormKey("ToolMeshScaleForm"), true));
    reg.WriteFloat("Delta", -3);
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(FormKey("ToolMeshLevelForm"), true));
    reg.WriteInteger("ExtraArea", 5000);
  }
  Form->Action("MeshShiftAction")->trigger();
  EXPECT_EQ(Tool()->GetAxisMode(), amPlane);
  EXPECT_EQ(Tool()->GetAxisPlane(), apXY);
  EXPECT_EQ(Tool()->GetCoordSystem(), csParent);
  EXPECT_EQ(Tool()->GetDelta(), 12.5f);
  Form->Action("MeshScaleAction")->trigger();
  EXPECT_GT(Tool()->GetDelta(), 0.0f);
  Form->Action("MeshLevelUnderAction")->trigger();
  EXPECT_EQ(dynamic_cast<TTerrainMeshLevelUnderTool*>(Tool())->GetExtraArea(), 100);
  // Typed in grid units, the margin is whole cells toward zero: -2.7 is -2, and so it is stored.
  auto* extra = Form->findChild<TConvertEdit*>("ExtraArea");
  ASSERT_NE(extra, nullptr);
  extra->SetValue(-2.7);
  EXPECT_EQ(dynamic_cast<TTerrainMeshLevelUnderTool*>(Tool())->GetExtraArea(), -2);

  // A factor at or below 0 scales nothing, by Apply or directly.
  TKorMeshInsert* a = Place("A", Placement({480, 0, 500}));
  a->Selected = true;
  Form->Action("MeshScaleAction")->trigger();
  const std::vector<uint8_t> before = Stream();
  Tool()->ScaleSelection(0);
  Tool()->ScaleSelection(-2);
  EXPECT_EQ(Stream(), before);
  // The tool switch stores what the tools held.
  Form->Action("MeshShiftAction")->trigger();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(FormKey("ToolMeshScaleForm"), false));
  double stored = 0;
  ASSERT_TRUE(reg.ReadFloat("Delta", stored));
  EXPECT_GT(stored, 0);
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey(FormKey("ToolMeshLevelForm"), false));
  int32_t cells = 0;
  ASSERT_TRUE(reg.ReadInteger("ExtraArea", cells));
  EXPECT_EQ(cells, -2);
}

// Without a window: the common values of a selection.
TEST(SelectedInsertsProperties, GatheringKeepsWhatAllShareWithinTheTolerances) {
  TKorvalenWorld world;
  auto* box = new TKorMarker(&world);
  box->SetShape(MarkerCube, 2);
  auto make = [&](float x, float scale) {
    auto* insert = new TKorMeshInsert(&world, box);
    insert->SetName(TSimpleString("Same"));
    insert->SetLocalMatrix(Placement({x, 0, 4}, 0, scale));
    return insert;
  };
  struct TCase {
    const char* Name;
    std::vector<std::pair<float, float>> Inserts;  // x, scale
    bool PosX, Scale;
  };
  for (const TCase& c : {TCase{"x within a hundredth", {{10, 1}, {10.005f, 1}, {10.009f, 1}}, true, true},
                         TCase{"x a hundredth off", {{10, 1}, {10.01f, 1}}, false, true},
                         TCase{"scale off by 0.00001", {{10, 1}, {10, 1.00001f}}, true, false}}) {
    std::vector<std::unique_ptr<TKorMeshInsert>> owned;
    std::vector<TKorInsert*> inserts;
    for (auto [x, s] : c.Inserts) {
      owned.emplace_back(make(x, s));
      inserts.push_back(owned.back().get());
    }
    TSelectedInsertsProperties record;
    record.Gather(inserts.data(), int32_t(inserts.size()));
    EXPECT_EQ(record.PosXChange, c.PosX) << c.Name;
    EXPECT_EQ(record.ScaleChanged, c.Scale) << c.Name;
    EXPECT_TRUE(record.NameChange && record.MeshChange && record.PosZChange) << c.Name;
  }
  // A child whose values are all kept stays where it is: the world values are carried into its
  // parent's frame.
  std::unique_ptr<TKorInsert> parent(new TKorInsert(&world));
  parent->SetLocalMatrix(Placement({100, 5, 50}, 0.7f, 2));
  std::unique_ptr<TKorMeshInsert> child(make(3, 1));
  child->SetParent(parent.get());
  TSelectedInsertsProperties none;
  const TMatrix local = none.BuildMatrix(child.get());
  ExpectNearMatrix(local, child->GetLocalTransform().GetMatrix(), 1e-4f, "kept child");
  child->SetParent(nullptr);
}

}  // namespace

namespace {

TEST_F(MeshTools, ADocumentChangeDuringADragStartsItAgainFromTheRestoredPlacements) {
  TKorMeshInsert* a = Place("A", Placement({480, 0, 500}, 0.3f));
  TKorMeshInsert* c = Place("C", Placement({0, 0, 20}), a);
  LookAt(TVector3d(500, 0, 500), 1.0f);
  Form->Action("MeshShiftAction")->trigger();
  Form->findChild<QAbstractButton*>("LockChildren")->setChecked(true);
  const std::vector<uint8_t> before = Stream();
  const TMatrix cWorld = c->GetWorldTransform().GetMatrix();
  const QPoint at = Pixel(Top(a));
  Press(at);
  MoveTo(at + QPoint(25, 10));
  ASSERT_EQ(Tool()->GetLockedChildren().Count(), 1);
  // The project tree selects the child meanwhile: the drag starts again from where it began, and
  // C, now selected, is no longer held in place.
  c->Selected = true;
  Tool()->DocumentChanged();
  EXPECT_TRUE(Tool()->IsDragging());
  EXPECT_EQ(Stream(), before);
  EXPECT_EQ(Tool()->GetLockedChildren().Count(), 0);
  MoveTo(at + QPoint(40, 15));
  Release(at + QPoint(40, 15));
  EXPECT_EQ(UndoCount(), 1);
  EXPECT_NE(c->GetWorldTransform().GetMatrix().m[12], cWorld.m[12]) << "the selected child moved";
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Stream(), before);
}

}  // namespace

namespace {

TEST_F(MeshTools, AChildOfASelectedParentMovesOnceWhateverLockChildrenSays) {
  TKorMeshInsert* p = Place("P", Placement({480, 0, 500}, 0.5f));
  TKorMeshInsert* c = Place("C", Placement({0, 0, 20}, 0.2f), p);
  p->Selected = c->Selected = true;
  for (bool lock : {false, true}) {
    Form->Action("MeshShiftAction")->trigger();
    Form->findChild<QAbstractButton*>("LockChildren")->setChecked(lock);
    Form->findChild<QAbstractButton*>("SingleX")->click();
    Tool()->SetDelta(10);
    const TVector3d pBefore = p->GetWorldPosition(), cBefore = c->GetWorldPosition();
    Form->findChild<QPushButton*>("ApplyDelta")->click();
    EXPECT_NEAR(p->GetWorldPosition().x - pBefore.x, 10, 1e-3f) << lock;
    EXPECT_NEAR(c->GetWorldPosition().x - cBefore.x, 10, 1e-3f) << lock;
    EXPECT_NEAR(c->GetWorldPosition().z - cBefore.z, 0, 1e-3f) << lock;
  }
  EXPECT_EQ(UndoCount(), 2);
}

}  // namespace

namespace {

// In windowed editing the terrain is shown scaled: the handle and the picks live in the scaled
// scene, and a drag moves the inserts by the world amount that stands for it.
TEST_F(MeshTools, WindowedEditingDragsByTheWorldAmountOfTheScaledScene) {
  auto big = std::make_unique<TTerrainHeightMap>(512, 512);
  big->SetExtents(4000, 4000, Form->GetHeightMap()->HeightScale);
  auto replace = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(big));
  replace->Redo();
  Form->PushUndo(replace.release());
  Form->GetUndoList().Clear();
  auto* size = Form->findChild<QComboBox*>("WindowSize");
  size->setCurrentIndex(2);  // 128 x 128
  emit size->activated(2);
  Form->findChild<QToolButton*>("WindowMode")->click();
  ASSERT_TRUE(Form->IsWindowed());
  ASSERT_TRUE(Terrain().DisplayTransformed);
  const float scale = Terrain().DisplayScale;
  ASSERT_GT(scale, 1.0f);

  TKorMeshInsert* a = Place("A", Placement({400, 0, 400}));
  const TVector3d top = Form->TerrainToSceneCoords(Top(a));
  LookAt(top, 1.0f);
  Form->Action("MeshShiftAction")->trigger();
  const QPoint at = Pixel(top);
  const int steps = UndoCount();
  Press(at);
  ASSERT_TRUE(Tool()->IsDragging());
  EXPECT_EQ(Selected(), std::vector<std::string>{"A"});
  TCoordSysAxis replica(Form->GetWorld());
  replica.Assign(*Tool()->GetHandle());
  TRay ray = RayAt(at);
  float distance = 0;
  ASSERT_EQ(Terrain().PickInsert(ray, distance), a);
  replica.SetPosition(ray.Origin + ray.Direction * distance);
  replica.ChooseDragPlane(ray);
  replica.StartDrag(ray);
  const TVector3d start = a->GetWorldPosition();
  const QPoint to = at + QPoint(40, 0);
  const TVector3d sceneMove = replica.GetMoveDelta(RayAt(to));
  ASSERT_GT(std::fabs(sceneMove.x), 1.0f);
  MoveTo(to);
  Release(to);
  const TVector3d moved = a->GetWorldPosition() - start;
  EXPECT_NEAR(moved.x, sceneMove.x / scale, 1e-3f);
  EXPECT_NEAR(moved.y, sceneMove.y / scale, 1e-3f);
  EXPECT_NEAR(moved.z, sceneMove.z / scale, 1e-3f);
  EXPECT_EQ(UndoCount(), steps + 1);
}

}  // namespace

namespace {

// A loaded insert keeps the inverse its file gave it, which need not be the one this program
// would compute: Escape and every undo give it back bit for bit.
TEST_F(MeshTools, AnInverseFromAFileComesBackBitForBit) {
  TKorMeshInsert* a = Place("A", Placement({480, 0, 500}, 0.3f));
  TMatrix inverse = a->GetLocalTransform().GetInverseMatrix();
  uint32_t bits = 0;
  std::memcpy(&bits, &inverse.m[0], 4);
  bits ^= 1;
  std::memcpy(&inverse.m[0], &bits, 4);
  a->RestoreLocal(TTransform(a->GetLocalTransform().GetMatrix(), inverse), a->GetPosition());
  a->Selected = true;
  LookAt(TVector3d(500, 0, 500), 1.0f);
  const std::vector<uint8_t> before = Stream();
  Form->Action("MeshShiftAction")->trigger();
  const QPoint at = Pixel(Top(a));
  Press(at);
  MoveTo(at + QPoint(30, 0));
  QTest::keyClick(Form.get(), Qt::Key_Escape);
  Release(at + QPoint(30, 0));
  EXPECT_EQ(Stream(), before) << "escape";
  Press(at);
  MoveTo(at + QPoint(30, 0));
  Release(at + QPoint(30, 0));
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Stream(), before) << "drag";
  Tool()->SetDelta(5);
  Form->findChild<QPushButton*>("ApplyDelta")->click();
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Stream(), before) << "apply";
  TTerrainMeshSelectionTool command(Form.get(), 0);
  TSelectedInsertsProperties record;
  command.GatherProperties(record);
  record.Name = TSimpleString("B");
  command.ApplyProperties(record);
  ASSERT_EQ(UndoCount(), 1);
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Stream(), before) << "properties";
}

}  // namespace

namespace {

// Loading a project replaces every insert: the current mesh tool forgets the ones it had selected
// (which are gone) and works on the loaded ones.
TEST_F(MeshTools, LoadingAProjectRenewsTheToolsSelection) {
  TKorMeshInsert* a = Place("A", Placement({480, 0, 500}));
  LookAt(TVector3d(500, 0, 500), 1.0f);
  Form->Action("MeshShiftAction")->trigger();
  const std::string file = Dir.File("scene.kpj");
  ASSERT_TRUE(Form->SaveProject(file));
  Click(Pixel(Top(a)));
  ASSERT_EQ(Tool()->GetSelection().Count(), 1);
  ASSERT_TRUE(Form->LoadProject(file));
  EXPECT_EQ(Tool()->GetSelection().Count(), 0);
  EXPECT_EQ(Form->Renderer()->AxisHandle, nullptr);
  // The loaded insert is picked and dragged as any other.
  TInsert* loaded = Terrain().FindInsert(TSimpleString("A"), nullptr);
  ASSERT_NE(loaded, nullptr);
  Render();
  Click(Pixel(Top(loaded)));
  EXPECT_EQ(Selected(), std::vector<std::string>{"A"});
  Click(Pixel(TVector3d(500, 0, 560)));
  EXPECT_TRUE(Selected().empty());
}

}  // namespace
