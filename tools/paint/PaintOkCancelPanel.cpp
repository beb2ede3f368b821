#include "tools/paint/PaintOkCancelPanel.h"

#include <QPushButton>
#include <QWidget>

TPaintOkCancelPanel MakePaintOkCancelPanel(QWidget* owner, const char* name) {
  TPaintOkCancelPanel bottom;
  bottom.Panel = new QWidget(owner);
  bottom.Panel->setObjectName(name);
  bottom.Panel->setMinimumHeight(36);
  bottom.Ok = new QPushButton(QStringLiteral("Ok"), bottom.Panel);
  bottom.Ok->setObjectName("OkButton");
  bottom.Ok->setDefault(true);
  bottom.Cancel = new QPushButton(QStringLiteral("Cancel"), bottom.Panel);
  bottom.Cancel->setObjectName("CancelButton");
  return bottom;
}
