#pragma once
// The option bar of the sharpen tool: the smooth tool's bar under its own window name, so that
// the two tools keep their settings apart.
#include "tools/bars/ToolSmoothForm.h"

class TToolSharpenForm : public TToolSmoothForm {
public:
  TToolSharpenForm(QWidget* owner, TEditorServices* editor, TTerrainFilterTool* tool);
};
