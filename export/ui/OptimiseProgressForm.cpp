#include "export/ui/OptimiseProgressForm.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

#include "export/TerrainXFileExporter.h"
#include "export/progmesh/ProgressiveMesher.h"
#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "ui/WidgetGeometryLog.h"

namespace {
bool ProgressCallback(void* context) { return static_cast<TOptimiseProgressForm*>(context)->Progress(); }
}  // namespace

TOptimiseProgressForm::TOptimiseProgressForm(QWidget* owner, TTerrainXFileExporter& exporter)
    : TTextureBasicForm(QStringLiteral("OptimiseProgressForm"), owner), FExporter(exporter) {
  setWindowTitle(QStringLiteral("Optimise Progress"));
  setProperty(kProgressWindowProperty, true);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* outer = new QVBoxLayout(this);
  Initialising = new QLabel(QStringLiteral("Initialising..."), this);
  Initialising->setObjectName("Initialising");
  outer->addWidget(Initialising);
  auto* row = new QHBoxLayout;
  VerticesLabel = new QLabel(QStringLiteral("Vertices left"), this);
  VerticesLabel->setObjectName("VerticesLabel");
  Vertices = new QLineEdit(this);
  Vertices->setObjectName("Vertices");
  Vertices->setReadOnly(true);
  row->addWidget(VerticesLabel);
  row->addWidget(Vertices, 1);
  outer->addLayout(row);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  outer->addWidget(ProgressBar);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  CancelButton = new QPushButton(QStringLiteral("Abort"), this);
  CancelButton->setObjectName("CancelButton");
  ContinueButton = new QPushButton(QStringLiteral("Continue"), this);
  ContinueButton->setObjectName("ContinueButton");
  buttons->addWidget(CancelButton);
  buttons->addWidget(ContinueButton);
  buttons->addStretch();
  outer->addLayout(buttons);
  resize(300, 130);

  ContinueButton->setEnabled(false);
  VerticesLabel->hide();
  Vertices->hide();
  FTotal = exporter.GetVertexCount();
  Vertices->setText(QString::number(FTotal));

  Timer1.setSingleShot(true);
  Timer1.setInterval(kStartDelayMs);
  connect(&Timer1, &QTimer::timeout, this, &TOptimiseProgressForm::Timer1Timer);
  connect(CancelButton, &QPushButton::clicked, this, &TOptimiseProgressForm::CancelButtonClick);
  connect(ContinueButton, &QPushButton::clicked, this, &TOptimiseProgressForm::ContinueButtonClick);
}

int TOptimiseProgressForm::ShowModal() { return int(ExecModal(*this)); }

void TOptimiseProgressForm::showEvent(QShowEvent* event) {
  TTextureBasicForm::showEvent(event);
  // The run starts once, after the window has had time to paint.
  if (!FRunning && !FDone && !Timer1.isActive()) Timer1.start();
}

void TOptimiseProgressForm::Timer1Timer() {
  Timer1.stop();
  if (FRunning || FDone) return;
  bool ok = false;
  if (!FAborted) {
    FRunning = true;
    try {
      ok = FExporter.BuildProgressiveMeshes(&ProgressCallback, this);
    } catch (const std::bad_alloc&) {
      ok = false;
      FFailure = "There is not enough memory to optimise this mesh.";
    }
    FRunning = false;
    if (!ok && !FAborted && FFailure.empty()) FFailure = "The mesh could not be optimised.";
  }
  ok = ok && !FAborted;
  // A stopped or failed run leaves no reduction behind: the exporter writes at full
  // resolution again.
  if (!ok) FExporter.ClearProgressiveOrder();
  FDone = true;
  done(int(ok ? TModalResult::OK : TModalResult::Cancel));
}

bool TOptimiseProgressForm::Progress() {
  const TProgressiveMesher* mesher = FExporter.GetMesher();
  const int32_t remaining = mesher ? mesher->VerticesLeft() : 0;
  if (!FReducing) {
    FReducing = mesher && mesher->Built();
    if (FReducing) {
      Initialising->hide();
      VerticesLabel->show();
      Vertices->show();
      ContinueButton->setEnabled(true);
      FCounter = 0;
    } else if (FCounter++ % kSetupStepsPerUpdate == 0) {
      // The grid build and the first cost pass take long on large grids; "Abort" must reach the
      // window there too.
      QCoreApplication::processEvents();
    }
  } else if (++FCounter >= kReductionStepsPerUpdate) {
    const int64_t share = FTotal > 0 ? int64_t(remaining) * 100 / FTotal : 0;
    ProgressBar->setValue(100 - int(std::min<int64_t>(100, share)));
    Vertices->setText(QString::number(remaining));
    QCoreApplication::processEvents();
    FCounter = 0;
  }
  return !(FAborted || FContinued);
}

void TOptimiseProgressForm::CancelButtonClick() {
  FAborted = true;
  // Before the run has begun nothing else would end the window.
  if (!FRunning && !FDone) {
    Timer1.stop();
    FDone = true;
    done(int(TModalResult::Cancel));
  }
}

void TOptimiseProgressForm::ContinueButtonClick() { FContinued = true; }

void TOptimiseProgressForm::reject() { CancelButtonClick(); }
