#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <filesystem>
#include <optional>
#include <string>

#include "components/ThemeControls.h"
#include "foundation/image/DibBitmap.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "platform/WidgetDialogs.h"
#include "ui/Product.h"
#include "support/TestSupport.h"
#include "texture/SeamlessBitmap.h"
#include "texture/ui/SeamlessBitmapForm.h"
#include "texture/ui/TestTilingForm.h"
#include "viewers/BitmapViewer.h"

namespace {

std::string FormKey() {
  return std::string("Software\\Amberlode Works\\") + ProductName + "\\Forms\\SeamlessBitmapForm";
}

void ClearStore() {
  TRegistry reg;
  reg.DeleteKey(FormKey());
}

void Store(const char* name, int32_t value) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(FormKey(), true));
  reg.WriteInteger(name, value);
}

std::optional<int32_t> StoredInt(const char* name) {
  TRegistry reg;
  int32_t v = 0;
  if (reg.OpenKey(FormKey(), false) && reg.ReadInteger(name, v)) return v;
  return std::nullopt;
}

std::optional<std::string> StoredString(const char* name) {
  TRegistry reg;
  std::string v;
  if (reg.OpenKey(FormKey(), false) && reg.ReadString(name, v)) return v;
  return std::nullopt;
}

uint32_t Pattern(int x, int y) {
  return static_cast<uint32_t>((x * 7 + y * 3) & 255) | static_cast<uint32_t>((x * 5 + y * 11) & 255) << 8 |
         static_cast<uint32_t>((x * y) & 255) << 16;
}

void Put(TDibBitmap& bmp, int x, int y, uint32_t rgb) {
  const int bpp = bmp.BitsPerPixel() / 8;
  uint8_t* p = bmp.ScanLine(y) + x * bpp;
  p[2] = rgb & 255;
  p[1] = rgb >> 8 & 255;
  p[0] = rgb >> 16 & 255;
  if (bpp == 4) p[3] = 255;
}

uint32_t Get(const TDibBitmap& bmp, int x, int y) {
  const int bpp = bmp.BitsPerPixel() / 8;
  const uint8_t* p = bmp.ScanLine(y) + x * bpp;
  return p[2] | p[1] << 8 | p[0] << 16;
}

TDibBitmap MakePicture(int w, int h, TPixelFormat format = TPixelFormat::pf24Bit) {
  TDibBitmap bmp(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Put(bmp, x, y, Pattern(x, y));
  return bmp;
}

bool SamePixels(const TDibBitmap& a, const TDibBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (Get(a, x, y) != Get(b, x, y)) return false;
  return true;
}

TDibBitmap Expected(const TDibBitmap& src, const TAreaRect& crop, int overlap) {
  TDibBitmap out;
  EXPECT_TRUE(MakeSeamlessBitmap(src, crop, overlap, out));
  return out;
}

class SeamlessBitmapForm : public ::testing::Test {
protected:
  void SetUp() override { ClearStore(); }
  void TearDown() override { ClearStore(); }

  // The client point showing the centre of picture pixel (x, y).
  static QPoint At(TSeamlessBitmapForm& form, int x, int y) {
    return form.InputImage->BitmapToScreen(TVector2d(x + 0.5f, y + 0.5f));
  }
  // The crop of the given size centred on the picture point under the client point.
  static TAreaRect Centred(TSeamlessBitmapForm& form, QPoint at, int w, int h) {
    const TVector2d p = form.InputImage->ScreenToBitmap(at.x(), at.y());
    const int left = static_cast<int>(p.x - w / 2.0f), top = static_cast<int>(p.y - h / 2.0f);
    return TAreaRect(left, top, left + w, top + h);
  }
  static void Drag(TSeamlessBitmapForm& form, QPoint from, QPoint to) {
    form.InputImageMouseDown(Qt::LeftButton, from.x(), from.y());
    form.Panel1MouseMove((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    form.InputImageMouseUp(Qt::LeftButton, to.x(), to.y());
  }
};

}  // namespace

TEST_F(SeamlessBitmapForm, BuildsWithDefaultsAndRecomputesOnEveryOverlapChange) {
  TDibBitmap source = MakePicture(60, 30);
  TSeamlessBitmapForm form(nullptr, &source);
  EXPECT_EQ(form.windowTitle(), "Seamless Bitmap");
  EXPECT_EQ(form.OverlapTrackBar->minimum(), 0);
  EXPECT_EQ(form.OverlapTrackBar->maximum(), 100);
  EXPECT_EQ(form.OverlapTrackBar->tickInterval(), 10);
  EXPECT_EQ(form.OverlapTrackBar->value(), 50);
  EXPECT_EQ(form.SpeedButton1->text(), "Clear Crop");
  EXPECT_FALSE(form.SpeedButton1->isEnabled());
  EXPECT_EQ(form.TestBtn->text(), "Test");
  EXPECT_EQ(form.ExportButton->text(), "Export");
  // 60 x 30 at 50: 10 columns and 5 rows fade away.
  EXPECT_EQ(form.GetResult().Width(), 50);
  EXPECT_EQ(form.GetResult().Height(), 25);
  EXPECT_TRUE(SamePixels(form.GetResult(), Expected(source, TAreaRect(), 50)));
  EXPECT_FALSE(form.SeemlessXY->pixmap().isNull());
  EXPECT_EQ(form.SeemlessXY->pixmap().width(), 50);

  form.OverlapTrackBar->setValue(0);
  EXPECT_TRUE(SamePixels(form.GetResult(), source));
  form.OverlapTrackBar->setValue(100);
  EXPECT_TRUE(SamePixels(form.GetResult(), Expected(source, TAreaRect(), 100)));
}

TEST_F(SeamlessBitmapForm, StoredValuesAreReadAndWrittenBack) {
  Store("Overlap", 100);
  TDibBitmap source = MakePicture(30, 30);
  {
    TSeamlessBitmapForm form(nullptr, &source);
    EXPECT_EQ(form.OverlapTrackBar->value(), 100);
    EXPECT_EQ(form.GetResult().Width(), 20);
    form.OverlapTrackBar->setValue(20);
  }
  EXPECT_EQ(StoredInt("Overlap"), 20);
  EXPECT_EQ(StoredInt("LastFilter"), 1);
  EXPECT_EQ(StoredString("LastDirectory"), "");
}

TEST_F(SeamlessBitmapForm, DrawMoveAndClearCrop) {
  TDibBitmap source = MakePicture(40, 30);
  TSeamlessBitmapForm form(nullptr, &source);
  form.resize(800, 600);
  form.show();
  QApplication::processEvents();
  ASSERT_GE(form.InputImage->GetScale(), 1.0);
  form.OverlapTrackBar->setValue(0);

  // Drawn from (25, 20) back to (5, 5): the corners are ordered, right and bottom exclusive.
  Drag(form, At(form, 25, 20), At(form, 5, 5));
  EXPECT_EQ(form.GetCrop(), TAreaRect(5, 5, 25, 20));
  EXPECT_TRUE(form.SpeedButton1->isEnabled());
  EXPECT_TRUE(SamePixels(form.GetResult(), Expected(source, TAreaRect(5, 5, 25, 20), 0)));

  // A press inside moves the crop: it is centred on the mouse, its size kept.
  Drag(form, At(form, 10, 10), At(form, 20, 15));
  const TAreaRect moved = Centred(form, At(form, 20, 15), 20, 15);
  EXPECT_EQ(moved.Left, 10);
  EXPECT_EQ(form.GetCrop(), moved);
  EXPECT_TRUE(SamePixels(form.GetResult(), Expected(source, moved, 0)));
  // A position that would take it off the picture is refused: the crop stays centred where the
  // press put it.
  form.InputImageMouseDown(Qt::LeftButton, At(form, 18, 14).x(), At(form, 18, 14).y());
  form.InputImageMouseUp(Qt::LeftButton, At(form, 38, 28).x(), At(form, 38, 28).y());
  EXPECT_EQ(form.GetCrop(), Centred(form, At(form, 18, 14), 20, 15));

  // A click outside without moving gives a crop of no area: the previous result stays.
  const TDibBitmap before = form.GetResult();
  Drag(form, At(form, 2, 2), At(form, 2, 2));
  EXPECT_TRUE(form.GetCrop().IsEmpty());
  EXPECT_TRUE(SamePixels(form.GetResult(), before));

  // Pressing another button than the left does nothing.
  form.InputImageMouseDown(Qt::RightButton, At(form, 1, 1).x(), At(form, 1, 1).y());
  form.InputImageMouseUp(Qt::RightButton, At(form, 30, 25).x(), At(form, 30, 25).y());
  EXPECT_TRUE(SamePixels(form.GetResult(), before));

  // Clear Crop: the whole picture again; the button is released and disabled.
  Drag(form, At(form, 1, 1), At(form, 21, 11));
  form.SpeedButton1->click();
  EXPECT_FALSE(form.GetCrop().Set);
  EXPECT_FALSE(form.GetViewRect().Set);
  EXPECT_FALSE(form.SpeedButton1->Down());
  EXPECT_FALSE(form.SpeedButton1->isEnabled());
  EXPECT_TRUE(SamePixels(form.GetResult(), source));
}

TEST_F(SeamlessBitmapForm, TestShowsNineCopiesOfTheResult) {
  for (TPixelFormat format : {TPixelFormat::pf24Bit, TPixelFormat::pf32Bit}) {
    TDibBitmap source = MakePicture(12, 9, format);
    TSeamlessBitmapForm form(nullptr, &source);
    TScopedScriptedDialogs dialogs;
    bool shown = false;
    dialogs.ModalAnswers.push_back([&](QObject& window) {
      auto* tiling = qobject_cast<TTestTilingForm*>(&window);
      EXPECT_NE(tiling, nullptr);
      if (!tiling) return TModalResult::Cancel;
      shown = true;
      EXPECT_EQ(tiling->windowTitle(), "Tiling Test");
      const TDibBitmap& r = form.GetResult();
      const TDibBitmap& t = tiling->GetTiles();
      EXPECT_EQ(t.Width(), 3 * r.Width());
      EXPECT_EQ(t.Height(), 3 * r.Height());
      for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x)
          if (Get(t, x, y) != Get(r, x % r.Width(), y % r.Height())) {
            ADD_FAILURE() << x << "," << y;
            return TModalResult::Cancel;
          }
      EXPECT_EQ(tiling->Tiles->pixmap().width(), t.Width());
      tiling->OkButton->click();
      return TModalResult::OK;
    });
    form.TestBtn->click();
    EXPECT_TRUE(shown);
    // The result is a 24-bit picture with the source's colours, whatever the source's format.
    EXPECT_EQ(form.GetResult().PixelFormat(), TPixelFormat::pf24Bit);
    EXPECT_EQ(Get(form.GetResult(), 5, 5), Pattern(5, 5));
  }
}

TEST_F(SeamlessBitmapForm, ExportWritesTheResultAndRemembersTheFolder) {
  TTempDir dir;
  TDibBitmap source = MakePicture(30, 24);
  {
    TSeamlessBitmapForm form(nullptr, &source);
    TScopedScriptedDialogs dialogs;
    dialogs.FileAnswers.push_back(std::nullopt);  // cancelled: nothing written
    dialogs.FileAnswers.push_back(dir.File("tile.bmp"));
    dialogs.FilterIndexAnswers.push_back(1);
    dialogs.FilterIndexAnswers.push_back(1);
    form.ExportButton->click();
    form.ExportButton->click();
    ASSERT_EQ(dialogs.FileRequests.size(), 2u);
    EXPECT_EQ(dialogs.FileRequests[0].Caption, "Export Seamless Bitmap");
    ASSERT_TRUE(std::filesystem::exists(dir.File("tile.bmp")));
    // Read the file by hand: a 24-bit BMP, rows stored bottom first.
    const std::vector<unsigned char> file = ReadFileBytes(dir.File("tile.bmp"));
    ASSERT_GE(file.size(), 54u);
    const auto u32 = [&](size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24; };
    const TDibBitmap& r = form.GetResult();
    const int w = static_cast<int>(u32(18)), h = static_cast<int>(u32(22));
    ASSERT_EQ(w, r.Width());
    ASSERT_EQ(h, r.Height());
    ASSERT_EQ(file[28], 24);
    const size_t offset = u32(10), stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
    ASSERT_GE(file.size(), offset + stride * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = &file[offset + (h - 1 - y) * stride + x * 3];
        ASSERT_EQ(static_cast<uint32_t>(p[2] | p[1] << 8 | p[0] << 16), Get(r, x, y)) << x << "," << y;
      }
  }
  EXPECT_EQ(std::filesystem::path(*StoredString("LastDirectory")), dir.Path());
}

TEST_F(SeamlessBitmapForm, OkReplacesTheSourceAndCancelLeavesIt) {
  const TDibBitmap original = MakePicture(30, 30, TPixelFormat::pf32Bit);
  for (bool ok : {false, true}) {
    TDibBitmap source = original;
    TDibBitmap expected;
    {
      TSeamlessBitmapForm form(nullptr, &source);
      expected = form.GetResult();
      TScopedScriptedDialogs dialogs;
      dialogs.ModalAnswers.push_back([&](QObject&) {
        (ok ? form.OkButton : form.CancelButton)->click();
        return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
      });
      EXPECT_EQ(ExecModal(form), ok ? TModalResult::OK : TModalResult::Cancel);
    }
    if (ok) {
      EXPECT_EQ(source.Width(), 25);
      EXPECT_TRUE(SamePixels(source, expected));
    } else {
      EXPECT_EQ(source.PixelFormat(), TPixelFormat::pf32Bit);
      EXPECT_TRUE(SamePixels(source, original));
    }
  }
}

TEST_F(SeamlessBitmapForm, OkAndCancelSitEitherSideOfTheCentre) {
  TDibBitmap source = MakePicture(8, 8);
  TSeamlessBitmapForm form(nullptr, &source);
  form.resize(640, 400);
  form.show();
  QApplication::processEvents();
  const int centre = form.Panel2->width() / 2;
  EXPECT_EQ(form.OkButton->geometry().right() + 1, centre - 4);
  EXPECT_EQ(form.CancelButton->x(), centre + 4);
}
