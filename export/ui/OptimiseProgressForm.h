#pragma once
// "Optimise Progress": runs the progressive mesher over the exporter's grid, once, shortly after
// the window shows, and shows how many vertices are left while the reduction runs. "Abort" stops
// the run at any phase and ends with Cancel; "Continue" (offered once the reduction has begun)
// stops it where it is and ends with OK, the count reached then being the lowest the preview
// offers.
//
// The run happens on the window's own thread: the window stays responsive because pending events
// are processed from inside the run (every tenth reduction step, and regularly while the grid
// and the first costs are built).
#include <QTimer>

#include <cstdint>
#include <string>

#include "ui/BasicForm.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TTerrainXFileExporter;

class TOptimiseProgressForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // Reduction steps between two updates of the window.
  static constexpr int kReductionStepsPerUpdate = 10;
  // Steps of the grid build and first cost pass between two looks at pending events.
  static constexpr int kSetupStepsPerUpdate = 64;
  static constexpr int kStartDelayMs = 100;

  TOptimiseProgressForm(QWidget* owner, TTerrainXFileExporter& exporter);

  // Shows the window through the dialog service; OK when the run ended by itself or by
  // "Continue".
  int ShowModal();

  // The run: stops the timer, builds the progressive meshes and closes the window with OK or
  // Cancel.
  void Timer1Timer();
  void CancelButtonClick();
  void ContinueButtonClick();
  // Called by the mesher during the run; false asks it to stop.
  bool Progress();

  bool Aborted() const { return FAborted; }
  bool Continued() const { return FContinued; }
  bool Running() const { return FRunning; }
  // Why the run failed other than by "Abort" (empty when it did not).
  const std::string& Failure() const { return FFailure; }

  QLabel* Initialising = nullptr;
  QLabel* VerticesLabel = nullptr;
  QLineEdit* Vertices = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* ContinueButton = nullptr;
  QTimer Timer1{this};

protected:
  void showEvent(QShowEvent* event) override;
  // Escape and the window's close box count as "Abort": the window cannot go while the run is
  // inside it, so the run is stopped and ends the window itself.
  void reject() override;

private:
  TTerrainXFileExporter& FExporter;
  bool FAborted = false;
  bool FContinued = false;
  bool FReducing = false;
  bool FRunning = false;
  bool FDone = false;
  int FCounter = 0;
  int32_t FTotal = 0;
  std::string FFailure;
};
