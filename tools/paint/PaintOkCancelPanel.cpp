#include "tools/paint/PaintOkCancelPanel.h"

#include <QHBoxLayout>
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
  // A layout rather than placing the buttons at each resize: the panel then asks for the room both
  // buttons need, so the dialog can never be narrower than they are, even before it is polished.
  auto* row = new QHBoxLayout(bottom.Panel);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(8);
  row->addStretch(1);
  row->addWidget(bottom.Ok);
  row->addWidget(bottom.Cancel);
  row->addStretch(1);
  return bottom;
}
