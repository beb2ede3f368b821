#include "ui/ProgressForm.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>

#include "ui/WidgetGeometryLog.h"

namespace {
constexpr int kClientWidth = 271;
}

TProgressForm::TProgressForm(QWidget* parent) : TTextureBasicForm("ProgressForm", parent) {
  setWindowTitle("Progress");
  setProperty(kProgressWindowProperty, true);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  setWindowModality(Qt::ApplicationModal);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setGeometry(kBorderWidth + 0, kBorderWidth + 4, 265, 17);

  AbortButton = new QPushButton("Abort", this);
  AbortButton->setObjectName("AbortButton");
  AbortButton->setGeometry(kBorderWidth + 104, kBorderWidth + 27, 75, 25);
  connect(AbortButton, &QPushButton::clicked, this, &TProgressForm::AbortButtonClick);

  FCount = 0;
  FMax = 1;
  FAborted = false;
  ShowAbort(false);
}

void TProgressForm::SetMax(int maximum) { FMax = maximum; }

void TProgressForm::ShowAbort(bool show) {
  AbortButton->setVisible(show);
  AbortButton->setEnabled(show);
  const QWidget* last = show ? static_cast<QWidget*>(AbortButton) : static_cast<QWidget*>(ProgressBar1);
  const int clientHeight = (last->y() - kBorderWidth) + last->height() + 4;
  setFixedSize(kClientWidth + 2 * kBorderWidth, clientHeight + 2 * kBorderWidth);
}

bool TProgressForm::Step() {
  ++FCount;
  return Advance();
}

bool TProgressForm::Step(int64_t count, int64_t maximum) {
  FCount = count;
  FMax = maximum;
  return Advance();
}

bool TProgressForm::Advance() {
  // A maximum of 0 or less counts as done rather than dividing by it.
  ProgressBar1->setValue(ProgressPercent(FCount, FMax));
  QCoreApplication::processEvents();
  return !FAborted;
}

void TProgressForm::AbortButtonClick() { FAborted = true; }
