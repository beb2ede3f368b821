#include "tools/bars/ToolSharpenForm.h"

TToolSharpenForm::TToolSharpenForm(QWidget* owner, TEditorServices* editor, TTerrainFilterTool* tool)
    : TToolSmoothForm(owner, editor, tool, QStringLiteral("ToolSharpenForm"), "sharpen.htm") {}
