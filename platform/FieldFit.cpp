#include "platform/FieldFit.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// The width that shows the field's whole text, in the font and style it shows with.
int TextRoom(QLineEdit* field) {
  field->ensurePolished();
  QStyleOptionFrame option;
  option.initFrom(field);
  option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
  const QMargins margins = field->textMargins();
  constexpr int kLineEditMargin = 2;  // the field's own margin either side of its text
  const int around = 2 * option.lineWidth + margins.left() + margins.right() + 2 * kLineEditMargin + 2;
  return field->fontMetrics().horizontalAdvance(field->text()) + around;
}

void SetWidth(QWidget* w, int width) {
  // A control or window of fixed size keeps being fixed, at its new width.
  if (w->minimumWidth() == w->maximumWidth())
    w->setFixedWidth(width);
  else
    w->resize(width, w->height());
}

// The width the window was last given. A window of fixed size holds it in its limits at once, while
// its own width is the one the window manager has confirmed: with keys typed faster than it answers,
// an earlier one, from which the window would be widened too little and the screen's cap taken wrong.
int GivenWidth(const QWidget* window) {
  return window->minimumWidth() == window->maximumWidth() ? window->maximumWidth() : window->width();
}

// Only plain panels hand the widening on to what they hold: a composite control (a number field with
// its buttons) places its own parts when its size changes.
bool PlacesByHand(const QWidget* w) {
  if (w->layout()) return false;
  const QMetaObject* type = w->metaObject();
  return qobject_cast<const QGroupBox*>(w) || type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject;
}

// Widens what `parent` holds by delta at the vertical line cut (in parent's coordinates): controls
// starting right of it move right, controls across it or ending on it (the field, and the fields of
// its column) widen. Buttons keep their width: a button beside the field moves with the line.
void WidenAt(QWidget* parent, int cut, int delta) {
  for (QObject* child : parent->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow()) continue;
    const QRect g = w->geometry();
    if (g.left() >= cut) {
      w->move(g.x() + delta, g.y());
    } else if (g.x() + g.width() >= cut && !qobject_cast<QAbstractButton*>(w)) {
      if (PlacesByHand(w)) WidenAt(w, cut - g.x(), delta);
      SetWidth(w, g.width() + delta);
    }
  }
}

// The room the window's layout asks for the field's row and every other row: its own sum, given at
// once, unlike the window's width, which is the one the window manager last confirmed.
int LaidOutWidth(QLayout* layout) { return layout->totalMinimumSize().width(); }

// A window that grew with its field is moved left whenever a width confirmed by the window manager
// takes its frame past the screen's right edge. Moving it as the text changes is not enough on a
// busy machine: its place and width then are earlier ones, and the last key's move can fall short.
class TKeepOnScreen : public QObject {
public:
  explicit TKeepOnScreen(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("FieldFitKeepOnScreen"));
    window->installEventFilter(this);
  }
  static void Watch(QWidget* window) {
    if (!window->findChild<TKeepOnScreen*>(QString(), Qt::FindDirectChildrenOnly)) new TKeepOnScreen(window);
  }
  static void Keep(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen || !window->isVisible()) return;
    const QRect area = screen->availableGeometry();
    const int over = window->frameGeometry().right() - area.right();
    if (over > 0) window->move(std::max(area.left(), window->x() - over), window->y());
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
      Keep(static_cast<QWidget*>(watched));
    return false;
  }
};

}  // namespace

void FitFieldToText(QLineEdit* field, int most) {
  field->setMinimumWidth(std::min(TextRoom(field), most));
  field->setCursorPosition(0);
}

void FitFieldToScreen(QLineEdit* field, int least) {
  QWidget* window = field->window();
  QLayout* layout = window->layout();
  if (layout) layout->activate();
  const int rest = GivenWidth(window) - field->width();
  const QScreen* screen = window->screen();
  const int most = screen ? screen->availableGeometry().width() - kWindowFrameRoom - rest : 600;
  const int want = std::max(std::min(TextRoom(field), most), least);
  if (layout) {
    field->setMinimumWidth(want);
    layout->activate();
    // The estimate above read the window's width, which may trail the layout by several keys on a
    // busy machine: what the layout now asks in all is checked against the screen.
    const int over = screen ? LaidOutWidth(layout) - (screen->availableGeometry().width() - kWindowFrameRoom) : 0;
    if (over > 0) {
      field->setMinimumWidth(std::max(least, want - over));
      layout->activate();
    }
  } else if (want > field->width()) {
    const int delta = want - field->width();
    WidenAt(window, field->mapTo(window, QPoint(field->width(), 0)).x(), delta);
    SetWidth(window, GivenWidth(window) + delta);
  }
  // A field being typed into keeps its caret where the person types; another shows the text's start.
  if (!field->hasFocus()) field->setCursorPosition(0);
  // A window shown already grows to the right: it moves left as far as it must to stay on the screen,
  // now and whenever the window manager confirms a width.
  TKeepOnScreen::Watch(window);
  TKeepOnScreen::Keep(window);
}
