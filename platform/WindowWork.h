#pragma once
// Long work a window does on the user-interface thread before it closes, such as an export written
// by its OK button while the window stays open for the person to mend a refusal. The work says when
// it begins, how far its own steps are and when it ends; whoever shows the program's progress (the
// plug-in host) shows its progress window over the window once the work lasts, lets the window
// system's events through so the program keeps answering, and offers Abort once the work reports
// steps it can stop at. Nobody watching, the work just runs.
//
// Said through events sent to the application object: a plug-in module builds its own copy of this
// layer's functions, so a variable here would not be the program's, but the application is one.
#include <QEvent>

#include <cstdint>

#include "foundation/Progress.h"

class TWindowWorkEvent : public QEvent {
public:
  static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 0x57);
  enum TStage { Begin, Step, End };

  TWindowWorkEvent(TStage stage, int64_t count = 0, int64_t maximum = 0)
      : QEvent(kType), Stage(stage), Count(count), Maximum(maximum) {}

  const TStage Stage;
  const int64_t Count;
  const int64_t Maximum;
  // Set by the watcher of a Step: the person asked the work to stop.
  bool Stop = false;
};

// The work of a window, from construction to destruction.
class TWindowWork {
public:
  TWindowWork();
  ~TWindowWork();
  TWindowWork(const TWindowWork&) = delete;
  TWindowWork& operator=(const TWindowWork&) = delete;
};

// The steps of the window's work under way, for a writer deep inside it: Step answers false once
// the person asked the work to stop (never outside a window's work).
class TWindowWorkSteps : public TProgress {
public:
  bool Step(int64_t count, int64_t maximum) override;
};
