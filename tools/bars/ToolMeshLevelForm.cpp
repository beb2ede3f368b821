#include "tools/bars/ToolMeshLevelForm.h"

#include <QPushButton>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "ui/HelpSystem.h"
#include "services/EditorServices.h"
#include "tools/MeshTools.h"

TToolMeshLevelForm::TToolMeshLevelForm(QWidget* owner, TEditorServices* editor, TTerrainMeshLevelUnderTool* tool)
    : THMEToolBarForm(owner, editor, QStringLiteral("ToolMeshLevelForm")), FTool(tool) {
  SetHelpKeyword(ToolBarPanel, "objectSelection.htm");
  LevelButton = new QPushButton(QStringLiteral("Level Beneath"), ToolBarPanel);
  LevelButton->setObjectName("LevelButton");
  AddToPanel(LevelButton);
  AddLabel(QStringLiteral("Extra Area:"));
  ExtraArea = new TConvertEdit(ToolBarPanel);
  ExtraArea->setObjectName("ExtraArea");
  ExtraArea->setFixedWidth(110);
  ExtraArea->SetNominalMax(100);
  ExtraArea->SetMaxValue(100);
  ExtraArea->SetMinValue(-100);
  ExtraArea->SetNominalMin(-100);
  ExtraArea->SetIncrement(1);
  ExtraArea->SetShowButtons(true);
  ExtraArea->SetShowValuePanel(true);
  ExtraArea->SetFirstUnitName(QStringLiteral("grid units"));
  ExtraArea->SetFirstUnitAbbr(QStringLiteral("g"));
  ExtraArea->SetSecondUnitName(QStringLiteral("metres"));
  ExtraArea->SetSecondUnitAbbr(QStringLiteral("m"));
  TEditorServices* services = FEditor;
  ExtraArea->OnGetScale = [services](QObject*, double& scale) {
    if (services) scale = GetCellSizeFactor(services);
  };
  AddToPanel(ExtraArea);
  RegisterConvertEdits();
  if (!FTool) return;

  if (RegistryFormSaver.OpenRegistry()) {
    int32_t extra = FTool->GetExtraArea();
    if (LoadInteger("ExtraArea", ExtraArea, extra, extra)) FTool->SetExtraArea(extra);
    LoadFirstUnit("ExtraAreaFirstUnit", ExtraArea);
    RegistryFormSaver.CloseRegistry();
  } else {
    ExtraArea->SetValue(FTool->GetExtraArea());
  }
  ExtraArea->OnChange = [this](QObject*) { ExtraAreaChange(); };
  connect(LevelButton, &QAbstractButton::clicked, this, [this] { LevelButtonClick(); });
}

TToolMeshLevelForm::~TToolMeshLevelForm() {
  if (!FTool || !RegistryFormSaver.OpenRegistry()) return;
  RegistryFormSaver.SaveInteger("ExtraArea", FTool->GetExtraArea());
  SaveFirstUnit("ExtraAreaFirstUnit", ExtraArea);
  RegistryFormSaver.CloseRegistry();
}

// Whole cells, truncated toward zero: -2.7 grid units are -2 cells.
void TToolMeshLevelForm::ExtraAreaChange() { FTool->SetExtraArea(TruncToInt(ExtraArea->GetValue())); }

void TToolMeshLevelForm::LevelButtonClick() { FTool->LevelBeneath(); }
