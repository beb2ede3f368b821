#include "tools/bars/ToolSmoothForm.h"

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "ui/HelpSystem.h"
#include "tools/BrushTools.h"

TToolSmoothForm::TToolSmoothForm(QWidget* owner, TEditorServices* editor, TTerrainFilterTool* tool)
    : TToolSmoothForm(owner, editor, tool, QStringLiteral("ToolSmoothForm"), "smooth.htm") {}

TToolSmoothForm::TToolSmoothForm(QWidget* owner, TEditorServices* editor, TTerrainFilterTool* tool,
                                 const QString& name, const char* help)
    : THMEToolBarForm(owner, editor, name), FTool(tool) {
  SetHelpKeyword(ToolBarPanel, help);
  AddLabel(QStringLiteral("Brush:"));
  BrushWidth = AddGridEdit("BrushWidth");
  AddLabel(QStringLiteral("Strength:"));
  // A plain fraction: it has no second unit, so no scale either.
  Strength = AddFractionEdit("Strength");
  RegisterConvertEdits();
  if (!FTool) return;

  int32_t width = FTool->GetWidth();
  if (RegistryFormSaver.OpenRegistry()) {
    // The width reaches the tool in every case, so that the 3D view's brush circle shows it.
    LoadInteger("BrushWidth", BrushWidth, width, width);
    float strength = 0;
    if (LoadFloat("Strength", Strength, FTool->GetStrength(), strength)) FTool->SetStrength(strength);
    LoadFirstUnit("BrushWidthFirstUnit", BrushWidth);
    RegistryFormSaver.CloseRegistry();
  } else {
    BrushWidth->SetValue(width);
    Strength->SetValue(FTool->GetStrength());
  }
  FTool->SetWidth(width);

  BrushWidth->OnChange = [this](QObject*) { BrushWidthChange(); };
  Strength->OnChange = [this](QObject*) { StrengthChange(); };
}

TToolSmoothForm::~TToolSmoothForm() {
  if (!FTool || !RegistryFormSaver.OpenRegistry()) return;
  RegistryFormSaver.SaveInteger("BrushWidth", FTool->GetWidth());
  RegistryFormSaver.SaveFloat("Strength", FTool->GetStrength());
  SaveFirstUnit("BrushWidthFirstUnit", BrushWidth);
  RegistryFormSaver.CloseRegistry();
}

void TToolSmoothForm::BrushWidthChange() { FTool->SetWidth(TruncToInt(BrushWidth->GetValue())); }

void TToolSmoothForm::StrengthChange() { FTool->SetStrength(float(Strength->GetValue())); }
