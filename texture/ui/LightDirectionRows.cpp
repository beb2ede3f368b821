#include "texture/ui/LightDirectionRows.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>

#include "components/NumberEdit.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/FieldMakers.h"

TLightDirectionRows AddLightDirectionRows(QWidget* group, QGridLayout* grid, int labelSpan) {
  TLightDirectionRows rows;
  rows.X = MakeFloatField(group, "Lightx", -1, 1, 0.1f);
  rows.Y = MakeFloatField(group, "Lighty", -1, 1, 0.1f);
  rows.Z = MakeFloatField(group, "Lightz", -1, 1, 0.1f);
  grid->addWidget(new QLabel(QStringLiteral("Light Direction:"), group), 0, 0, 1, labelSpan);
  grid->addWidget(new QLabel(QStringLiteral("X"), group), 1, 0);
  grid->addWidget(rows.X, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Y"), group), 2, 0);
  grid->addWidget(rows.Y, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Z"), group), 3, 0);
  grid->addWidget(rows.Z, 3, 1);
  rows.Sun = new TBitmapImage(group);
  rows.Sun->setObjectName("LightPosImage");
  rows.Sun->setFixedSize(96, 96);
  grid->addWidget(rows.Sun, 1, 2, 3, 1);
  rows.Height = new QScrollBar(Qt::Vertical, group);
  rows.Height->setObjectName("LightHeight");
  rows.Height->setRange(0, 100);
  grid->addWidget(rows.Height, 1, 3, 3, 1);
  rows.Influence = MakeTrackBar(group, "LightInfluence", 0, 100);
  grid->addWidget(new QLabel(QStringLiteral("Light Influence:"), group), 4, 0);
  grid->addWidget(rows.Influence, 4, 1, 1, 3);
  return rows;
}
