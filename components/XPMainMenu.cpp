#include "components/XPMainMenu.h"

#include <QActionEvent>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// What drawing and measuring need to know of an item, read from its action or from the option the
// menu hands its style.
struct TXPMenuItemInfo {
  QString Caption;
  QString Shortcut;
  QIcon Icon;
  bool Separator = false;
  bool HasSubmenu = false;
  bool Checked = false;
  bool Checkable = false;
  bool Radio = false;
  bool Enabled = true;
  bool Default = false;

  static TXPMenuItemInfo FromAction(const QAction* action) {
    TXPMenuItemInfo info;
    if (!action) return info;
    info.Separator = action->isSeparator();
    QString text = action->text();
    const qsizetype tab = text.indexOf(u'\t');
    if (tab >= 0) {
      info.Shortcut = text.mid(tab + 1);
      text = text.left(tab);
    } else if (!action->shortcut().isEmpty()) {
      info.Shortcut = action->shortcut().toString(QKeySequence::NativeText);
    }
    info.Caption = text;
    info.Icon = action->icon();
    info.HasSubmenu = action->menu() != nullptr;
    info.Checkable = action->isCheckable();
    info.Checked = action->isChecked();
    info.Radio = action->actionGroup() && action->actionGroup()->isExclusive();
    info.Enabled = action->isEnabled();
    for (const QObject* w : action->associatedObjects())
      if (auto* menu = qobject_cast<const QMenu*>(w); menu && menu->defaultAction() == action) info.Default = true;
    return info;
  }

  static TXPMenuItemInfo FromOption(const QStyleOptionMenuItem& option) {
    TXPMenuItemInfo info;
    info.Separator = option.menuItemType == QStyleOptionMenuItem::Separator;
    QString text = option.text;
    const qsizetype tab = text.indexOf(u'\t');
    if (tab >= 0) {
      info.Shortcut = text.mid(tab + 1);
      text = text.left(tab);
    }
    info.Caption = text;
    info.Icon = option.icon;
    info.HasSubmenu = option.menuItemType == QStyleOptionMenuItem::SubMenu;
    info.Checkable = option.checkType != QStyleOptionMenuItem::NotCheckable;
    info.Checked = option.checked;
    info.Radio = option.checkType == QStyleOptionMenuItem::Exclusive;
    info.Enabled = option.state & QStyle::State_Enabled;
    info.Default = option.menuItemType == QStyleOptionMenuItem::DefaultItem;
    return info;
  }
};

namespace {

using TLTRB = TXPMainMenu::TLTRB;

QRect ToRect(const TLTRB& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// Fills left..right-1, top..bottom-1.
void FillRect(QPainter& p, const TLTRB& r, QColor colour) {
  if (r.Right > r.Left && r.Bottom > r.Top) p.fillRect(ToRect(r), colour);
}

// A rectangle outlined with the pen inside left..right-1, top..bottom-1, filled with the brush when
// one is given.
void Rectangle(QPainter& p, const TLTRB& r, QColor pen, const QColor* brush) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  if (brush) p.fillRect(ToRect(r), *brush);
  p.fillRect(QRect(r.Left, r.Top, r.Width(), 1), pen);
  p.fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), pen);
  p.fillRect(QRect(r.Left, r.Top, 1, r.Height()), pen);
  p.fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), pen);
}

// A line from (x0, y0) toward (x1, y1), the end point itself not drawn.
void LineTo(QImage& image, int x0, int y0, int x1, int y1, QColor colour) {
  const QRgb rgb = colour.rgba();
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    if (image.rect().contains(x0, y0)) image.setPixel(x0, y0, rgb);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

bool Transparent(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) == 0; }

}  // namespace

// The room the bar adds around a top-level item's measured width.
constexpr int kBarItemPadding = 8;
// Room a drop-down item gets beyond its measure: the text's offset and a margin after the text.
constexpr int kMenuItemPadding = 3 + 8;

// Routes the menus' measuring and painting to the bar while it is active.
class TXPMenuStyle : public QProxyStyle {
public:
  explicit TXPMenuStyle(TXPMainMenu* bar) : FBar(bar) {}

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (FBar->Active()) {
      switch (element) {
        case CE_MenuBarItem:
        case CE_MenuItem:
          if (auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            DrawItem(*item, *painter, element == CE_MenuBarItem);
            return;
          }
          break;
        case CE_MenuBarEmptyArea:
          painter->fillRect(option->rect, FBar->BarColor);
          return;
        case CE_MenuEmptyArea:
          painter->fillRect(option->rect, FBar->MenuBackground);
          return;
        default:
          break;
      }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (FBar->Active()) {
      switch (element) {
        case PE_PanelMenuBar:
          painter->fillRect(option->rect, FBar->BarColor);
          return;
        case PE_PanelMenu:
          painter->fillRect(option->rect, FBar->MenuBackground);
          [[fallthrough]];
        case PE_FrameMenu: {
          const QRect r = option->rect;
          painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), FBar->SeparatorColor.darker(150));
          painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), FBar->SeparatorColor.darker(150));
          painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), FBar->SeparatorColor.darker(150));
          painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), FBar->SeparatorColor.darker(150));
          return;
        }
        default:
          break;
      }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    if (FBar->Active() && (type == CT_MenuItem || type == CT_MenuBarItem)) {
      if (auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        int width = 0, height = 0;
        Measure(TXPMenuItemInfo::FromOption(*item), type == CT_MenuBarItem, width, height);
        // The bar keeps the desktop's own height; an item's measured height counts in the menus.
        // The desktop also puts room of its own around each bar item.
        if (type == CT_MenuBarItem) {
          height = QProxyStyle::sizeFromContents(type, option, size, widget).height();
          width += kBarItemPadding;
        } else if (!item->text.isEmpty()) {
          // The measure counts the caption and 5 pixels; the desktop it was made for adds room of
          // its own to every drawn item, which the drawing uses: a leading space, 3 pixels before
          // the text and a margin after it. Without it the widest item is cut at the menu's edge.
          width += QFontMetrics(FBar->MenuFont).horizontalAdvance(QLatin1Char(' ')) + kMenuItemPadding;
        }
        return QSize(width, height);
      }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }

  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (FBar->Active()) {
      switch (metric) {
        case PM_MenuBarItemSpacing:
        case PM_MenuBarHMargin:
        case PM_MenuBarVMargin:
        case PM_MenuBarPanelWidth:
        case PM_MenuHMargin:
          return 0;
        case PM_MenuPanelWidth:
        case PM_MenuVMargin:
          return 1;
        default:
          break;
      }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

  void DrawItem(const QStyleOptionMenuItem& option, QPainter& painter, bool topLevel) const;
  void Measure(const TXPMenuItemInfo& item, bool topLevel, int& width, int& height) const;
  void Paint(QPainter& canvas, const TXPMenuItemInfo& item, const QRect& rect, TXPMainMenu::TDrawState state,
             bool topLevel) const;

private:
  TXPMainMenu* FBar;
};

// ---------------------------------------------------------------------------------------------

TXPMainMenu::TXPMainMenu(QWidget* owner) : QMenuBar(owner), FOwnerForm(owner) {
  setObjectName("XPMainMenu");
  MenuFont = owner ? owner->font() : QApplication::font();
  setFont(MenuFont);
  const QPalette pal = QApplication::palette();
  const QColor buttonFace = pal.color(QPalette::Active, QPalette::Button);
  const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
  const QColor buttonShadow = pal.color(QPalette::Active, QPalette::Dark);
  BarColor = buttonFace;
  MenuBackground = NewColor(buttonFace, 86);
  IconColumnColor = NewColor(buttonFace, 16);
  SelectionFill = NewColor(highlight, 68);
  SelectionBorder = highlight;
  DisabledColor = NewColor(buttonShadow, 10);
  SeparatorColor = NewColor(buttonShadow, 25);
  CheckBoxBorder = highlight;
  CheckedFillSelected = NewColor(highlight, 50);
  CheckedFill = NewColor(highlight, 80);
  FontColor = (owner ? owner->palette() : pal).color(QPalette::Active, QPalette::WindowText);

  FStyle = new TXPMenuStyle(this);
  FStyle->setParent(this);
  setStyle(FStyle);
}

TXPMainMenu::~TXPMainMenu() {
  // Menus that outlive the bar go back to the application's style before the bar's goes.
  for (const QPointer<QMenu>& menu : FMenus) {
    if (!menu) continue;
    // The bar's own menus go after this body has run: they must not call back into it.
    disconnect(menu, nullptr, this, nullptr);
    menu->removeEventFilter(this);
    menu->setStyle(nullptr);
  }
  setStyle(nullptr);
}

QList<QMenu*> TXPMainMenu::OwnerDrawnMenus() const {
  QList<QMenu*> menus;
  for (const QPointer<QMenu>& menu : FMenus)
    if (menu) menus.push_back(menu);
  return menus;
}

void TXPMainMenu::SetActive(bool active) {
  if (active == FActive) return;
  FActive = active;
  if (active)
    for (QAction* action : actions())
      if (QMenu* menu = action->menu()) SetMenuItemOwnerDraw(menu);
  Refresh();
}

void TXPMainMenu::SetMenuItemOwnerDraw(QMenu* menu) {
  if (!menu) return;
  if (!FMenus.contains(menu)) {
    FMenus.push_back(menu);
    menu->installEventFilter(this);
    connect(menu, &QObject::destroyed, this, &TXPMainMenu::Forget);
  }
  if (menu->style() != FStyle) menu->setStyle(FStyle);
  for (QAction* action : menu->actions())
    if (QMenu* sub = action->menu(); sub && sub != menu) SetMenuItemOwnerDraw(sub);
}

void TXPMainMenu::Forget(QObject* menu) {
  FMenus.removeIf([menu](const QPointer<QMenu>& m) { return m.isNull() || m.data() == menu; });
}

void TXPMainMenu::Refresh() {
  // Sizes are measured anew: the menus recompute their items on a style change.
  QEvent change(QEvent::StyleChange);
  QCoreApplication::sendEvent(this, &change);
  update();
  for (const QPointer<QMenu>& menu : FMenus) {
    if (!menu) continue;
    QEvent menuChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(menu, &menuChange);
    menu->update();
  }
}

void TXPMainMenu::actionEvent(QActionEvent* event) {
  QMenuBar::actionEvent(event);
  if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged)
    if (QMenu* menu = event->action()->menu()) SetMenuItemOwnerDraw(menu);
}

bool TXPMainMenu::eventFilter(QObject* watched, QEvent* event) {
  // Items added below a drawn menu are drawn the same way.
  if ((event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged) &&
      qobject_cast<QMenu*>(watched))
    if (QMenu* menu = static_cast<QActionEvent*>(event)->action()->menu()) SetMenuItemOwnerDraw(menu);
  return QMenuBar::eventFilter(watched, event);
}

// --- colours ---------------------------------------------------------------------------------

QColor TXPMainMenu::NewColor(QColor colour, int percent) {
  const double p = std::min(percent, 100) * 0.01;
  auto blend = [p](int x) { return static_cast<int>(std::trunc(x + (255 - x) * p)); };
  return QColor(blend(colour.red()), blend(colour.green()), blend(colour.blue()));
}

QColor TXPMainMenu::GrayColor(QColor colour, int level) {
  const int g = std::min((colour.red() + colour.green() + colour.blue()) / 3 + level, 240);
  return QColor(g, g, g);
}

QColor TXPMainMenu::GetShadeColor(QColor colour, int amount) {
  return QColor(std::clamp(colour.red() - amount, 0, 255), std::clamp(colour.green() - amount + 2, 0, 255),
                std::clamp(colour.blue() - amount, 0, 255));
}

void TXPMainMenu::GrayBitmap(QImage& bitmap, int level) {
  bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) {
      const QRgb p = bitmap.pixel(x, y);
      const QColor g = GrayColor(QColor::fromRgb(p), level);
      bitmap.setPixel(x, y, qRgba(g.red(), g.green(), g.blue(), qAlpha(p)));
    }
}

void TXPMainMenu::DimBitmap(QImage& bitmap, int percent) {
  bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) {
      const QRgb p = bitmap.pixel(x, y);
      const QColor d = NewColor(QColor::fromRgb(p), percent);
      bitmap.setPixel(x, y, qRgba(d.red(), d.green(), d.blue(), qAlpha(p)));
    }
}

void TXPMainMenu::DrawBitmapShadow(const QImage& bitmap, QImage& canvas, int x, int y, QColor colour) {
  const QImage b = bitmap.convertToFormat(QImage::Format_ARGB32);
  for (int j = 0; j < b.height(); ++j)
    for (int i = 0; i < b.width(); ++i)
      if (!Transparent(b, i, j) && canvas.rect().contains(x + i, y + j)) canvas.setPixelColor(x + i, y + j, colour);
}

// --- measuring -------------------------------------------------------------------------------

QImage TXPMainMenu::ItemIcon(const QAction* item) const {
  if (!item || item->icon().isNull()) return QImage();
  return item->icon().pixmap(ImageSize).toImage().convertToFormat(QImage::Format_ARGB32);
}

QSize TXPMainMenu::GetImageExtent(const QAction* item, bool topLevel) const {
  QSize extent(0, 0);
  if (item && !item->icon().isNull()) extent = item->icon().actualSize(ImageSize);
  if (!topLevel) extent.setWidth(std::max(extent.width(), IconWidth));
  return extent;
}

void TXPMainMenu::MeasureItem(const QAction* item, bool topLevel, int& width, int& height) const {
  if (!item) return;
  FStyle->Measure(TXPMenuItemInfo::FromAction(item), topLevel, width, height);
}

void TXPMenuStyle::Measure(const TXPMenuItemInfo& item, bool topLevel, int& width, int& height) const {
  const QFontMetrics fm(FBar->MenuFont);
  QString s = item.Separator ? QString() : item.Caption;
  if (!item.Shortcut.trimmed().isEmpty()) s += item.Shortcut + "WWW";
  int w = fm.horizontalAdvance(s) + 5;
  if (s.contains(u'&')) w -= fm.horizontalAdvance(QStringLiteral("&"));
  if (!topLevel && item.HasSubmenu) w += 6;
  QSize image = item.Icon.isNull() ? QSize(0, 0) : item.Icon.actualSize(FBar->ImageSize);
  if (!topLevel) image.setWidth(std::max(image.width(), FBar->IconWidth));
  w += image.width();
  width = std::max(width, w);
  if (item.Separator) {
    height = std::max(height, 4);
    return;
  }
  const int th = fm.height();
  int h = static_cast<int>(std::trunc(th * 0.75 + th));
  h = std::max(h, image.height() + 6);
  height = std::max(height, h);
}

// --- painting --------------------------------------------------------------------------------

void TXPMainMenu::MenuDrawItem(QPainter& canvas, const QAction* item, const QRect& rect, TDrawState state,
                               bool topLevel) const {
  if (!item) return;
  FStyle->Paint(canvas, TXPMenuItemInfo::FromAction(item), rect, state, topLevel);
}

void TXPMenuStyle::DrawItem(const QStyleOptionMenuItem& option, QPainter& painter, bool topLevel) const {
  TXPMainMenu::TDrawState state;
  if (topLevel) {
    // The bar marks the item under the mouse as selected and the one whose menu is open as sunken.
    state.Selected = option.state & State_Sunken;
    state.HotLight = (option.state & State_Selected) && !(option.state & State_Sunken);
  } else {
    state.Selected = option.state & State_Selected;
  }
  Paint(painter, TXPMenuItemInfo::FromOption(option), option.rect, state, topLevel);
}

void TXPMenuStyle::Paint(QPainter& canvas, const TXPMenuItemInfo& item, const QRect& rect,
                         TXPMainMenu::TDrawState state, bool topLevel) const {
  const TXPMainMenu& m = *FBar;
  const int W = rect.width(), H = rect.height();
  if (W <= 0 || H <= 0) return;
  // Everything is drawn off screen and copied at the end. Drop-down items get a 4-pixel margin on
  // the left that the copy puts left of the item.
  // A top-level item is drawn within its own rectangle: the bar shows nothing of an item outside
  // it, so the open item's frame and shadow sit at the item's right edge.
  QImage bitmap(topLevel ? W : W + 4, H, QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(Qt::transparent);
  TLTRB r{4, 0, W + 4, H};
  QPoint copyTo(rect.left() - 4, rect.top());
  if (topLevel) {
    r = TLTRB{0, 0, W, H - 1};
    copyTo = rect.topLeft();
  }
  r.Bottom += 1;

  QImage icon;
  if (!item.Icon.isNull())
    icon = item.Icon.pixmap(item.Icon.actualSize(m.ImageSize)).toImage().convertToFormat(QImage::Format_ARGB32);
  const int iconW = icon.isNull() ? 0 : icon.width();

  {
    QPainter p(&bitmap);
    p.setFont(m.MenuFont);
    const QFontMetrics fm(m.MenuFont);
    const TLTRB iconRect{r.Left, r.Top, r.Left + m.IconWidth, r.Bottom};

    TLTRB check;
    if (iconW > 0) {
      check = {iconRect.Left + 1, iconRect.Top + 2, iconRect.Right - 3, iconRect.Bottom - 2};
    } else {
      check.Left = iconRect.Left + (iconRect.Width() - 10) / 2;
      check.Top = iconRect.Top + (iconRect.Height() - 10) / 2;
      check.Right = check.Left + 10;
      check.Bottom = check.Top + 10;
    }
    if (iconW > m.IconWidth) check.Right = check.Left + iconW;
    if (topLevel) {
      check.Top -= 1;
      check.Bottom -= 1;
    }

    TLTRB text{topLevel ? r.Left + 4 : r.Left + m.IconWidth, r.Top, r.Right, r.Bottom};
    if (text.Left < r.Left + iconW) text.Left = r.Left + iconW + 4;
    if (topLevel) {
      if (iconW == 0)
        text = r;
      else
        text.Left -= 5;
    }

    if (!topLevel) {
      FillRect(p, TLTRB{r.Left - 4, r.Top, r.Right, r.Bottom}, m.MenuBackground);
      FillRect(p, iconRect, m.IconColumnColor);
    } else {
      // The last item's fill reaching to the window's edge lies outside the item: the bar's empty
      // area is filled with the same colour.
      FillRect(p, r, m.BarColor);
    }

    bool highlighted = false;
    if (state.Selected && m.DrawSelection) {
      if (topLevel) {
        TLTRB frame = r;
        frame.Top += 1;
        FBar->DrawTopMenuItem(bitmap, p, frame, m.BarColor);
        highlighted = true;
      } else if (item.Enabled) {
        TLTRB sel{r.Left, r.Top + 1, r.Right - (m.NarrowSelection ? 1 : 0), r.Bottom - 1};
        Rectangle(p, sel, m.SelectionBorder, &m.SelectionFill);
        highlighted = true;
      }
    } else if (topLevel && item.Enabled && state.HotLight) {
      Rectangle(p, TLTRB{r.Left, r.Top + 1, r.Right - 2, r.Bottom}, m.SelectionBorder, &m.SelectionFill);
      highlighted = true;
    }

    if (item.Checkable && item.Checked)
      FBar->DrawCheckedItem(p, bitmap, item.Radio, state.Selected, item.Enabled, iconW > 0, check);
    if (iconW > 0) FBar->DrawIcon(bitmap, p, icon, iconRect, highlighted, item.Enabled, item.Checked, topLevel);

    if (item.Separator) {
      const int y = static_cast<int>(std::trunc(text.Top + (text.Bottom - text.Top) * 0.5));
      p.end();
      LineTo(bitmap, text.Left + 7, y, text.Right, y, m.SeparatorColor);
      p.begin(&bitmap);
      p.setFont(m.MenuFont);
    } else {
      const QString caption = " " + item.Caption;
      text.Top = static_cast<int>(std::trunc((text.Height() - fm.height()) * 0.5 + text.Top));
      if (topLevel) {
        text.Left = static_cast<int>(std::trunc((text.Width() - fm.horizontalAdvance(caption)) * 0.5 + text.Left));
      } else {
        text.Left += 3;
      }
      FBar->DrawTheText(bitmap, p, caption, item.Shortcut, text, state.Selected, item.Enabled, item.Default);
      if (!topLevel && item.HasSubmenu) {
        // The arrow toward the sub-menu, in the text colour.
        QStyleOption arrow;
        arrow.rect = QRect(r.Right - 12, r.Top, 8, r.Height() - 1);
        arrow.palette.setColor(QPalette::ButtonText, item.Enabled ? m.FontColor : m.DisabledColor);
        arrow.palette.setColor(QPalette::WindowText, item.Enabled ? m.FontColor : m.DisabledColor);
        arrow.state = item.Enabled ? State_Enabled : State_None;
        baseStyle()->drawPrimitive(PE_IndicatorArrowRight, &arrow, &p, nullptr);
      }
    }
  }
  canvas.drawImage(copyTo, bitmap);
}

void TXPMainMenu::DrawTopMenuItem(QImage& bitmap, QPainter& p, const TLTRB& r, QColor colour) const {
  FillRect(p, r, colour);
  p.end();
  // A frame open at the bottom, toward the drop-down.
  LineTo(bitmap, r.Left, r.Bottom - 1, r.Left, r.Top, TopItemFrameColor);
  LineTo(bitmap, r.Left, r.Top, r.Right - 3, r.Top, TopItemFrameColor);
  LineTo(bitmap, r.Right - 3, r.Top, r.Right - 3, r.Bottom, TopItemFrameColor);
  p.begin(&bitmap);
  p.setFont(MenuFont);
  // A 2-pixel shadow on the right, its top 2 pixels in the item's colour.
  FillRect(p, TLTRB{r.Right - 2, r.Top + 2, r.Right, r.Bottom}, GetShadeColor(colour, 70));
  FillRect(p, TLTRB{r.Right - 2, r.Top, r.Right, r.Top + 2}, colour);
}

void TXPMainMenu::DrawCheckedItem(QPainter& p, QImage& bitmap, bool radio, bool selected, bool enabled, bool hasIcon,
                                  const TLTRB& c) const {
  const QColor fill = selected ? CheckedFillSelected : CheckedFill;
  if (radio) {
    const QColor pen = enabled ? SelectionBorder : DisabledColor;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(pen);
    p.setBrush(fill);
    if (hasIcon) {
      p.drawRoundedRect(QRect(c.Left, c.Top, c.Width() - 1, c.Height() - 1), 3, 3);
    } else {
      p.drawEllipse(QRect(c.Left, c.Top, c.Width() - 1, c.Height() - 1));
      p.setBrush(pen);
      p.drawEllipse(QRect(c.Left + 2, c.Top + 2, c.Width() - 5, c.Height() - 5));
    }
    p.setBrush(Qt::NoBrush);
    return;
  }
  if (hasIcon) {
    Rectangle(p, c, enabled ? SelectionBorder : DisabledColor, &fill);
    return;
  }
  Rectangle(p, c, enabled ? CheckBoxBorder : DisabledColor, &fill);
  const QColor mark = enabled ? QColor(0, 0, 0) : DisabledColor;
  const int L = c.Left, T = c.Top, R = c.Right, B = c.Bottom;
  p.end();
  LineTo(bitmap, L + 1, T + 5, L + 4, B - 2, mark);
  LineTo(bitmap, L + 2, T + 5, L + 4, B - 3, mark);
  LineTo(bitmap, L + 2, T + 4, L + 5, B - 3, mark);
  LineTo(bitmap, L + 4, B - 3, R + 2, T - 1, mark);
  LineTo(bitmap, L + 4, B - 2, R - 2, T + 3, mark);
  p.begin(&bitmap);
  p.setFont(MenuFont);
}

void TXPMainMenu::DrawIcon(QImage& bitmap, QPainter& p, QImage icon, const TLTRB& i, bool highlighted, bool enabled,
                           bool checked, bool topLevel) const {
  int y = i.Top + 3;
  int x = icon.width() < IconWidth ? i.Left + (IconWidth - icon.width()) / 2 - 1 : i.Right - icon.width() - 2;
  if (topLevel) x = i.Right - icon.width() - 5;
  if (highlighted && enabled && topLevel) {
    x -= 1;
    y -= 2;
  } else if (highlighted && enabled && !checked) {
    x -= 1;
    y -= 1;
  }
  if (!enabled) {
    GrayBitmap(icon, DisabledIconGrayLevel);
    DimBitmap(icon, 40);
  }
  if (highlighted && enabled && !checked) {
    p.end();
    DrawBitmapShadow(icon, bitmap, x + 2, y + 2, GetShadeColor(SelectionFill, 50));
    p.begin(&bitmap);
    p.setFont(MenuFont);
  }
  p.drawImage(QPoint(x, y), icon);
}

void TXPMainMenu::DrawTheText(QImage& bitmap, QPainter& p, const QString& caption, const QString& shortcut, TLTRB t,
                              bool selected, bool enabled, bool isDefault) const {
  p.setFont(MenuFont);
  QColor c = FontColor;
  if (selected) c = SelectedTextColor;
  if (!enabled) c = DisabledColor;
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextExpandTabs | Qt::TextSingleLine;
  if (isDefault && enabled) {
    // Four shaded copies behind the caption, each darker than what lies under it.
    struct {
      int Dx, Dy, Grow, Amount;
    } const copies[] = {{1, 0, 0, 30}, {1, 2, 1, 30}, {0, 1, 0, 40}, {1, 1, 1, 60}};
    for (const auto& copy : copies) {
      const QPoint at(t.Left + copy.Dx, t.Top + copy.Dy);
      const QColor under = bitmap.rect().contains(at) ? bitmap.pixelColor(at) : BarColor;
      p.setPen(GetShadeColor(under, copy.Amount));
      p.drawText(QRect(at.x(), at.y(), t.Width() + copy.Grow, t.Height()), flags, caption);
    }
  }
  p.setPen(c);
  p.drawText(ToRect(t), flags, caption);
  if (!shortcut.isEmpty())
    p.drawText(QRect(t.Left, t.Top, t.Width() - 10, t.Height()), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
               shortcut + " ");
}
