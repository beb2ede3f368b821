#pragma once
// The progress window of long operations. The work calls Step once per unit of work; Step shows
// the percentage done, lets pending events through and returns false once Abort was pressed.
// While the window is up the rest of the editor takes no input, so no second command can start
// inside the work's own Step calls.
#include <cstdint>

#include "foundation/Progress.h"
#include "ui/BasicForm.h"

class QProgressBar;
class QPushButton;

class TProgressForm : public TTextureBasicForm, public TProgress {
  Q_OBJECT
public:
  static constexpr int kBorderWidth = 4;

  explicit TProgressForm(QWidget* parent = nullptr);

  // The number of steps that make 100 %; the count is kept.
  void SetMax(int maximum);
  void ShowAbort(bool show);
  bool Step();
  // For model code: count of maximum steps done.
  bool Step(int64_t count, int64_t maximum) override;
  void AbortButtonClick();

  bool Aborted() const { return FAborted; }
  int ClientHeight() const { return height() - 2 * kBorderWidth; }

  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* AbortButton = nullptr;

private:
  bool Advance();

  int64_t FCount = 0;
  int64_t FMax = 1;
  bool FAborted = false;
};
