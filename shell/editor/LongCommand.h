#pragma once
// A command that works on the whole map for longer than a moment: for its whole run the progress
// window stands over the main window (the only window that takes input meanwhile), the cursor is
// the hourglass, and the map views keep their last picture until the command has installed its
// result, while the rest of the window goes on repainting. The command hands a part of the bar to
// each piece of its work; the window's own install work (the layer's copy, the 2D picture, the
// shadow copy) takes the rest of the bar through the window's running command.
#include <cstdint>
#include <memory>

#include "foundation/Progress.h"

class THeightMapEditorForm;
class TProgressForm;

// A resample's per-row callback (TResizeCallback with this as its argument), stepping a part of
// a command's bar once per new row.
struct TRowSteps {
  TProgress* Progress;
  int64_t Rows;
  int64_t Done = 0;
  static void Step(void* self) {
    auto& s = *static_cast<TRowSteps*>(self);
    s.Progress->Step(++s.Done, s.Rows);
  }
};

class TLongCommand : public TProgress {
public:
  // abortable: the Abort button is shown (the command asks Aborted after each part). A command
  // that leaves the map as it is (a save) passes changesMap false: the views go on painting as
  // usual and no first frame is drawn at its end.
  TLongCommand(THeightMapEditorForm& window, bool abortable, bool changesMap = true);
  ~TLongCommand() override;
  TLongCommand(const TLongCommand&) = delete;
  TLongCommand& operator=(const TLongCommand&) = delete;

  // The share from..to (fractions of the whole bar) for one part of the work.
  TProgressPart Part(double from, double to) { return TProgressPart(this, from, to); }
  // The share from where the bar stands now to where the result is installed; the views' first
  // frame of it takes the last stretch of the bar (a command that leaves the map has none).
  TProgressPart Rest() { return TProgressPart(this, FDone, FChangesMap ? kInstalled : 1.0); }
  static constexpr double kInstalled = 0.9;
  // The 3D view's mesh of the result is compiled up to here; the first frames then only draw.
  static constexpr double kMeshCompiled = 0.99;
  bool Aborted() const;
  bool ChangesMap() const { return FChangesMap; }
  // The bar at count of maximum of the whole; false once Abort was pressed.
  bool Step(int64_t count, int64_t maximum) override;

  // The resample's share of a resize's bar (measured on large maps): the install after it copies
  // the new map twice and draws its picture.
  static constexpr double kResampleShare = 0.35;

private:
  THeightMapEditorForm& FWindow;
  bool FChangesMap;
  std::unique_ptr<TProgressForm> FForm;
  double FDone = 0;
};
