#include "tools/bars/ToolBars.h"

#include <memory>

#include "tools/BrushTools.h"
#include "tools/LineTools.h"
#include "tools/SelectTools.h"
#include "tools/MeshTools.h"
#include "tools/bars/ToolBuildForm.h"
#include "tools/bars/ToolLevelForm.h"
#include "tools/bars/ToolLineForm.h"
#include "tools/bars/ToolMeshAxisForm.h"
#include "tools/bars/ToolMeshLevelForm.h"
#include "tools/bars/ToolMeshScaleForm.h"
#include "tools/bars/ToolNoiseForm.h"
#include "tools/bars/ToolRoadForm.h"
#include "tools/bars/ToolSelectForm.h"
#include "tools/bars/ToolSharpenForm.h"
#include "tools/bars/ToolSmoothForm.h"
#include "tools/bars/ToolPaintForm.h"
#include "tools/paint/TerrainPaintTool.h"

namespace {

template <class Bar, class Tool>
THMEToolBarForm* MakeBar(TTerrainTool& tool) {
  auto* t = dynamic_cast<Tool*>(&tool);
  return t ? new Bar(nullptr, tool.GetEditor(), t) : nullptr;
}

// The bar of the tool's kind; none for the tools that have no bar (pan, overview) and without a
// main window to dock into.
std::unique_ptr<QWidget> MakeToolBar(TTerrainTool& tool) {
  if (!tool.GetEditor()) return nullptr;
  THMEToolBarForm* bar = nullptr;
  switch (tool.GetToolId()) {
    case tiBuild:
    case tiDig: bar = MakeBar<TToolBuildForm, TTerrainBuildTool>(tool); break;
    case tiLevel: bar = MakeBar<TToolLevelForm, TTerrainLevelTool>(tool); break;
    case tiSmooth: bar = MakeBar<TToolSmoothForm, TTerrainFilterTool>(tool); break;
    case tiSharpen: bar = MakeBar<TToolSharpenForm, TTerrainFilterTool>(tool); break;
    case tiNoise: bar = MakeBar<TToolNoiseForm, TTerrainNoiseTool>(tool); break;
    case tiLines: bar = MakeBar<TToolLineForm, TTerrainLineTool>(tool); break;
    case tiRoad: bar = MakeBar<TToolRoadForm, TTerrainRoadTool>(tool); break;
    case tiSelectRect:
    case tiSelectFreehand: bar = MakeBar<TToolSelectForm, TTerrainSelectTool>(tool); break;
    case tiPaint: bar = MakeBar<TToolPaintForm, TTerrainPaintTool>(tool); break;
    case tiMeshShift: bar = MakeBar<TToolMeshShiftForm, TTerrainMeshTool>(tool); break;
    case tiMeshRotate: bar = MakeBar<TToolMeshRotateForm, TTerrainMeshTool>(tool); break;
    case tiMeshScale: bar = MakeBar<TToolMeshScaleForm, TTerrainMeshTool>(tool); break;
    case tiMeshLevelUnder: bar = MakeBar<TToolMeshLevelForm, TTerrainMeshLevelUnderTool>(tool); break;
    default: break;
  }
  std::unique_ptr<QWidget> owned(bar);
  if (bar) bar->Dock();
  return owned;
}

}  // namespace

void InstallToolBars(const QPixmap& brushImage) {
  SetToolBarBrushImage(brushImage);
  SetToolBarFactory(&MakeToolBar);
}

void UninstallToolBars() { SetToolBarFactory(nullptr); }
