// The heightmap commands from the main window's menus, shortcuts and buttons, each as a user runs
// it: every one adds exactly one undo step, undo gives back the whole document (cells, size,
// extents, layers, selection, textures) bit for bit, redo the state after it, and a cancelled
// dialog adds no step and changes nothing; the changed mark follows the steps past the save. Then the bad input the import dialog refuses.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

#include "DocumentState.h"
#include "EditorFixture.h"
#include "components/ConvertEdit.h"
#include "components/ThemeControls.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "shell/HeightmapMergeForm.h"
#include "shell/HeightmapResizeForm.h"
#include "shell/editor/AutoTerrainHost.h"
#include "texture/ui/RawImporterForm.h"
#include "tools/ErosionForm.h"
#include "tools/HeightMapViewer.h"

namespace {

// The automatic terrain dialog as a user leaves it: OK with the generation's defaults, no textures.
class TScriptedAutoTerrainDialog : public TAutoTerrainDialog {
public:
  explicit TScriptedAutoTerrainDialog(bool ok) : FOk(ok) {}
  bool ShowModal() override { return FOk; }
  bool AddTexturesFlag() const override { return false; }
  bool RegenerateTexture() const override { return false; }
  THeightMapLayer* SelectedTexturePreset() const override { return nullptr; }

private:
  bool FOk;
};

class CommandTable : public EditorFixture {
protected:
  void SetUp() override {
    // The automatic terrain dialog plugs in before the window is made, as at start-up.
    SetAutoTerrainFormFactory([this](QWidget*, TNoiseToHeightmap*, TTexturePresetsList*, TTexCreateSettings*) {
      return std::make_unique<TScriptedAutoTerrainDialog>(AutoTerrainOk);
    });
    EditorFixture::SetUp();
    Show();
    Form->GetUndoList().SetLimit(100);
    Form->GetProjectSettings().FillInbetweenPixels = false;
    PaintHeights(3);
    Form->GetUndoList().Clear();
    Folder = Dir.Path().string() + "/";
    Form->GetProjectSettings().RepositoryName = TSimpleString(Folder.c_str());
    // 16 x 16 signed 16-bit samples.
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 16 * 16; ++i) {
      const int16_t v = int16_t(i * 5 - 300);
      bytes.push_back(uint8_t(v & 0xFF));
      bytes.push_back(uint8_t((v >> 8) & 0xFF));
    }
    WriteFileBytes(Folder + "hills.raw", bytes);
  }
  THeightMapViewer& View() { return *Form->HeightMapView(); }
  // The window active again (a progress window may have been active last) with the 2D view
  // focused, as after a click into it.
  void Activate() {
    Form->activateWindow();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == Form.get(); }, kMustComeMs));
    View().setFocus();
  }
  QPoint PixelOf(float x, float y) {
    WaitForSteadyViews();
    return View().BitmapToScreen(TVector2d(x + 0.5f, y + 0.5f));
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mousePress(&View(), Qt::LeftButton, keys, from);
    QMouseEvent move(QEvent::MouseMove, to, View().mapToGlobal(to), Qt::NoButton, Qt::LeftButton, keys);
    QApplication::sendEvent(&View(), &move);
    QTest::mouseRelease(&View(), Qt::LeftButton, keys, to);
  }

  // The import dialog filled in: the file, the width, Shorts, and the merge method.
  void AnswerImport(const std::string& file, const QString& width, int method, bool ok) {
    Dialogs.FileAnswers.push_back(file);
    Dialogs.ModalAnswers.push_back([width, method, ok](QObject& w) {
      auto& f = static_cast<TRawImporterForm&>(w);
      f.RawChageFilename->click();
      f.RawWidth->setCurrentText(width);
      f.RawTypes->setCurrentIndex(2);
      f.MethodCombo->setCurrentIndex(method);
      if (!ok) return TModalResult::Cancel;
      f.OkButtonClick();
      return f.result() == 1 ? TModalResult::OK : TModalResult::Cancel;
    });
  }

  std::string Folder;
  bool AutoTerrainOk = true;
  // The program's own dialog comes back for the tests after this one.
  TRestoreAtEnd KeepAutoTerrainForm{[old = GetAutoTerrainFormFactory()] { SetAutoTerrainFormFactory(old); }};
};

struct TCommandCase {
  const char* Name;
  // What the user did before (not part of the step).
  std::function<void()> Prepare;
  // Runs the command as the user would, answering its dialog with OK (true) or Cancel (false).
  std::function<void(bool ok)> Run;
  bool HasCancel;
};

TEST_F(CommandTable, EachCommandIsOneStepThatUndoAndRedoReplayExactly) {
  const std::vector<TCommandCase> cases = {
      {"ImportReplace", nullptr, [this](bool ok) {
         AnswerImport(Folder + "hills.raw", "16", 0, ok);
         Form->Action("ImportAction")->trigger();
       }, true},
      {"ImportAdd", nullptr, [this](bool ok) {
         AnswerImport(Folder + "hills.raw", "16", 1, ok);
         Form->Action("ImportAction")->trigger();
       }, true},
      {"ResizeTo100x50", nullptr, [this](bool ok) {
         Dialogs.ModalAnswers.push_back([ok](QObject& w) {
           auto& f = static_cast<THeightmapResizeForm&>(w);
           f.UseCustomSize->click();
           f.AspectBtn->SetDown(false);
           f.AspectBtn->setChecked(false);
           f.CustomX->SetValue(100);
           f.CustomY->SetValue(50);
           if (!ok) return TModalResult::Cancel;
           f.OkButton->click();
           return f.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
         });
         Form->Action("ResizeAction")->trigger();
       }, true},
      {"MergeIntoHeightMap", nullptr, [this](bool ok) {
         Dialogs.ModalAnswers.push_back([ok](QObject& w) {
           auto& f = static_cast<THeightmapMergeForm&>(w);
           if (!ok) return TModalResult::Cancel;
           f.OkButton->click();
           return f.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
         });
         Form->MergeIntoHeightMap(Form->GetProjectSettings().Layers.GetLayer(0));
       }, true},
      {"Erosion", nullptr, [this](bool ok) {
         Dialogs.ModalAnswers.push_back([ok](QObject& w) {
           auto& f = static_cast<TErosionForm&>(w);
           if (!ok) return TModalResult::Cancel;
           f.OkButton->click();
           return f.ModalResultCode() == 1 ? TModalResult::OK : TModalResult::Cancel;
         });
         Form->Action("ErosionAction")->trigger();
       }, true},
      {"AutoTerrain", nullptr, [this](bool ok) {
         AutoTerrainOk = ok;
         Form->Action("AutoTerrainAction")->trigger();
         AutoTerrainOk = true;
       }, true},
      {"RecordedStrokePlayedWithAnotherTool", [this]() {
         Form->Action("BuildAction")->trigger();
         Form->findChild<QAbstractButton*>("RecordButton")->click();
         // The map is 100 x 50 by now (the rows before are redone).
         Drag(PixelOf(20, 20), PixelOf(40, 30));
         Dialogs.ModalAnswers.push_back([](QObject&) { return TModalResult::OK; });
         Form->findChild<QAbstractButton*>("StopRecordingButton")->click();
       }, [this](bool) {
         Form->Action("DigAction")->trigger();
         Form->findChild<QAbstractButton*>("PlaybackButton")->click();
       }, false},
      {"RectangleWithShift", nullptr, [this](bool) {
         Form->Action("SelectRectangleAction")->trigger();
         Drag(PixelOf(60, 5), PixelOf(80, 15), Qt::ShiftModifier);
       }, false},
      // The keys with the 2D view focused (an edit of the tool's bar would keep Ctrl+A for itself).
      {"CtrlA", nullptr, [this](bool) {
         Activate();
         QTest::keyClick(Form.get(), Qt::Key_A, Qt::ControlModifier);
       }, false},
      {"RectangleWithCtrl", nullptr, [this](bool) {
         Form->Action("SelectRectangleAction")->trigger();
         Drag(PixelOf(30, 5), PixelOf(50, 15), Qt::ControlModifier);
       }, false},
      {"ShiftCtrlA", nullptr, [this](bool) {
         Activate();
         QTest::keyClick(Form.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
       }, false},
      {"Invert", nullptr, [this](bool) { Form->Action("SelectToggleAction")->trigger(); }, false},
  };
  // A selection to start from, so that select none and invert have something to change.
  Form->Action("SelectRectangleAction")->trigger();
  Drag(PixelOf(10, 10), PixelOf(40, 30));
  ASSERT_NE(Form->GetSelectionMask(), nullptr);
  Form->GetUndoList().Clear();
  for (const TCommandCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Prepare) c.Prepare();
    // Saved just before: the changed mark is on exactly while the document differs from the file.
    ASSERT_TRUE(Form->SaveProject(Folder + "saved.kpj"));
    if (c.HasCancel) {
      const TDocumentState before = DocumentState(*Form);
      const size_t steps = Form->GetUndoList().UndoCount();
      c.Run(false);
      EXPECT_EQ(Form->GetUndoList().UndoCount(), steps) << "cancelled";
      EXPECT_EQ(Diff(DocumentState(*Form), before), "") << "cancelled";
      EXPECT_FALSE(Form->ProjectChanged()) << "cancelled";
    }
    const TDocumentState before = DocumentState(*Form);
    const size_t steps = Form->GetUndoList().UndoCount();
    c.Run(true);
    ASSERT_EQ(Form->GetUndoList().UndoCount(), steps + 1);
    const TDocumentState after = DocumentState(*Form);
    EXPECT_NE(Diff(after, before), "") << "the command changed nothing";
    EXPECT_TRUE(Form->ProjectChanged());
    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(Diff(DocumentState(*Form), before), "") << "undone";
    EXPECT_FALSE(Form->ProjectChanged()) << "undone back to the save";
    Form->Action("RedoAction")->trigger();
    EXPECT_EQ(Diff(DocumentState(*Form), after), "") << "redone";
    EXPECT_TRUE(Form->ProjectChanged()) << "redone";
  }
}

// Resize to 100 x 50 and Import with Add: what the commands make, beyond being steps.
TEST_F(CommandTable, ResizeAndImportMakeTheMapsAsked) {
  const float worldWidth = Form->GetHeightMap()->WorldWidth;
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& f = static_cast<THeightmapResizeForm&>(w);
    f.UseCustomSize->click();
    f.AspectBtn->SetDown(false);
    f.AspectBtn->setChecked(false);
    f.CustomX->SetValue(100);
    f.CustomY->SetValue(50);
    f.OkButton->click();
    return f.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
  });
  Form->Action("ResizeAction")->trigger();
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 100);
  EXPECT_EQ(Form->GetHeightMap()->GetHeight(), 50);
  EXPECT_EQ(Form->StatusText(1), "100x50");

  // Add: the live map is resampled to the import's 16 x 16 and the samples added.
  TTerrainHeightMap expected;
  expected.Assign(*Form->GetHeightMap());
  expected.Resize(16, 16, rmBilinear);
  AnswerImport(Folder + "hills.raw", "16", 1, true);
  Form->Action("ImportAction")->trigger();
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(Form->GetHeightMap()->GetValue(x, y), expected.GetValue(x, y) + (y * 16 + x) * 5 - 300) << x << "," << y;
  EXPECT_FLOAT_EQ(Form->GetHeightMap()->WorldWidth, worldWidth);
}

// The import dialog refuses what it cannot read with a message and stays open; after Cancel the
// document is as it was, without a step.
TEST_F(CommandTable, ImportRefusesBadInputAndStaysOpen) {
  std::vector<unsigned char> shortFile(64 * 64 * 2 - 1, 0);
  WriteFileBytes(Folder + "short.raw", shortFile);
  struct TBadCase {
    const char* Name;
    std::string File;
    QString Width;
    std::string Message;
  };
  const TBadCase cases[] = {
      {"FileShorterThanWidthSquared", Folder + "short.raw", "64",
       Folder + "short.raw holds 8191 bytes, not a whole number of Shorts; a raw heightmap of 64 x 64 Shorts holds "
                "8192 bytes"},
      {"WidthNotANumber", Folder + "hills.raw", "abc", "'abc' is not a valid integer value"},
  };
  for (const TBadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDocumentState before = DocumentState(*Form);
    bool stayedOpen = false;
    Dialogs.FileAnswers.push_back(c.File);
    Dialogs.ModalAnswers.push_back([&](QObject& w) {
      auto& f = static_cast<TRawImporterForm&>(w);
      f.RawChageFilename->click();
      f.RawWidth->setCurrentText(c.Width);
      f.RawTypes->setCurrentIndex(2);
      f.OkButtonClick();
      stayedOpen = f.result() == 0;
      return TModalResult::Cancel;
    });
    const size_t messages = Dialogs.Messages.size();
    Form->Action("ImportAction")->trigger();
    ASSERT_GT(Dialogs.Messages.size(), messages);
    EXPECT_EQ(LastMessage(), c.Message);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Form->GetUndoList().UndoCount(), 0u);
    EXPECT_EQ(Diff(DocumentState(*Form), before), "");
  }
}

}  // namespace
