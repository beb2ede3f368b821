#include "tools/bars/ToolSelectForm.h"

#include "components/ConvertEdit.h"
#include "ui/HelpSystem.h"
#include "tools/SelectTools.h"

TToolSelectForm::TToolSelectForm(QWidget* owner, TEditorServices* editor, TTerrainSelectTool* tool)
    : THMEToolBarForm(owner, editor, QStringLiteral("ToolSelectForm")), FTool(tool) {
  ToolBarPanel->setFixedHeight(32);
  SetHelpKeyword(ToolBarPanel, "select.htm");
  AddLabel(QStringLiteral("Drag Rotate:"));
  DragRotate = new TConvertEdit(ToolBarPanel);
  DragRotate->setObjectName("DragRotate");
  DragRotate->setFixedWidth(110);
  DragRotate->SetMaxValue(360);
  DragRotate->SetMinValue(0);
  DragRotate->SetNominalMax(360);
  DragRotate->SetNominalMin(0);
  DragRotate->SetIncrement(1);
  DragRotate->SetShowButtons(true);
  DragRotate->SetShowValuePanel(true);
  DragRotate->SetShowConvertButtons(false);
  DragRotate->SetValue(0);
  AddToPanel(DragRotate);
  if (!FTool) return;

  if (RegistryFormSaver.OpenRegistry()) {
    float angle = 0;
    if (LoadFloat("DragRotate", DragRotate, FTool->GetDragAngle(), angle)) FTool->SetDragAngle(angle);
    RegistryFormSaver.CloseRegistry();
  } else {
    FTool->SetDragAngle(0);
  }
  DragRotate->OnChange = [this](QObject*) { DragRotateChange(); };
}

TToolSelectForm::~TToolSelectForm() {
  if (!FTool || !RegistryFormSaver.OpenRegistry()) return;
  RegistryFormSaver.SaveFloat("DragRotate", FTool->GetDragAngle());
  RegistryFormSaver.CloseRegistry();
}

void TToolSelectForm::DragRotateChange() {
  if (FTool) FTool->SetDragAngle(float(DragRotate->GetValue()));
}
