#pragma once
// The real main window in a temporary folder, with every message box and file question answered by
// a script, so that tests drive it as a user would and read back what it showed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <sstream>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "foundation/UndoList.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "platform/Dialogs.h"
#include "components/ConvertEdit.h"
#include "engine/views/WorldCanvasComponent.h"
#include "shell/FileNewForm.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/editor/ProjectTreeView.h"
#include "tools/HeightMapViewer.h"
#include "viewers/HeightMapOverview.h"

// Counts what the history did to it.
class TCountingUndo : public TUndoOp {
public:
  explicit TCountingUndo(int* undone = nullptr, int* redone = nullptr) : FUndone(undone), FRedone(redone) {}
  void Undo() override {
    if (FUndone) ++*FUndone;
  }
  void Redo() override {
    if (FRedone) ++*FRedone;
  }

private:
  int* FUndone;
  int* FRedone;
};

class EditorFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // Every test starts as a first run: nothing stored by an earlier test of this program.
    if (const char* settings = std::getenv("LANDWEAVER_SETTINGS")) std::filesystem::remove(settings);
    InFolder.emplace(Dir.Path());
    Form = std::make_unique<THeightMapEditorForm>(Arguments());
  }
  void TearDown() override {
    Form.reset();
    InFolder.reset();
  }
  virtual std::vector<std::string> Arguments() { return {}; }

  void Show() {
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get(), kMustComeMs)) << "awaited the main window shown";
    // Without a window manager nobody activates the window; shortcuts need an active one.
    Form->activateWindow();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == Form.get(); }, kMustComeMs))
        << "awaited the main window active";
  }
  // The window's and its views' place, size, scale and offset, as a text to compare and show.
  std::string ViewGeometry() const {
    std::ostringstream out;
    const QRect window = Form->geometry();
    out << "window " << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
    const auto view = [&](const char* name, const TBitmapViewer* v) {
      if (!v) return;
      const QPoint at = v->mapTo(Form.get(), QPoint());
      double ox = 0, oy = 0;
      v->GetOffset(ox, oy);
      out << "; " << name << " " << at.x() << "," << at.y() << " " << v->width() << "x" << v->height() << " scale "
          << v->GetScale() << " offset " << ox << "," << oy;
    };
    view("2D view", Form->HeightMapView());
    view("overview", Form->Overview());
    if (const QWidget* canvas = Form->Canvas3d()) out << "; 3D view " << canvas->width() << "x" << canvas->height();
    return out.str();
  }
  // Pixels of a view hold only once the window has its final geometry: a late configure from the
  // window system, or the layout of a bar the last command docked, refits a fitted view. Tests
  // wait for that before they compute pixels (and compute a stroke's pixels before its press).
  void WaitForSteadyViews() {
    EXPECT_TRUE(WaitUntilSteady([&] { return ViewGeometry(); }))
        << "awaited the window and its views to stop changing place, size, scale and offset; last: "
        << ViewGeometry();
  }
  // Puts the pointer at a screen point over the window and waits until the window has handled the
  // window system's report of the move: the window routes keys by where it last saw the pointer.
  void PointAt(QPoint global) {
    struct TMoveSeen : QObject {
      QPoint At;
      bool Seen = false;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseMove && e->spontaneous() &&
            static_cast<QMouseEvent*>(e)->globalPosition().toPoint() == At)
          Seen = true;
        return false;
      }
    } seen;
    qApp->installEventFilter(&seen);
    // A move to where Qt last saw the pointer reports nothing, and a move not handled yet (the
    // pointer sent elsewhere just before) is merged into the next: the pointer stops beside the
    // point first.
    for (const QPoint at : {global + QPoint(1, 1), global}) {
      seen.At = at;
      seen.Seen = false;
      QCursor::setPos(at);
      EXPECT_TRUE(QTest::qWaitFor([&] { return seen.Seen; }, kMustComeMs)) << "no move to " << at.x() << "," << at.y();
    }
    qApp->removeEventFilter(&seen);
  }
  // The next "New File" dialog is answered with a custom width x height map, without automatic
  // generation when `noAuto`.
  void AnswerNewWithCustomSize(int32_t width, int32_t height, bool noAuto) {
    Dialogs.ModalAnswers.push_back([=](QObject& window) {
      auto& form = static_cast<TFileNewForm&>(window);
      form.UseCustomSize->click();
      form.CustomX->SetValue(width);
      form.CustomY->SetValue(height);
      if (noAuto) form.NoAutoCB->click();
      form.OkButtonClick();
      return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    });
  }
  // Drags the marker's node from the project tree and drops it on the 3D view at the point, as a
  // person does (the insert dialog it opens is answered by the next modal answer); false when the
  // tree shows no node of that marker.
  bool DropMarkerFromTree(const class TKorMarker* marker, QPoint at) {
    auto* view = Form->findChild<THeightMapTreeView*>();
    if (!view || !Form->ProjectTree() || !view->OnDropOutside) return false;
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
      view->setCurrentItem(*it);
      if (Form->ProjectTree()->GetSelectedMarker() == marker) return view->OnDropOutside(Form->Canvas3d(), at, true);
    }
    return false;
  }
  std::string Title() const { return Form->windowTitle().toStdString(); }
  std::string LastMessage() const { return Dialogs.Messages.empty() ? std::string() : Dialogs.Messages.back().Text; }
  // A recognisable map: each cell its own height.
  void PaintHeights(int seed = 1) {
    TTerrainHeightMap& map = *Form->GetHeightMap();
    for (int y = 0; y < map.GetHeight(); ++y)
      for (int x = 0; x < map.GetWidth(); ++x) map.SetValue(x, y, int16_t((x * 7 + y * 13 + seed) % 2000));
    Form->SetModified();
    Form->CommitHeightMap();
  }

  TTempDir Dir;
  std::optional<TScopedCurrentFolder> InFolder;
  TScopedScriptedDialogs Dialogs;
  std::unique_ptr<THeightMapEditorForm> Form;
};
