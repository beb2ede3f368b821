#include "platform/FieldFit.h"

#include <QAbstractButton>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimerEvent>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "platform/WindowPlace.h"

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
//
// A shown window is widened only once it stands framed and Qt's record of its place is the X
// server's: a resize sends the recorded place as the inside's, and until Qt has read the window
// manager's news of the framing, the record holds the place asked for before.
// A window placed before it was first shown is placed by its frame: Qt tells the window manager so,
// and tells it the opposite (the place is the inside's) with the first resize after. The window
// manager may then move the window by its frame (a pixel left, a title bar up) and back only once
// it reads the resize's own place; Qt's record holds the place between, and a resize or move made
// from it keeps the window there. So after the first widening of a shown window, the next ones wait
// until the window stands where it stood, as wide as asked. Widenings asked for meanwhile are held,
// and applied then.
class TKeepOnScreen : public QObject {
public:
  explicit TKeepOnScreen(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("FieldFitKeepOnScreen"));
    window->installEventFilter(this);
  }
  static TKeepOnScreen* Watch(QWidget* window) {
    // By its name: a class without its own meta-object would match any child.
    auto* keeper = dynamic_cast<TKeepOnScreen*>(
        window->findChild<QObject*>(QStringLiteral("FieldFitKeepOnScreen"), Qt::FindDirectChildrenOnly));
    return keeper ? keeper : new TKeepOnScreen(window);
  }
  // Whether a shown window may be widened or moved now (above). A window is framed before it is
  // mapped, so before it is first exposed; Qt hears of the framed place later.
  bool Framed() {
    // Only an X window manager frames a window after it is shown.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    auto* window = static_cast<QWidget*>(parent());
    const QWindow* handle = window->windowHandle();
    if (!handle || !handle->isExposed()) return false;
    if (!FFramed) FFramed = handle->position() == InsidePlaceOnScreen(window);
    if (FFramed && FSettling) {
      // A window manager that never brings the window back (one that keeps it on a part of the
      // screen) is not waited for longer than a glance.
      const QRect inside = InsideOnScreen(window);
      const bool back = inside == FAsked || FAskedAt.elapsed() > 1000;
      FSettling = !(back && handle->position() == inside.topLeft());
    }
    return FFramed && !FSettling;
  }
  // Called after a widening: the first one of a shown window is waited for (above).
  void Widened(const QRect& before) {
    const QWindow* handle = static_cast<QWidget*>(parent())->windowHandle();
    if (FWidened || !handle || handle->size() == before.size()) return;
    FWidened = FSettling = true;
    FAsked = QRect(before.topLeft(), handle->size());
    FAskedAt.start();
    LookAgain();
  }
  void Keep() {
    auto* window = static_cast<QWidget*>(parent());
    const QScreen* screen = window->screen();
    if (!screen || !window->isVisible() || !Framed()) return;
    // A maximized or full-screen window stands where the window manager put it: moving it would
    // take it out of that state, and restoring would no longer bring back its place and size.
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QRect area = screen->availableGeometry();
    const int over = window->frameGeometry().right() - area.right();
    if (over > 0) window->move(std::max(area.left(), window->x() - over), window->y());
  }
  void Hold(QLineEdit* field, int least) {
    const auto same = [field](const THeld& h) { return h.Field == field; };
    if (std::none_of(FHeld.begin(), FHeld.end(), same)) FHeld.push_back({field, least});
    // Exposure is told to the native window, which exists once the window is shown (a window shown
    // before it was first watched missed the showing).
    static_cast<QWidget*>(parent())->windowHandle()->installEventFilter(this);
    LookAgain();
  }

protected:
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() == FLookAgain.timerId()) Release();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWidget*>(parent());
    const QEvent::Type type = event->type();
    if (watched == window && type == QEvent::Resize) Keep();
    if (watched == window && type == QEvent::Show) window->windowHandle()->installEventFilter(this);
    if (watched == window && type == QEvent::Hide) FFramed = FWidened = FSettling = false;
    // Widened and kept on the screen once the event is handled, with Qt's record of the framed place.
    const bool news =
        (watched == window->windowHandle() && type == QEvent::Expose) || (watched == window && type == QEvent::Move);
    if (news && (!FFramed || FSettling)) QMetaObject::invokeMethod(this, [this] { Release(); }, Qt::QueuedConnection);
    return false;
  }

private:
  // The news that brings the window back and Qt's record in line is not always followed by an event
  // the window sees: looked at again while anything is held or the window is coming back.
  void LookAgain() {
    if (!FLookAgain.isActive()) FLookAgain.start(25, this);
  }
  void Release() {
    const bool shown = static_cast<QWidget*>(parent())->isVisible();
    const bool framed = shown && Framed();
    if (!shown || framed || (FHeld.empty() && !FSettling)) FLookAgain.stop();
    if (!framed) return;
    const std::vector<THeld> held = std::move(FHeld);
    FHeld.clear();
    for (const THeld& h : held)
      if (h.Field) FitFieldToScreen(h.Field, h.Least);
    Keep();  // widths confirmed while the window was coming back were not kept on the screen
  }

  struct THeld {
    QPointer<QLineEdit> Field;
    int Least;
  };
  std::vector<THeld> FHeld;
  QBasicTimer FLookAgain;
  QElapsedTimer FAskedAt;
  QRect FAsked;
  bool FFramed = false;
  bool FWidened = false;
  bool FSettling = false;
};

}  // namespace

void FitFieldToText(QLineEdit* field, int most) {
  field->setMinimumWidth(std::min(TextRoom(field), most));
  field->setCursorPosition(0);
}

void FitFieldToScreen(QLineEdit* field, int least) {
  QWidget* window = field->window();
  TKeepOnScreen* keeper = TKeepOnScreen::Watch(window);
  if (window->isVisible() && !keeper->Framed()) {
    keeper->Hold(field, least);
    return;
  }
  const QRect before = window->windowHandle() ? window->windowHandle()->geometry() : QRect();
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
  if (window->isVisible()) keeper->Widened(before);
  keeper->Keep();
}
