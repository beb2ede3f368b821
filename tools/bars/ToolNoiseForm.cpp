#include "tools/bars/ToolNoiseForm.h"

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "ui/HelpSystem.h"
#include "tools/BrushTools.h"

TToolNoiseForm::TToolNoiseForm(QWidget* owner, TEditorServices* editor, TTerrainNoiseTool* tool)
    : THMEToolBarForm(owner, editor, QStringLiteral("ToolNoiseForm")), FTool(tool) {
  SetHelpKeyword(ToolBarPanel, "noise.htm");
  AddLabel(QStringLiteral("Brush:"));
  BrushWidth = AddGridEdit("BrushWidth");
  AddLabel(QStringLiteral("Noise Level:"));
  LevelHeight = AddHeightEdit("LevelHeight", 1, 10000, 1, 100);
  LevelHeight->setToolTip(QStringLiteral("Specifies the amount the noise affects the heightmap under the brush"));
  RegisterConvertEdits();
  if (!FTool) return;

  int32_t width = FTool->GetWidth();
  if (RegistryFormSaver.OpenRegistry()) {
    // The width reaches the tool in every case, so that the 3D view's brush circle shows it.
    LoadInteger("BrushWidth", BrushWidth, width, width);
    int32_t level = 0;
    if (LoadInteger("NoiseLevel", LevelHeight, FTool->GetNoiseLevel(), level)) FTool->SetNoiseLevel(level);
    LoadFirstUnit("BrushWidthFirstUnit", BrushWidth);
    LoadFirstUnit("LevelHeightFirstUnit", LevelHeight);
    RegistryFormSaver.CloseRegistry();
  } else {
    BrushWidth->SetValue(width);
    LevelHeight->SetValue(FTool->GetNoiseLevel());
  }
  FTool->SetWidth(width);

  BrushWidth->OnChange = [this](QObject*) { BrushWidthChange(); };
  LevelHeight->OnChange = [this](QObject*) { LevelHeightChange(); };
}

TToolNoiseForm::~TToolNoiseForm() {
  if (!FTool || !RegistryFormSaver.OpenRegistry()) return;
  RegistryFormSaver.SaveInteger("BrushWidth", FTool->GetWidth());
  RegistryFormSaver.SaveInteger("NoiseLevel", FTool->GetNoiseLevel());
  SaveFirstUnit("BrushWidthFirstUnit", BrushWidth);
  SaveFirstUnit("LevelHeightFirstUnit", LevelHeight);
  RegistryFormSaver.CloseRegistry();
}

void TToolNoiseForm::BrushWidthChange() { FTool->SetWidth(TruncToInt(BrushWidth->GetValue())); }

void TToolNoiseForm::LevelHeightChange() { FTool->SetNoiseLevel(TruncToInt(LevelHeight->GetValue())); }
