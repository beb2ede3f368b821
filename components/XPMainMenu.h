#pragma once
// The main menu of the editor's main window, drawn flat: a tinted icon column on the left, light
// backgrounds blended from the desktop's colours, a framed highlight for the selected item, drawn
// check marks and radio dots, lifted icons with a shadow under the mouse and greyed icons for
// disabled items. The menu bar measures and paints every item itself while it is active; switched
// off, the style draws the items as it would any menu.
//
// Its drop-down menus are found through the bar's actions: every menu reached from the bar,
// including menus added later, is drawn the same way.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMenuBar>
#include <QPointer>

class QAction;
class QMenu;
class QPainter;
class TXPMenuStyle;

class TXPMainMenu : public QMenuBar {
  Q_OBJECT
public:
  // A rectangle as left, top, right, bottom with right and bottom exclusive.
  struct TLTRB {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
  };
  // What the window system tells about an item as it is drawn.
  struct TDrawState {
    bool Selected = false;  // the highlighted item; for a top-level item, the one whose menu is open
    bool HotLight = false;  // a top-level item under the mouse
  };

  // The owner is the window whose menu this is; the bar takes the owner's font.
  explicit TXPMainMenu(QWidget* owner);
  ~TXPMainMenu() override;

  bool Active() const { return FActive; }
  void SetActive(bool active);
  // Hands the menu and every menu below it to the flat drawing.
  void SetMenuItemOwnerDraw(QMenu* menu);

  // Measures an item: width and height grow to what the item needs.
  void MeasureItem(const QAction* item, bool topLevel, int& width, int& height) const;
  // Paints an item whose rectangle on the canvas is rect.
  void MenuDrawItem(QPainter& canvas, const QAction* item, const QRect& rect, TDrawState state, bool topLevel) const;
  // The size of an item's image; below the top level at least the icon column wide.
  QSize GetImageExtent(const QAction* item, bool topLevel) const;

  // Colour blending on the red, green and blue bytes.
  static QColor NewColor(QColor colour, int percent);
  static QColor GrayColor(QColor colour, int level);
  static QColor GetShadeColor(QColor colour, int amount);
  static void GrayBitmap(QImage& bitmap, int level);
  static void DimBitmap(QImage& bitmap, int percent);
  // Sets every canvas pixel under a non-transparent bitmap pixel to the colour.
  static void DrawBitmapShadow(const QImage& bitmap, QImage& canvas, int x, int y, QColor colour);

  // The colours and sizes, fixed at construction from the desktop's colours of that moment.
  QFont MenuFont;
  int IconWidth = 24;
  bool FillMenuBar = true;
  QColor BarColor;
  QColor MenuBackground;
  QColor IconColumnColor;
  QColor SelectionFill;
  QColor SelectionBorder;
  QColor DisabledColor;
  QColor SeparatorColor;
  QColor CheckBoxBorder;
  QColor SelectedTextColor{0, 0, 0};
  QColor CheckedFillSelected;
  QColor CheckedFill;
  QColor TopItemFrameColor{128, 128, 128};
  QColor FontColor;
  bool DrawSelection = true;
  bool NarrowSelection = true;
  int DisabledIconGrayLevel = 10;
  // The size icons are drawn at.
  QSize ImageSize{16, 16};

  // The menus drawn flat, for the owner's inspection.
  QList<QMenu*> OwnerDrawnMenus() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void actionEvent(QActionEvent* event) override;

private:
  friend class TXPMenuStyle;
  void DrawTopMenuItem(QImage& bitmap, QPainter& p, const TLTRB& r, QColor colour) const;
  void DrawCheckedItem(QPainter& p, QImage& bitmap, bool radio, bool selected, bool enabled, bool hasIcon,
                       const TLTRB& c) const;
  void DrawIcon(QImage& bitmap, QPainter& p, QImage icon, const TLTRB& i, bool highlighted, bool enabled, bool checked,
                bool topLevel) const;
  void DrawTheText(QImage& bitmap, QPainter& p, const QString& caption, const QString& shortcut, TLTRB t,
                   bool selected, bool enabled, bool isDefault) const;
  QImage ItemIcon(const QAction* item) const;
  void Refresh();
  void Forget(QObject* menu);

  bool FActive = true;
  QPointer<QWidget> FOwnerForm;
  TXPMenuStyle* FStyle = nullptr;  // a child of the bar
  QList<QPointer<QMenu>> FMenus;
};
