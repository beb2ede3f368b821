#include "tools/bars/ToolLevelForm.h"

#include <QCheckBox>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "ui/HelpSystem.h"
#include "tools/BrushTools.h"

TToolLevelForm::TToolLevelForm(QWidget* owner, TEditorServices* editor, TTerrainLevelTool* tool)
    : THMEToolBarForm(owner, editor, QStringLiteral("ToolLevelForm")), FTool(tool) {
  SetHelpKeyword(ToolBarPanel, "level.htm");
  AddLabel(QStringLiteral("Brush:"));
  BrushWidth = AddGridEdit("BrushWidth");
  AddLabel(QStringLiteral("Level Height:"));
  LevelHeight = AddHeightEdit("LevelHeight", -32767, 32767, -32767, 32767);
  IsAbsoluteHeight = AddCheckBox("IsAbsoluteHeight", QStringLiteral("Is Absolute Height"));
  RegisterConvertEdits();
  if (!FTool) return;

  int32_t width = FTool->GetWidth();
  if (RegistryFormSaver.OpenRegistry()) {
    // The width reaches the tool in every case, so that the 3D view's brush circle shows it.
    LoadInteger("BrushWidth", BrushWidth, width, width);
    int32_t height = 0;
    if (LoadInteger("LevelHeight", LevelHeight, FTool->GetLevelHeight(), height)) FTool->SetLevelHeight(height);
    bool absolute = true;
    if (LoadBool("IsAbsoluteHeight", IsAbsoluteHeight, FTool->GetAbsoluteHeight(), absolute))
      FTool->SetAbsoluteHeight(absolute);
    LoadFirstUnit("BrushWidthFirstUnit", BrushWidth);
    LoadFirstUnit("LevelHeightFirstUnit", LevelHeight);
    RegistryFormSaver.CloseRegistry();
  } else {
    BrushWidth->SetValue(width);
    LevelHeight->SetValue(FTool->GetLevelHeight());
    IsAbsoluteHeight->setChecked(FTool->GetAbsoluteHeight());
  }
  FTool->SetWidth(width);

  BrushWidth->OnChange = [this](QObject*) { BrushWidthChange(); };
  LevelHeight->OnChange = [this](QObject*) { ConvertEdit1Change(); };
  connect(IsAbsoluteHeight, &QCheckBox::toggled, this, [this] { IsAbsoluteHeightClick(); });
}

TToolLevelForm::~TToolLevelForm() {
  if (!FTool || !RegistryFormSaver.OpenRegistry()) return;
  RegistryFormSaver.SaveInteger("BrushWidth", FTool->GetWidth());
  RegistryFormSaver.SaveInteger("LevelHeight", FTool->GetLevelHeight());
  // What the user sees is what is stored.
  RegistryFormSaver.SaveBool("IsAbsoluteHeight", PanelAlive() ? IsAbsoluteHeight->isChecked() : FTool->GetAbsoluteHeight());
  SaveFirstUnit("BrushWidthFirstUnit", BrushWidth);
  SaveFirstUnit("LevelHeightFirstUnit", LevelHeight);
  RegistryFormSaver.CloseRegistry();
}

void TToolLevelForm::BrushWidthChange() { FTool->SetWidth(TruncToInt(BrushWidth->GetValue())); }

void TToolLevelForm::ConvertEdit1Change() { FTool->SetLevelHeight(TruncToInt(LevelHeight->GetValue())); }

void TToolLevelForm::IsAbsoluteHeightClick() { FTool->SetAbsoluteHeight(IsAbsoluteHeight->isChecked()); }
