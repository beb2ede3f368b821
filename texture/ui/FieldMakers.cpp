#include "texture/ui/FieldMakers.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QSlider>

#include "components/NumberEdit.h"

TFloatEdit* MakeFloatField(QWidget* parent, const char* name, float min, float max, float step) {
  auto* e = new TFloatEdit(parent);
  e->setObjectName(name);
  e->SetMin(min);
  e->SetMax(max);
  e->SetIncrement(step);
  e->SetShowButtons(true);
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
