#include "texture/ui/FieldMakers.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "components/NumberEdit.h"

#include <algorithm>
#include <cmath>

TFloatEdit* MakeFloatField(QWidget* parent, const char* name, float min, float max, float step) {
  auto* e = new TFloatEdit(parent);
  e->setObjectName(name);
  e->SetMin(min);
  e->SetMax(max);
  e->SetIncrement(step);
  e->SetShowButtons(true);
  // The field places its edit by hand and gives its layout no size of its own: without a minimum
  // a form squeezes it until its digits are cut. It keeps the edit's height and the width of its
  // widest value, with two decimals and the up-down buttons.
  const QFontMetrics metrics(e->Edit()->font());
  const QString widest = QString::number(std::max(std::fabs(min), std::fabs(max)), 'f', 2).prepend(min < 0 ? "-" : "");
  e->setMinimumSize(metrics.horizontalAdvance(widest) + 24, e->Edit()->height() + 1);
  return e;
}

QSlider* MakeTrackBar(QWidget* parent, const char* name, int min, int max) {
  auto* b = new QSlider(Qt::Horizontal, parent);
  b->setObjectName(name);
  b->setRange(min, max);
  return b;
}

QPushButton* AddNamedButton(QBoxLayout* column, QWidget* parent, const char* caption, const char* name) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  column->addWidget(b);
  return b;
}

TOkCancelRow AddOkCancelRow(QBoxLayout* outer, QWidget* parent) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  TOkCancelRow buttons;
  buttons.Ok = AddNamedButton(row, parent, "Ok", "OkButton");
  row->addSpacing(8);
  buttons.Cancel = AddNamedButton(row, parent, "Cancel", "CancelButton");
  row->addStretch(1);
  outer->addLayout(row);
  return buttons;
}
