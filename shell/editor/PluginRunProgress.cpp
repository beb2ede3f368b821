#include "shell/editor/PluginRunProgress.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "ui/ProgressForm.h"

TPluginRunProgress::TPluginRunProgress(QWidget* owner) : FOwner(owner) {}

TPluginRunProgress::~TPluginRunProgress() { End(); }

void TPluginRunProgress::Begin(int64_t mapSamples) {
  End();
  FRunning = true;
  FMapSamples = std::max<int64_t>(mapSamples, 1);
  std::fill(std::begin(FCounts), std::end(FCounts), 0);
  FCalls = 0;
  FTiming = false;
}

void TPluginRunProgress::End() {
  Hide();
  FForm.reset();
  FRunning = false;
}

double TPluginRunProgress::Done() const {
  const double passes = double(*std::max_element(std::begin(FCounts), std::end(FCounts))) / double(FMapSamples);
  // The first pass fills the bar to nine tenths; what follows closes in on its end.
  return passes <= 0.9 ? passes : 1.0 - 0.1 * std::exp(-(passes - 0.9) * 2.0);
}

bool TPluginRunProgress::Showing() const { return FForm && FForm->isVisible(); }

void TPluginRunProgress::Look() {
  if (!FRunning) return;
  const TClock::time_point now = TClock::now();
  // The clock starts with the sample work, not with the module's own questions before it.
  if (!FTiming) {
    FTiming = true;
    FWorkStart = now;
    return;
  }
  if (!Showing()) {
    // A window of the module's own stands in front (a dialog reading samples for its preview):
    // the run waits on its user, not on its work.
    if (now - FWorkStart < kShowAfter || QApplication::activeModalWidget()) return;
    Show();
  }
  if (now - FLastPump < kPumpEvery) return;
  FLastPump = now;
  FForm->Step(int64_t(Done() * 1000000.0), 1000000);
}

void TPluginRunProgress::Show() {
  if (!FForm) FForm = std::make_unique<TProgressForm>(FOwner);
  FForm->ShowAbort(false);
  FForm->show();
  if (!FCursorSet) QApplication::setOverrideCursor(Qt::WaitCursor);
  FCursorSet = true;
  qApp->installEventFilter(this);
  FLastPump = TClock::time_point();
}

void TPluginRunProgress::Hide() {
  if (FForm && FForm->isVisible()) {
    qApp->removeEventFilter(this);
    FForm->hide();
  }
  if (FCursorSet) QApplication::restoreOverrideCursor();
  FCursorSet = false;
  // Work after whatever hid the window is timed afresh.
  FTiming = false;
}

bool TPluginRunProgress::eventFilter(QObject* watched, QEvent* event) {
  // Another window of the program shows (the module's dialog or message, a resize's own progress):
  // it takes the screen, and the run's window steps aside until the sample work goes on.
  if (event->type() == QEvent::Show && FForm && watched != FForm.get() && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow() && !FForm->isAncestorOf(widget) && widget->windowType() != Qt::ToolTip &&
        widget->windowType() != Qt::Popup)
      Hide();
  }
  return QObject::eventFilter(watched, event);
}
