#include "platform/WindowWork.h"

#include <QCoreApplication>

namespace {

bool Tell(TWindowWorkEvent& event) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app) QCoreApplication::sendEvent(app, &event);
  return !event.Stop;
}

}  // namespace

TWindowWork::TWindowWork() {
  TWindowWorkEvent begin(TWindowWorkEvent::Begin);
  Tell(begin);
}

TWindowWork::~TWindowWork() {
  TWindowWorkEvent end(TWindowWorkEvent::End);
  Tell(end);
}

bool TWindowWorkSteps::Step(int64_t count, int64_t maximum) {
  TWindowWorkEvent step(TWindowWorkEvent::Step, count, maximum);
  return Tell(step);
}
