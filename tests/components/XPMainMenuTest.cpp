#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <memory>

#include "components/XPMainMenu.h"
#include "support/TestSupport.h"

namespace {

const QColor kMagenta(255, 0, 255);

QIcon SolidIcon(QColor colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(colour);
  return QIcon(pixmap);
}

struct TMenuFixture {
  TMenuFixture() : Bar(&Window) {}
  // Paints one item into a magenta canvas.
  QImage Draw(const QAction& item, QRect rect, TXPMainMenu::TDrawState state, bool topLevel) {
    QImage canvas(200, 40, QImage::Format_ARGB32);
    canvas.fill(kMagenta);
    QPainter painter(&canvas);
    Bar.MenuDrawItem(painter, &item, rect, state, topLevel);
    return canvas;
  }
  QWidget Window;
  TXPMainMenu Bar;
};

constexpr TXPMainMenu::TDrawState kPlain{false, false};
constexpr TXPMainMenu::TDrawState kSelected{true, false};
constexpr TXPMainMenu::TDrawState kHot{false, true};

}  // namespace

TEST(XPMainMenu, ColoursAreBlendedFromTheDesktopColours) {
  EXPECT_EQ(TXPMainMenu::NewColor(QColor(0, 100, 255), 50), QColor(127, 177, 255));
  EXPECT_EQ(TXPMainMenu::NewColor(QColor(10, 20, 30), 150), QColor(255, 255, 255)) << "percent capped at 100";
  EXPECT_EQ(TXPMainMenu::NewColor(QColor(10, 20, 30), 0), QColor(10, 20, 30));
  EXPECT_EQ(TXPMainMenu::GrayColor(QColor(10, 20, 31), 10), QColor(30, 30, 30));
  EXPECT_EQ(TXPMainMenu::GrayColor(QColor(250, 250, 250), 10), QColor(240, 240, 240));
  EXPECT_EQ(TXPMainMenu::GetShadeColor(QColor(100, 254, 20), 30), QColor(70, 226, 0));
  EXPECT_EQ(TXPMainMenu::GetShadeColor(QColor(100, 254, 100), 1), QColor(99, 255, 99));

  QImage icon(2, 1, QImage::Format_ARGB32);
  icon.setPixel(0, 0, qRgba(255, 0, 0, 255));
  icon.setPixel(1, 0, qRgba(0, 0, 0, 0));
  TXPMainMenu::GrayBitmap(icon, 10);
  TXPMainMenu::DimBitmap(icon, 40);
  EXPECT_EQ(icon.pixel(0, 0), qRgba(159, 159, 159, 255)) << "grey 95, lightened by 40 %";
  EXPECT_EQ(qAlpha(icon.pixel(1, 0)), 0);

  TMenuFixture f;
  const QPalette pal = QApplication::palette();
  const QColor face = pal.color(QPalette::Button), highlight = pal.color(QPalette::Highlight);
  const QColor shadow = pal.color(QPalette::Dark);
  EXPECT_EQ(f.Bar.BarColor, face);
  EXPECT_EQ(f.Bar.MenuBackground, TXPMainMenu::NewColor(face, 86));
  EXPECT_EQ(f.Bar.IconColumnColor, TXPMainMenu::NewColor(face, 16));
  EXPECT_EQ(f.Bar.SelectionFill, TXPMainMenu::NewColor(highlight, 68));
  EXPECT_EQ(f.Bar.DisabledColor, TXPMainMenu::NewColor(shadow, 10));
  EXPECT_EQ(f.Bar.SeparatorColor, TXPMainMenu::NewColor(shadow, 25));
  EXPECT_EQ(f.Bar.CheckedFill, TXPMainMenu::NewColor(highlight, 80));
  EXPECT_EQ(f.Bar.CheckedFillSelected, TXPMainMenu::NewColor(highlight, 50));
  EXPECT_EQ(f.Bar.IconWidth, 24);
  EXPECT_TRUE(f.Bar.Active());
}

TEST(XPMainMenu, MeasuresCaptionShortcutImageAndSubmenu) {
  TMenuFixture f;
  const QFontMetrics fm(f.Bar.MenuFont);
  const int th = fm.height();
  const int textHeight = static_cast<int>(std::trunc(th * 0.75 + th));
  const int amp = fm.horizontalAdvance("&");

  QAction separator;
  separator.setSeparator(true);
  QAction open("&Open");
  open.setShortcut(QKeySequence("Ctrl+O"));
  const QString shortcut = open.shortcut().toString(QKeySequence::NativeText);
  QAction file("&File");
  QAction icon("Save");
  icon.setIcon(SolidIcon(Qt::red));
  QAction recent("Recent");
  QMenu submenu;
  recent.setMenu(&submenu);

  struct {
    const QAction* Item;
    bool TopLevel;
    int Width, Height;
  } const cases[] = {
      {&separator, false, 5 + 24, 4},
      {&open, false, fm.horizontalAdvance("&Open" + shortcut + "WWW") + 5 - amp + 24, textHeight},
      {&file, true, fm.horizontalAdvance("&File") + 5 - amp, textHeight},
      {&icon, false, fm.horizontalAdvance("Save") + 5 + 24, std::max(textHeight, 16 + 6)},
      {&icon, true, fm.horizontalAdvance("Save") + 5 + 16, std::max(textHeight, 16 + 6)},
      {&recent, false, fm.horizontalAdvance("Recent") + 5 + 6 + 24, textHeight},
  };
  for (const auto& c : cases) {
    int width = 0, height = 0;
    f.Bar.MeasureItem(c.Item, c.TopLevel, width, height);
    EXPECT_EQ(width, c.Width) << c.Item->text().toStdString();
    EXPECT_EQ(height, c.Height) << c.Item->text().toStdString();
  }
  int width = 500, height = 50;
  f.Bar.MeasureItem(&open, false, width, height);
  EXPECT_EQ(QSize(width, height), QSize(500, 50)) << "measuring only grows";
}

TEST(XPMainMenu, DropDownItemsDrawFlat) {
  TMenuFixture f;
  TXPMainMenu& m = f.Bar;
  // Item rectangle (10, 5) 120 x 20: the off-screen copy reaches 4 pixels left of it.
  const QRect rect(10, 5, 120, 20);
  QAction item("Item");
  QImage plain = f.Draw(item, rect, kPlain, false);
  EXPECT_EQ(plain.pixelColor(10, 12), m.IconColumnColor);
  EXPECT_EQ(plain.pixelColor(33, 12), m.IconColumnColor);
  EXPECT_EQ(plain.pixelColor(34, 6), m.MenuBackground);
  EXPECT_EQ(plain.pixelColor(128, 6), m.MenuBackground);
  EXPECT_EQ(plain.pixelColor(6, 12), m.MenuBackground) << "the 4-pixel margin";
  EXPECT_EQ(plain.pixelColor(5, 12), kMagenta);
  EXPECT_EQ(plain.pixelColor(130, 12), kMagenta);

  // Selected: filled and framed from one pixel below the top, one pixel short of the right edge.
  QImage selected = f.Draw(item, rect, kSelected, false);
  EXPECT_EQ(selected.pixelColor(60, 5), m.MenuBackground);
  EXPECT_EQ(selected.pixelColor(10, 5), m.IconColumnColor);
  EXPECT_EQ(selected.pixelColor(10, 6), m.SelectionBorder);
  EXPECT_EQ(selected.pixelColor(60, 6), m.SelectionBorder);
  EXPECT_EQ(selected.pixelColor(128, 15), m.SelectionBorder);
  EXPECT_EQ(selected.pixelColor(129, 15), m.MenuBackground);
  EXPECT_EQ(selected.pixelColor(60, 24), m.SelectionBorder);
  EXPECT_EQ(selected.pixelColor(20, 10), m.SelectionFill) << "over the icon column too";

  // A separator 4 high: one line across the text area from 7 pixels right of its left.
  QAction separator;
  separator.setSeparator(true);
  QImage line = f.Draw(separator, QRect(10, 5, 120, 4), kPlain, false);
  EXPECT_EQ(line.pixelColor(41, 7), m.SeparatorColor);
  EXPECT_EQ(line.pixelColor(129, 7), m.SeparatorColor);
  EXPECT_EQ(line.pixelColor(40, 7), m.MenuBackground);
  EXPECT_EQ(line.pixelColor(80, 6), m.MenuBackground);
  EXPECT_EQ(line.pixelColor(80, 8), m.MenuBackground);
  EXPECT_EQ(line.pixelColor(20, 7), m.IconColumnColor);
}

TEST(XPMainMenu, CheckMarksRadioDotsAndIcons) {
  TMenuFixture f;
  TXPMainMenu& m = f.Bar;
  const QRect rect(10, 5, 120, 20);
  // Canvas = bitmap + (6, 5); the icon column is bitmap x 4..27, rows 0..20.
  QAction check("Grid");
  check.setCheckable(true);
  check.setChecked(true);
  QImage box = f.Draw(check, rect, kPlain, false);
  // The 10 x 10 box centred in the column: bitmap (11, 5)..(20, 14).
  EXPECT_EQ(box.pixelColor(17, 10), m.CheckBoxBorder);
  EXPECT_EQ(box.pixelColor(26, 19), m.CheckBoxBorder);
  EXPECT_EQ(box.pixelColor(16, 10), m.IconColumnColor);
  EXPECT_EQ(box.pixelColor(25, 18), m.CheckedFill);
  EXPECT_EQ(box.pixelColor(18, 15), QColor(Qt::black)) << "first stroke starts at (L + 1, T + 5)";
  EXPECT_EQ(box.pixelColor(28, 10), QColor(Qt::black)) << "the long stroke ends right of and above the box";
  EXPECT_EQ(box.pixelColor(29, 9), m.IconColumnColor);
  EXPECT_EQ(f.Draw(check, rect, kSelected, false).pixelColor(25, 18), m.CheckedFillSelected);
  check.setEnabled(false);
  QImage disabled = f.Draw(check, rect, kPlain, false);
  EXPECT_EQ(disabled.pixelColor(17, 10), m.DisabledColor);
  EXPECT_EQ(disabled.pixelColor(18, 15), m.DisabledColor);

  QActionGroup group(nullptr);
  QAction radio("Flat");
  radio.setCheckable(true);
  radio.setChecked(true);
  group.addAction(&radio);
  QImage dot = f.Draw(radio, rect, kPlain, false);
  EXPECT_EQ(dot.pixelColor(22, 15), m.SelectionBorder) << "the dot in the middle";
  EXPECT_EQ(dot.pixelColor(17, 10), m.IconColumnColor) << "round, so the corner stays clear";

  // A disabled item's icon in greys lightened by 40 %, at x = column left + (24 - 16) / 2 - 1, y + 3.
  QAction save("Save");
  save.setIcon(SolidIcon(Qt::red));
  save.setEnabled(false);
  QImage grey = f.Draw(save, rect, kPlain, false);
  EXPECT_EQ(grey.pixelColor(13, 8), QColor(159, 159, 159));
  EXPECT_EQ(grey.pixelColor(28, 23), QColor(159, 159, 159));
  EXPECT_EQ(grey.pixelColor(12, 8), m.IconColumnColor);

  // Under the mouse the icon lifts by one pixel and casts a shadow.
  save.setEnabled(true);
  QImage lifted = f.Draw(save, rect, kSelected, false);
  EXPECT_EQ(lifted.pixelColor(12, 7), QColor(Qt::red));
  EXPECT_EQ(lifted.pixelColor(28, 23), TXPMainMenu::GetShadeColor(m.SelectionFill, 50));
  EXPECT_EQ(lifted.pixelColor(28, 7), m.SelectionFill);
}

TEST(XPMainMenu, TopLevelSelectionIsAFrameOpenAtTheBottomWithAShadow) {
  TMenuFixture f;
  TXPMainMenu& m = f.Bar;
  QAction file("File");
  const QRect rect(0, 0, 50, 20);
  const QImage open = f.Draw(file, rect, kSelected, true);
  const QColor grey(128, 128, 128);
  for (int y = 1; y < 20; ++y) {
    EXPECT_EQ(open.pixelColor(0, y), grey) << y;
    EXPECT_EQ(open.pixelColor(47, y), grey) << y;
  }
  for (int x = 0; x < 47; ++x) EXPECT_EQ(open.pixelColor(x, 1), grey) << x;
  EXPECT_EQ(open.pixelColor(3, 19), m.BarColor) << "open at the bottom";
  EXPECT_EQ(open.pixelColor(3, 0), m.BarColor);
  const QColor shade = TXPMainMenu::GetShadeColor(m.BarColor, 70);
  for (int x : {48, 49}) {
    EXPECT_EQ(open.pixelColor(x, 1), m.BarColor);
    EXPECT_EQ(open.pixelColor(x, 2), m.BarColor);
    EXPECT_EQ(open.pixelColor(x, 3), shade);
    EXPECT_EQ(open.pixelColor(x, 19), shade);
  }
  EXPECT_EQ(open.pixelColor(50, 10), kMagenta);

  // Under the mouse: a closed frame two pixels short of the right edge.
  const QImage hot = f.Draw(file, rect, kHot, true);
  EXPECT_EQ(hot.pixelColor(0, 1), m.SelectionBorder);
  EXPECT_EQ(hot.pixelColor(3, 19), m.SelectionBorder);
  EXPECT_EQ(hot.pixelColor(47, 10), m.SelectionBorder);
  EXPECT_EQ(hot.pixelColor(48, 10), m.BarColor);
  EXPECT_EQ(hot.pixelColor(2, 3), m.SelectionFill);
  const QImage plain = f.Draw(file, rect, kPlain, true);
  EXPECT_EQ(plain.pixelColor(0, 1), m.BarColor);
  EXPECT_EQ(plain.pixelColor(49, 19), m.BarColor);
}

TEST(XPMainMenu, MenusReachedFromTheBarDrawFlatWhileActive) {
  QWidget window;
  window.resize(300, 200);
  auto* bar = new TXPMainMenu(&window);
  bar->setNativeMenuBar(false);
  bar->setGeometry(0, 0, 300, 24);
  QMenu* file = bar->addMenu("&File");
  QAction* open = file->addAction("&Open");
  QAction* separator = file->addSeparator();
  file->addAction("E&xit");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kMustComeMs));
  EXPECT_TRUE(bar->OwnerDrawnMenus().contains(file));
  EXPECT_EQ(bar->grab().toImage().pixelColor(290, 10), bar->BarColor);

  file->popup(window.mapToGlobal(QPoint(0, 24)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file, kMustComeMs));
  const QRect item = file->actionGeometry(open);
  EXPECT_EQ(file->actionGeometry(separator).height(), 4);
  QImage menu = file->grab().toImage();
  EXPECT_EQ(menu.pixelColor(item.left() + 5, item.center().y()), bar->IconColumnColor);
  EXPECT_EQ(menu.pixelColor(item.right() - 2, item.top() + 1), bar->MenuBackground);

  // Switched off, the style draws the items itself; a menu added meanwhile is drawn flat once the
  // menu is switched on again.
  bar->SetActive(false);
  QMenu* view = bar->addMenu("&View");
  QAction* zoom = view->addAction("Zoom");
  QMenu* later = file->addMenu("Later");
  later->addAction("Inside");
  menu = file->grab().toImage();
  EXPECT_NE(menu.pixelColor(item.left() + 5, item.center().y()), bar->IconColumnColor);
  EXPECT_NE(file->actionGeometry(separator).height(), 4);
  bar->SetActive(true);
  for (QMenu* m : {file, view, later}) EXPECT_TRUE(bar->OwnerDrawnMenus().contains(m));
  EXPECT_EQ(file->actionGeometry(separator).height(), 4);
  file->hide();
  view->popup(window.mapToGlobal(QPoint(40, 24)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view, kMustComeMs));
  const QRect zoomRect = view->actionGeometry(zoom);
  EXPECT_EQ(view->grab().toImage().pixelColor(zoomRect.left() + 5, zoomRect.center().y()), bar->IconColumnColor);
  view->hide();

  // A menu that outlives the bar goes back to the application's style.
  auto kept = std::make_unique<QMenu>("Kept", &window);
  bar->addMenu(kept.get());
  EXPECT_TRUE(bar->OwnerDrawnMenus().contains(kept.get()));
  delete bar;
  EXPECT_EQ(kept->style(), QApplication::style());
  kept->addAction("Still drawn");
  EXPECT_FALSE(kept->grab().isNull());
}
