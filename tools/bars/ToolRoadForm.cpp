#include "tools/bars/ToolRoadForm.h"

#include <QCheckBox>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "ui/HelpSystem.h"
#include "tools/LineTools.h"

TToolRoadForm::TToolRoadForm(QWidget* owner, TEditorServices* editor, TTerrainRoadTool* tool)
    : THMEToolBarForm(owner, editor, QStringLiteral("ToolRoadForm")), FTool(tool) {
  ToolBarPanel->resize(801, 32);
  SetHelpKeyword(ToolBarPanel, "road.htm");
  AddLabel(QStringLiteral("Brush:"));
  BrushWidth = AddGridEdit("BrushWidth");
  BrushWidth->SetValue(5);
  AddLabel(QStringLiteral("Height Adjust:"));
  HeightAdjust = AddHeightEdit("HeightAdjust", -32767, 32767, -4000, 4000);
  HeightAdjust->SetValue(1);
  StraightRoads = AddCheckBox("StraightRoads", QStringLiteral("Straight roads"));
  RampMode = AddCheckBox("RampMode", QStringLiteral("Ramp Mode"));
  SmoothEdges = AddCheckBox("SmoothEdges", QStringLiteral("Smooth edges:"));
  EdgeSmoothStrength = AddFractionEdit("EdgeSmoothStrength");
  RegisterConvertEdits();
  if (!FTool) return;

  int32_t width = FTool->GetWidth();
  bool smooth = FTool->GetSmoothEdges();
  if (RegistryFormSaver.OpenRegistry()) {
    // The width reaches the tool in every case, so that the 3D view's brush circle shows it.
    LoadInteger("BrushWidth", BrushWidth, width, width);
    int32_t adjust = 0;
    if (LoadInteger("HeightAdjust", HeightAdjust, FTool->GetHeightAdjust(), adjust)) FTool->SetHeightAdjust(adjust);
    bool flag = false;
    if (LoadBool("RampMode", RampMode, FTool->GetRampMode(), flag)) FTool->SetRampMode(flag);
    if (LoadBool("SmoothEdges", SmoothEdges, smooth, smooth)) FTool->SetSmoothEdges(smooth);
    if (LoadBool("StraightRoads", StraightRoads, FTool->GetStraightRoads(), flag)) FTool->SetStraightRoads(flag);
    float strength = 0;
    if (LoadFloat("EdgeSmoothStrength", EdgeSmoothStrength, FTool->GetEdgeSmoothStrength(), strength))
      FTool->SetEdgeSmoothStrength(strength);
    LoadFirstUnit("BrushWidthFirstUnit", BrushWidth);
    LoadFirstUnit("HeightAdjustFirstUnit", HeightAdjust);
    RegistryFormSaver.CloseRegistry();
  } else {
    // Without a store every control shows the tool's own setting, so that what the bar shows is
    // what the tool does.
    BrushWidth->SetValue(width);
    HeightAdjust->SetValue(FTool->GetHeightAdjust());
    RampMode->setChecked(FTool->GetRampMode());
    SmoothEdges->setChecked(smooth);
    StraightRoads->setChecked(FTool->GetStraightRoads());
    EdgeSmoothStrength->SetValue(FTool->GetEdgeSmoothStrength());
  }
  EdgeSmoothStrength->SetEnabled(smooth);
  FTool->SetWidth(width);

  BrushWidth->OnChange = [this](QObject*) { BrushWidthChange(); };
  HeightAdjust->OnChange = [this](QObject*) { HeightAdjustChange(); };
  EdgeSmoothStrength->OnChange = [this](QObject*) { EdgeSmoothStrengthChange(); };
  connect(StraightRoads, &QCheckBox::toggled, this, [this] { StraightRoadsClick(); });
  connect(RampMode, &QCheckBox::toggled, this, [this] { RampModeClick(); });
  connect(SmoothEdges, &QCheckBox::toggled, this, [this] { SmoothEdgesClick(); });
}

TToolRoadForm::~TToolRoadForm() {
  if (!FTool || !RegistryFormSaver.OpenRegistry()) return;
  RegistryFormSaver.SaveInteger("BrushWidth", FTool->GetWidth());
  RegistryFormSaver.SaveInteger("HeightAdjust", FTool->GetHeightAdjust());
  RegistryFormSaver.SaveBool("RampMode", FTool->GetRampMode());
  RegistryFormSaver.SaveBool("SmoothEdges", FTool->GetSmoothEdges());
  RegistryFormSaver.SaveBool("StraightRoads", FTool->GetStraightRoads());
  RegistryFormSaver.SaveFloat("EdgeSmoothStrength", FTool->GetEdgeSmoothStrength());
  SaveFirstUnit("HeightAdjustFirstUnit", HeightAdjust);
  SaveFirstUnit("BrushWidthFirstUnit", BrushWidth);
  RegistryFormSaver.CloseRegistry();
}

void TToolRoadForm::BrushWidthChange() { FTool->SetWidth(TruncToInt(BrushWidth->GetValue())); }

void TToolRoadForm::HeightAdjustChange() { FTool->SetHeightAdjust(TruncToInt(HeightAdjust->GetValue())); }

void TToolRoadForm::RampModeClick() { FTool->SetRampMode(RampMode->isChecked()); }

void TToolRoadForm::SmoothEdgesClick() {
  FTool->SetSmoothEdges(SmoothEdges->isChecked());
  EdgeSmoothStrength->SetEnabled(SmoothEdges->isChecked());
}

void TToolRoadForm::StraightRoadsClick() { FTool->SetStraightRoads(StraightRoads->isChecked()); }

void TToolRoadForm::EdgeSmoothStrengthChange() { FTool->SetEdgeSmoothStrength(float(EdgeSmoothStrength->GetValue())); }
