// Random editing on the real main window, then undo of all and redo of all: whatever a sequence of
// strokes of every tool, lines, roads, selections, object additions, removals and imports, layer
// commands, property windows (renames, sizes, placements), markers dropped from the tree, and the
// mesh tools' strokes and commands on selected inserts did, undo gives the saved project back byte for byte and redo gives the edited one back;
// object and insert names stay unique throughout, and a project saved after the undo reopens with
// every insert on the object it had. A failing run names its seed; each seed is a test of its own (--gtest_filter='*/seed<n>').
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "DocumentState.h"
#include "EditorFixture.h"
#include "TestScenes.h"
#include "components/NumberEdit.h"
#include "foundation/Streams.h"
#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "engine/WorldRenderer.h"
#include "engine/views/WorldCanvasComponent.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorMeshInsertInfo.h"
#include "objects/KorvalenWorld.h"
#include "objects/ui/AddInsertForm.h"
#include "objects/ui/InsertPropertiesForm.h"
#include "objects/ui/PropertiesForms.h"
#include "project/HeightMapEditorSettings.h"
#include "tools/HeightMapViewer.h"
#include "tools/LineTools.h"
#include "tools/TerrainTool.h"

namespace {

using test_scenes::At;

class TRandom {
public:
  explicit TRandom(uint32_t seed) : FGen(seed) {}
  int In(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(FGen); }
  float F(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(FGen); }
  bool Chance(int percent) { return In(0, 99) < percent; }

private:
  std::mt19937 FGen;
};

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class UndoProperty : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Show();
    Form->GetProjectSettings().FillInbetweenPixels = false;
  }

  THeightMapViewer& View() { return *Form->HeightMapView(); }
  TKorvalenWorld& World() { return *Form->GetWorld(); }
  TKorTerrain& Terrain() { return *Form->GetTerrain(); }
  int32_t MapWidth() { return Form->GetHeightMap()->GetWidth(); }
  int32_t MapHeight() { return Form->GetHeightMap()->GetHeight(); }

  void NewMap(int32_t width, int32_t height) {
    AnswerNewWithCustomSize(width, height, true);
    Form->NewProject(true);
    ASSERT_EQ(MapWidth(), width);
    ASSERT_EQ(MapHeight(), height);
    PaintHeights(3);
  }

  // Pixels of the 2D view for cell positions, a little beyond the map now and then.
  QPoint Pixel(float x, float y) { return View().BitmapToScreen(TVector2d(x, y)); }
  QPoint RandomPixel(TRandom& r) {
    return Pixel(r.F(-4.0f, float(MapWidth()) + 4.0f), r.F(-4.0f, float(MapHeight()) + 4.0f));
  }
  void Move(QPoint p) {
    QMouseEvent e(QEvent::MouseMove, p, View().mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&View(), &e);
  }
  void Drag(const std::vector<QPoint>& points) {
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, points.front());
    for (size_t i = 1; i < points.size(); ++i) Move(points[i]);
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, points.back());
  }
  std::vector<QPoint> RandomPath(TRandom& r, int minPoints, int maxPoints) {
    std::vector<QPoint> points;
    const int n = r.In(minPoints, maxPoints);
    for (int i = 0; i < n; ++i) points.push_back(RandomPixel(r));
    return points;
  }

  // What the editor holds, to say which part of two saved projects differs.
  struct TSnapshot {
    TDocumentState Document;
    std::vector<uint8_t> Objects;
    std::vector<std::string> Inserts;
  };
  TSnapshot Snapshot() {
    TSimpleByteArray buffer;
    {
      TOMemStream out(buffer);
      World().SaveObjects(out);
    }
    std::vector<std::string> inserts;
    for (int32_t i = 0; i < Terrain().GetInsertCount(); ++i) {
      TInsert* insert = Terrain().GetInsert(i);
      const TVector3d p = insert->GetWorldPosition();
      std::ostringstream line;
      line.precision(9);
      line << insert->GetName().c_str() << " at " << p.x << " " << p.y << " " << p.z;
      if (auto* k = dynamic_cast<TKorInsert*>(insert)) line << " offset " << k->TerrainOffset << (k->FixToTerrain ? " fixed" : "");
      inserts.push_back(line.str());
    }
    return {DocumentState(*Form), std::vector<uint8_t>(buffer.Data, buffer.Data + buffer.Size), inserts};
  }
  static std::string Differences(const TSnapshot& a, const TSnapshot& b, bool emptyWhenSame = false) {
    std::string d = Diff(a.Document, b.Document);
    if (a.Objects != b.Objects) {
      d += " objects";
      for (size_t i = 0; i < a.Inserts.size() && i < b.Inserts.size(); ++i)
        if (a.Inserts[i] != b.Inserts[i]) d += " [" + a.Inserts[i] + " | " + b.Inserts[i] + "]";
    }
    if (emptyWhenSame || !d.empty()) return d;
    return "nothing the editor holds in view";
  }

  std::string Saved(const std::string& name) {
    const std::string path = Dir.File(name);
    EXPECT_TRUE(Form->SaveProject(path)) << LastMessage();
    if (const char* keep = std::getenv("LW_UNDO_KEEP"))
      std::filesystem::copy_file(path, std::filesystem::path(keep) / name, std::filesystem::copy_options::overwrite_existing);
    return path;
  }

  // Every object name and every insert name once only, and every insert on an object of the world.
  std::string NamesFault() {
    std::set<std::string> objects;
    for (int32_t i = 0; i < World().GetObjectCount(); ++i) {
      const std::string name = World().GetObject(i)->GetName().c_str();
      if (!objects.insert(name).second) return "two objects are named " + name;
    }
    std::set<std::string> inserts;
    for (int32_t i = 0; i < Terrain().GetInsertCount(); ++i) {
      TInsert* insert = Terrain().GetInsert(i);
      const std::string name = insert->GetName().c_str();
      if (!inserts.insert(name).second) return "two inserts are named " + name;
      if (TWorldObject* object = insert->GetObject()) {
        bool found = false;
        for (int32_t k = 0; k < World().GetObjectCount() && !found; ++k) found = World().GetObject(k) == object;
        if (!found) return "insert " + name + " places an object the world does not hold";
      }
    }
    return {};
  }
  // Every fixed insert stands its offset above the main layer's ground, whichever layer is edited.
  std::string UnfittedFault() {
    for (int32_t i = 0; i < Terrain().GetInsertCount(); ++i) {
      auto* insert = dynamic_cast<TKorInsert*>(Terrain().GetInsert(i));
      if (!insert || !insert->FixToTerrain || insert->GetParent() || !insert->GetObject()) continue;
      const float ground = Terrain().GetInsertGroundHeight(insert->GetWorldBoundingBox().Centre());
      const float y = insert->GetWorldPosition().y;
      if (std::fabs(ground - y - insert->TerrainOffset) > 0.01f)
        return std::string("insert ") + insert->GetName().c_str() + " stands " + std::to_string(ground - y) +
               " below the ground, its offset " + std::to_string(insert->TerrainOffset);
    }
    return {};
  }
  // Insert name -> the name of the object it places, with the object's size for markers.
  std::map<std::string, std::string> Placements() {
    std::map<std::string, std::string> out;
    for (int32_t i = 0; i < Terrain().GetInsertCount(); ++i) {
      TInsert* insert = Terrain().GetInsert(i);
      std::string what;
      if (TWorldObject* object = insert->GetObject()) {
        what = object->GetName().c_str();
        if (auto* marker = dynamic_cast<TKorMarker*>(object)) what += " size " + std::to_string(marker->GetSize());
      }
      out[insert->GetName().c_str()] = what;
    }
    return out;
  }

  TKorMarker* NewMarker(const char* name, float size) {
    auto* marker = new TKorMarker(nullptr);
    marker->SetName(TSimpleString(name));
    marker->SetShape(MarkerCube, size);
    return marker;
  }
  TWorldObject* RandomMesh(TRandom& r) {
    if (World().GetMeshCount() == 0) return nullptr;
    return World().GetMesh(r.In(0, World().GetMeshCount() - 1));
  }
  void AddInsertOf(TWorldObject* object, TRandom& r) {
    TKorMeshInsertInfo info;
    info.MeshObject = object;
    const float w = Form->GetHeightMap()->DrawnWidth(), d = Form->GetHeightMap()->DrawnDepth();
    info.Matrix = At(r.F(0, w), 0, r.F(0, d));
    info.Name = TSimpleString("Insert of ") + object->GetName();
    info.FixToTerrain = r.Chance(70);
    Form->AddMeshInsert(info, r.Chance(50));
  }

  // The window the next call opens, filled in by `fill` and confirmed with its Ok as a person
  // would. An Ok the window refuses leaves it open: the answer is then a cancel.
  template <class TForm>
  void AnswerNextWindow(std::function<void(TForm&)> fill) {
    Dialogs.ModalAnswers.push_back([fill](QObject& window) {
      auto* form = dynamic_cast<TForm*>(&window);
      if (!form) return TModalResult::Cancel;
      fill(*form);
      form->OkButton->click();
      return form->result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    });
  }
  TInsert* RandomInsert(TRandom& r) {
    const int32_t n = Terrain().GetInsertCount();
    return n > 0 ? Terrain().GetInsert(r.In(0, n - 1)) : nullptr;
  }
  // A drag of the mesh tool's button on the 3D view, with the camera straight above the press.
  void MeshStroke(TRandom& r, const TVector3d& from) {
    TCamera& camera = *World().GetCamera();
    const TVector3d position = camera.GetPosition(), rotation = camera.GetRotation();
    camera.SetRotation(TVector3d(0, 1.5707963f, 0));
    camera.SetPosition(from);
    camera.SetPosition(from + camera.GetViewDirection() * 300.0f);
    Form->Repaint3DView();
    TWorldCanvasComponent* canvas = Form->Canvas3d();
    canvas->grabFramebuffer();
    TVector3d v, q;
    camera.GetViewMatrix().GetMatrix().TransformPoint(from, v);
    camera.GetProjectionMatrix().TransformPoint(v, q);
    const TVector2d px = Form->Renderer()->MapToPixel(q.x, q.y);
    QPoint p(int(std::lround(px.x)), int(std::lround(px.y)));
    auto move = [&](QPoint to, Qt::MouseButtons held) {
      QMouseEvent e(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, held, Qt::NoModifier);
      QApplication::sendEvent(canvas, &e);
    };
    move(p, Qt::NoButton);
    QTest::mousePress(canvas, Qt::RightButton, Qt::NoModifier, p);
    for (int i = r.In(1, 3); i > 0; --i) {
      p += QPoint(r.In(-40, 40), r.In(-40, 40));
      move(p, Qt::RightButton);
    }
    QTest::mouseRelease(canvas, Qt::RightButton, Qt::NoModifier, p);
    // Where the camera stood is no part of the edit.
    camera.SetRotation(rotation);
    camera.SetPosition(position);
  }

  // A starting world, and an object file holding it for the imports.
  void BuildObjects(TRandom& r) {
    Form->AddMarker(NewMarker("Marker", 20));
    Form->AddMarker(NewMarker("M9", 8));
    Form->AddMarker(NewMarker("M9_1", 12));
    for (int i = 0; i < 3; ++i) AddInsertOf(RandomMesh(r), r);
    ASSERT_TRUE(Form->SaveObjectFile(Dir.File("objects.kof")));
  }

  // One random editing step; true when it was an import (no undo step).
  bool Step(TRandom& r, bool imports, std::string& log) {
    const int kind = r.In(0, 99);
    std::ostringstream what;
    bool imported = false;
    if (kind < 30) {
      static const int32_t brushes[] = {tiBuild, tiDig, tiLevel, tiSmooth, tiNoise, tiSharpen, tiPaint};
      const int32_t tool = brushes[r.In(0, 6)];
      Form->SetToolMode(tool);
      Form->SetBrushWidth(float(r.In(1, 12)));
      what << "brush " << tool;
      Drag(RandomPath(r, 1, 5));
    } else if (kind < 45) {
      Form->SetToolMode(tiLines);
      if (auto* line = dynamic_cast<TTerrainLineTool*>(Form->CurrentTool())) line->SetWidth(r.In(1, 14));
      what << "line";
      Drag(RandomPath(r, 2, 2));
      // The chain goes on from the end: a second line now and then.
      if (r.Chance(40)) Drag({RandomPixel(r), RandomPixel(r)});
    } else if (kind < 55) {
      Form->SetToolMode(tiRoad);
      auto* road = dynamic_cast<TTerrainRoadTool*>(Form->CurrentTool());
      const bool straight = r.Chance(40);
      if (road) {
        road->SetWidth(r.In(3, 14));
        road->SetStraightRoads(straight);
      }
      what << "road" << (straight ? " straight" : "");
      Drag(RandomPath(r, 2, straight ? 2 : 8));
    } else if (kind < 65) {
      const int pick = r.In(0, 4);
      if (pick == 0) {
        Form->SetToolMode(tiSelectRect);
        what << "select rectangle";
        Drag(RandomPath(r, 2, 2));
      } else if (pick == 1) {
        Form->SetToolMode(tiSelectFreehand);
        what << "select freehand";
        Drag(RandomPath(r, 3, 8));
      } else {
        const int32_t id = pick == 2 ? tiSelectAll : pick == 3 ? tiSelectNone : tiInvertSelection;
        what << "selection command " << id;
        Form->SetToolMode(id);
      }
    } else if (kind < 85) {
      const int pick = r.In(0, 10);
      TInsert* chosen = nullptr;
      if (pick == 0) {
        what << "add marker";
        Form->AddMarker(NewMarker(r.Chance(50) ? "Marker" : "M9", r.F(2, 30)));
      } else if (pick == 1 && World().GetMeshCount() > 0) {
        TWorldObject* object = RandomMesh(r);
        what << "add insert of " << object->GetName().c_str();
        AddInsertOf(object, r);
      } else if (pick == 2 && Terrain().GetInsertCount() > 0) {
        TInsert* insert = Terrain().GetInsert(r.In(0, Terrain().GetInsertCount() - 1));
        what << "remove insert " << insert->GetName().c_str();
        Form->RemoveInsert(insert);
      } else if (pick == 3 && World().GetMeshCount() > 0) {
        TWorldObject* object = RandomMesh(r);
        // What an insert still places cannot go: its inserts go first, as a person would do it.
        for (int32_t i = Terrain().GetInsertCount() - 1; i >= 0; --i)
          if (i < Terrain().GetInsertCount() && Terrain().GetInsert(i)->GetObject() == object &&
              !Terrain().GetInsert(i)->GetParent())
            Form->RemoveInsert(Terrain().GetInsert(i));
        what << "remove object " << object->GetName().c_str();
        Form->RemoveMesh(object);
      } else if (pick == 4) {
        what << "clear objects";
        Form->ClearObjectsActionExecute();
      } else if (pick == 5 && imports) {
        what << "import objects";
        EXPECT_TRUE(Form->LoadObjectFile(Dir.File("objects.kof")));
        imported = true;
      } else if (pick == 6 && World().GetMarkerCount() > 0) {
        static const char* const names[] = {"Marker", "M9", "M9_1", "Zed", "Marker_1"};
        TKorMarker* marker = World().GetMarker(r.In(0, World().GetMarkerCount() - 1));
        const char* name = names[r.In(0, 4)];
        const float size = r.Chance(50) ? r.F(2, 30) : marker->GetSize();
        what << "marker " << marker->GetName().c_str() << " properties: " << name << " size " << size;
        AnswerNextWindow<TKorMarkerPropertiesForm>([=](TKorMarkerPropertiesForm& f) {
          f.NameEdit->setText(name);
          f.Size->SetValue(size);
        });
        Form->EditMarkerProperties(marker);
      } else if (pick == 7 && (chosen = dynamic_cast<TKorMeshInsert*>(RandomInsert(r)))) {
        static const char* const names[] = {"Insert of Marker", "Insert of M9", "Post", "Post_1"};
        const char* name = names[r.In(0, 3)];
        const float rise = r.F(-30, 30);
        const bool fix = r.Chance(70);
        what << "insert " << chosen->GetName().c_str() << " properties: " << name << " up " << rise << (fix ? " fixed" : "");
        AnswerNextWindow<TKorInsertPropertiesForm>([=](TKorInsertPropertiesForm& f) {
          f.NameEdit->setText(name);
          f.YEdit->SetValue(f.YEdit->GetValue() + rise);
          f.FixToTerrain->setChecked(fix);
        });
        Form->EditInsertProperties(chosen);
      } else if (pick == 8 && World().GetMarkerCount() > 0) {
        TKorMarker* marker = World().GetMarker(r.In(0, World().GetMarkerCount() - 1));
        TWorldCanvasComponent* canvas = Form->Canvas3d();
        const QPoint at(r.In(0, canvas->width() - 1), r.In(0, canvas->height() - 1));
        const bool fix = r.Chance(70);
        what << "drop " << marker->GetName().c_str() << " at " << at.x() << " " << at.y() << (fix ? " fixed" : "");
        AnswerNextWindow<TKorAddInsertForm>([=](TKorAddInsertForm& f) { f.FixToTerrain->setChecked(fix); });
        EXPECT_TRUE(DropMarkerFromTree(marker, at)) << what.str();
      } else if (pick == 9 && (chosen = RandomInsert(r))) {
        what << "toggle selection of " << chosen->GetName().c_str();
        if (auto* k = dynamic_cast<TKorInsert*>(chosen)) Form->ToggleInsertSelected(k);
      } else if (pick == 10) {
        static const int32_t tools[] = {tiMeshShift, tiMeshRotate, tiMeshScale, tiMeshLevelUnder,
                                        tiMeshSnapToTerrain, tiMeshCopy, tiMeshDelete};
        const int32_t tool = tools[r.In(0, 6)];
        what << "mesh tool " << tool;
        TKorInsert* selected = nullptr;
        for (int32_t i = 0; i < Terrain().GetInsertCount() && !selected; ++i)
          if (auto* k = dynamic_cast<TKorInsert*>(Terrain().GetInsert(i)); k && k->Selected) selected = k;
        Form->SetToolMode(tool);
        if (selected && (tool == tiMeshShift || tool == tiMeshRotate || tool == tiMeshScale)) {
          what << " stroke from " << selected->GetName().c_str();
          MeshStroke(r, selected->GetWorldPosition());
        }
      }
      // Every window the step was to open has been opened.
      EXPECT_TRUE(Dialogs.ModalAnswers.empty()) << what.str();
      Dialogs.ModalAnswers.clear();
    } else {
      auto& layers = Form->GetProjectSettings().Layers;
      const int pick = r.In(0, 3);
      if (pick == 0) {
        what << "new mask layer";
        Form->AddEmptyMaskLayer();
      } else if (pick == 1) {
        what << "copy of the current layer";
        Form->AddMaskLayerCopy(Form->GetCurrentHeightMapLayer());
      } else if (pick == 2) {
        const int i = r.In(0, layers.Count() - 1);
        what << "switch to layer " << i;
        Form->SwitchToHeightMapLayer(layers.GetLayer(i));
      } else if (layers.Count() > 1) {
        const int i = r.In(1, layers.Count() - 1);
        what << "remove layer " << i;
        Form->RemoveLayer(layers.GetLayer(i));
      }
    }
    log += what.str() + "\n";
    return imported;
  }

  void UndoAll(const std::string& log) {
    while (Form->GetUndoList().UndoCount() > 0) {
      Form->UndoActionExecute();
      const std::string fault = UnfittedFault();
      ASSERT_TRUE(fault.empty()) << fault << " after undo back to " << Form->GetUndoList().UndoCount()
                                 << " steps; steps:\n" << log;
    }
  }

  void RunSeed(uint32_t seed, int32_t width, int32_t height, int steps, bool imports) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " on a " + std::to_string(width) + " x " + std::to_string(height) +
                 " map (--gtest_filter='*/seed" + std::to_string(seed) + "' runs it alone)");
    TRandom r(seed);
    NewMap(width, height);
    // Room for the whole sequence in the history.
    Form->GetUndoList().SetLimit(100000);
    BuildObjects(r);
    Form->GetUndoList().Clear();
    const std::vector<char> start = FileBytes(Saved("start.kpj"));
    const TSnapshot startState = Snapshot();

    std::string log;
    int undoAtLastImport = -1;
    std::vector<char> atLastImport;
    TSnapshot importState;
    for (int i = 0; i < steps; ++i) {
      // Each step is undone and redone at once too, so that a fault names its step.
      const TSnapshot before = Snapshot();
      const int32_t undoSteps = Form->GetUndoList().UndoCount();
      const bool imported = Step(r, imports, log);
      if (!imported && Form->GetUndoList().UndoCount() > undoSteps) {
        Form->SetToolMode(tiPan);  // an open line or road ends
        const TSnapshot after = Snapshot();
        const int32_t made = Form->GetUndoList().UndoCount() - undoSteps;
        for (int32_t k = 0; k < made; ++k) Form->UndoActionExecute();
        const std::string undone = Differences(before, Snapshot(), true);
        for (int32_t k = 0; k < made; ++k) Form->RedoActionExecute();
        const std::string redone = Differences(after, Snapshot(), true);
        ASSERT_TRUE(undone.empty() && redone.empty())
            << "step " << i << ": undo differs in (" << undone << "), redo in (" << redone << "); steps:\n" << log;
      }
      if (imported) {
        undoAtLastImport = Form->GetUndoList().UndoCount();
        atLastImport = FileBytes(Saved("import.kpj"));
        importState = Snapshot();
      }
      const std::string fault = NamesFault() + UnfittedFault();
      ASSERT_TRUE(fault.empty()) << fault << " after step " << i << ":\n" << log;
    }
    Form->SetToolMode(tiPan);  // an open line or road ends
    const std::vector<char> end = FileBytes(Saved("end.kpj"));
    const TSnapshot endState = Snapshot();

    // Back to the last import: exactly the project as it was then.
    if (undoAtLastImport >= 0) {
      while (Form->GetUndoList().UndoCount() > undoAtLastImport) Form->UndoActionExecute();
      EXPECT_TRUE(FileBytes(Saved("undone-to-import.kpj")) == atLastImport)
          << "undo back to the last import differs from the project then (" << Differences(importState, Snapshot())
          << "); steps:\n" << log;
    }
    UndoAll(log);
    if (HasFatalFailure()) return;
    std::string fault = NamesFault();
    EXPECT_TRUE(fault.empty()) << fault << " after undo of all; steps:\n" << log;
    const std::string undone = Saved("undone.kpj");
    if (undoAtLastImport < 0) {
      EXPECT_TRUE(FileBytes(undone) == start)
          << "undo of all differs from the start (" << Differences(startState, Snapshot()) << "); steps:\n" << log;
    }
    const auto placements = Placements();

    while (Form->GetUndoList().RedoCount() > 0) {
      Form->RedoActionExecute();
      const std::string unfitted = UnfittedFault();
      ASSERT_TRUE(unfitted.empty()) << unfitted << " after redo up to " << Form->GetUndoList().UndoCount() << " steps";
    }
    fault = NamesFault();
    EXPECT_TRUE(fault.empty()) << fault << " after redo of all; steps:\n" << log;
    EXPECT_TRUE(FileBytes(Saved("redone.kpj")) == end)
        << "redo of all differs from the edited project (" << Differences(endState, Snapshot()) << "); steps:\n" << log;

    // The project saved after the undo reopens with every insert on the object it had.
    ASSERT_TRUE(Form->LoadProject(undone)) << LastMessage();
    EXPECT_EQ(Placements(), placements) << "steps:\n" << log;
  }
};

// Seeds below 20 import objects now and then; the others never, so that their undo of all must
// give the very start back. Odd seeds edit a long map, even ones a square map.
class UndoPropertySeed : public UndoProperty, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(UndoPropertySeed, UndoOfAllGivesBackTheStartAndRedoTheEnd) {
  const uint32_t seed = GetParam();
  if (seed % 2)
    RunSeed(seed, 72, 30, 150, seed < 20);
  else
    RunSeed(seed, 48, 48, 150, seed < 20);
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoPropertySeed, ::testing::Values(11u, 12u, 13u, 14u, 21u, 22u, 23u, 24u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return "seed" + std::to_string(info.param);
                         });

}  // namespace
