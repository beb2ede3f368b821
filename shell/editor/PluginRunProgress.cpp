#include "shell/editor/PluginRunProgress.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/WindowWork.h"
#include "ui/ProgressForm.h"

TPluginRunProgress::TPluginRunProgress(QWidget* owner) : FOwner(owner) {}

TPluginRunProgress::~TPluginRunProgress() { End(); }

void TPluginRunProgress::Begin(int64_t mapSamples) {
  End();
  FRunning = true;
  FMapSamples = std::max<int64_t>(mapSamples, 1);
  std::fill(std::begin(FCounts), std::end(FCounts), 0);
  FCalls = 0;
  FTiming = true;
  FWorkStart = TClock::now();
  FWindowWorking = false;
  FWorkWindow = nullptr;
  FStepping = false;
  // The run's own windows (a file question, the module's dialog) are watched for the whole run:
  // the wait for their user is no work, and the clock starts again as each closes.
  qApp->installEventFilter(this);
}

void TPluginRunProgress::End() {
  Hide();
  if (qApp) qApp->removeEventFilter(this);
  FForm.reset();
  FRunning = false;
}

double TPluginRunProgress::Done() const {
  return FStepping ? FStepsFrom + (1.0 - FStepsFrom) * FStepsDone : SamplesDone();
}

double TPluginRunProgress::SamplesDone() const {
  const double passes = double(*std::max_element(std::begin(FCounts), std::end(FCounts))) / double(FMapSamples);
  // The first pass fills the bar to nine tenths; what follows closes in on its end.
  return passes <= 0.9 ? passes : 1.0 - 0.1 * std::exp(-(passes - 0.9) * 2.0);
}

bool TPluginRunProgress::Showing() const { return FForm && FForm->isVisible(); }

void TPluginRunProgress::Look() {
  if (!FRunning) return;
  const TClock::time_point now = TClock::now();
  // After the window stepped aside for another, the clock starts again with the sample work.
  if (!FTiming) {
    FTiming = true;
    FWorkStart = now;
    return;
  }
  if (!Showing()) {
    // A window of the module's own stands in front (a dialog reading samples for its preview):
    // the run waits on its user, not on its work, unless that window said it is at work.
    const QWidget* modal = QApplication::activeModalWidget();
    if (now - FWorkStart < kShowAfter || (modal && !(FWindowWorking && modal == FWorkWindow))) return;
    Show();
  }
  if (now - FLastPump < kPumpEvery) return;
  FLastPump = now;
  FForm->Step(int64_t(Done() * 1000000.0), 1000000);
}

void TPluginRunProgress::Show() {
  if (!FForm) FForm = std::make_unique<TProgressForm>(FOwner);
  FForm->ShowAbort(FStepping);
  FForm->show();
  if (!FCursorSet) QApplication::setOverrideCursor(Qt::WaitCursor);
  FCursorSet = true;
  FLastPump = TClock::time_point();
}

void TPluginRunProgress::Hide() {
  if (FForm && FForm->isVisible()) FForm->hide();
  if (FCursorSet) QApplication::restoreOverrideCursor();
  FCursorSet = false;
  // Work after whatever hid the window is timed afresh.
  FTiming = false;
}

void TPluginRunProgress::WindowWork(TWindowWorkEvent& event) {
  switch (event.Stage) {
    case TWindowWorkEvent::Begin:
      // A fresh progress window for each work, so an Abort pressed before does not stop this one,
      // and a bar from its start: what the window read before (a preview, an aborted try) is no
      // part of this work.
      Hide();
      FForm.reset();
      std::fill(std::begin(FCounts), std::end(FCounts), 0);
      FWindowWorking = true;
      FWorkWindow = QApplication::activeModalWidget();
      FStepping = false;
      FTiming = true;
      FWorkStart = TClock::now();
      break;
    case TWindowWorkEvent::Step:
      if (!FWindowWorking) break;
      FStepsDone = event.Maximum > 0 ? std::clamp(double(event.Count) / double(event.Maximum), 0.0, 1.0) : 1.0;
      if (!FStepping) {
        FStepping = true;
        FStepsFrom = SamplesDone();
        if (Showing()) FForm->ShowAbort(true);
      }
      Look();
      if (FForm && FForm->Aborted()) event.Stop = true;
      break;
    case TWindowWorkEvent::End: {
      // The window closes or takes its user back: the progress goes with the work, and a window
      // left open (the work stopped) has the keys again.
      const bool shown = Showing();
      Hide();
      if (shown && FWorkWindow) FWorkWindow->activateWindow();
      FWindowWorking = false;
      FWorkWindow = nullptr;
      FStepping = false;
      break;
    }
  }
}

bool TPluginRunProgress::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == TWindowWorkEvent::kType) {
    if (FRunning) WindowWork(*static_cast<TWindowWorkEvent*>(event));
    return false;
  }
  if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType() &&
      (!FForm || (watched != FForm.get() && !FForm->isAncestorOf(static_cast<QWidget*>(watched))))) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow() && widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Popup) {
      if (type == QEvent::Show) {
        // Another window of the program shows (the module's dialog or message, a resize's own
        // progress): it takes the screen, and the run's window steps aside until the work goes on.
        Hide();
      } else {
        // A window of the run closed: its user's time was no work.
        FTiming = true;
        FWorkStart = TClock::now();
      }
    }
  }
  return QObject::eventFilter(watched, event);
}
