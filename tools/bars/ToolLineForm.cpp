#include "tools/bars/ToolLineForm.h"

#include <QPushButton>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "ui/HelpSystem.h"
#include "tools/LineTools.h"

TToolLineForm::TToolLineForm(QWidget* owner, TEditorServices* editor, TTerrainLineTool* tool)
    : THMEToolBarForm(owner, editor, QStringLiteral("ToolLineForm")), FTool(tool) {
  SetHelpKeyword(ToolBarPanel, "linetool.htm");
  AddLabel(QStringLiteral("Line width:"));
  LineWidth = AddGridEdit("LineWidth");
  NewStart = new QPushButton(QStringLiteral("New Start"), ToolBarPanel);
  NewStart->setObjectName("NewStart");
  AddToPanel(NewStart);
  RegisterConvertEdits();
  if (!FTool) return;

  int32_t width = FTool->GetWidth();
  if (RegistryFormSaver.OpenRegistry()) {
    // The width reaches the tool in every case, so that the 3D view's brush circle shows it.
    LoadInteger("LineWidth", LineWidth, width, width);
    LoadFirstUnit("LineWidthFirstUnit", LineWidth);
    RegistryFormSaver.CloseRegistry();
  } else {
    LineWidth->SetValue(width);
  }
  FTool->SetWidth(width);

  LineWidth->OnChange = [this](QObject*) { LineWidthChange(); };
  connect(NewStart, &QPushButton::clicked, this, [this] { NewStartClick(); });
}

TToolLineForm::~TToolLineForm() {
  if (!FTool || !RegistryFormSaver.OpenRegistry()) return;
  RegistryFormSaver.SaveInteger("LineWidth", FTool->GetWidth());
  SaveFirstUnit("LineWidthFirstUnit", LineWidth);
  RegistryFormSaver.CloseRegistry();
}

void TToolLineForm::LineWidthChange() { FTool->SetWidth(TruncToInt(LineWidth->GetValue())); }

void TToolLineForm::NewStartClick() { FTool->NewStart(); }
