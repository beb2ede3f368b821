#pragma once
// How far a plug-in's run is, learnt from the calls the module makes back into the host: the
// samples it reads or writes (heights, selection cells, normals) against the map's size. A run
// still at its sample work a moment after it began, or after its last window closed, shows a
// progress window over the main window, and
// from then on each batch of calls lets the window system's events through: the main window
// repaints and answers while input to it is held back by the modal progress window, so nothing
// can start inside the run. The module's own windows (a dialog, its closing message) take the
// screen from the progress window whenever they show, except while a window of the module is at
// work rather than waiting for its user (an export written by its OK, platform/WindowWork.h): the
// progress window then stands over it, and once that work reports steps of its own, the bar
// follows them for the rest and Abort stops the work.
#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>

class QWidget;
class TProgressForm;
class TWindowWorkEvent;

class TPluginRunProgress : public QObject {
public:
  enum TKind { kHeightReads, kHeightWrites, kSelectionReads, kSelectionWrites, kNormals, kKinds };

  // The sample work a run may go on for before the window shows; it shows within half a second.
  static constexpr std::chrono::milliseconds kShowAfter{300};
  // How often the events are let through while it shows.
  static constexpr std::chrono::milliseconds kPumpEvery{40};

  explicit TPluginRunProgress(QWidget* owner);
  ~TPluginRunProgress() override;
  TPluginRunProgress(const TPluginRunProgress&) = delete;
  TPluginRunProgress& operator=(const TPluginRunProgress&) = delete;

  // A run begins on a map of this many samples; it ends (the window closes) with End.
  void Begin(int64_t mapSamples);
  void End();
  // The map was resized during the run: later samples count against its new size.
  void MapResized(int64_t mapSamples) { FMapSamples = mapSamples > 0 ? mapSamples : 1; }

  // One sample call of a kind: a count, and once in a while a look at the clock.
  void Sample(TKind kind) {
    ++FCounts[kind];
    if ((++FCalls & (kCallsPerLook - 1)) == 0) Look();
  }

  // The share of the run done, 0 to 1: the furthest kind of sample against the map's size. A
  // second pass over the map (a module that reads twice) creeps on toward the end.
  double Done() const;
  bool Showing() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  static constexpr uint32_t kCallsPerLook = 1024;
  using TClock = std::chrono::steady_clock;
  void Look();
  void Show();
  void Hide();
  double SamplesDone() const;
  void WindowWork(TWindowWorkEvent& event);

  QWidget* FOwner;
  std::unique_ptr<TProgressForm> FForm;
  bool FRunning = false;
  bool FCursorSet = false;
  int64_t FMapSamples = 1;
  int64_t FCounts[kKinds] = {};
  uint32_t FCalls = 0;
  bool FTiming = false;
  TClock::time_point FWorkStart, FLastPump;
  // The module's window at work, while it is; its own steps once it reports them: the share done
  // when they began and the share of them done.
  bool FWindowWorking = false;
  QWidget* FWorkWindow = nullptr;
  bool FStepping = false;
  double FStepsFrom = 0.0, FStepsDone = 0.0;
};
