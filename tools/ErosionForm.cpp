#include "tools/ErosionForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <string>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "platform/Dialogs.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "ui/NameRules.h"

namespace {

constexpr int kMinIterations = 1;
constexpr int kMaxIterations = 100;

QString ToQ(const TSimpleString& s) { return QString::fromUtf8(s.c_str()); }

float Clamped(float value, float lo, float hi) {
  if (!(value >= lo)) return lo;  // NaN too
  return std::min(value, hi);
}

}  // namespace

const std::vector<TRememberedName>& RememberedErosionLayerPlaces() {
  static const std::vector<TRememberedName> places = {{"ErosionForm", "ErosionLayerName"},
                                                      {"ErosionForm", "DepositLayerName"}};
  return places;
}

TErosionForm::TErosionForm(QWidget* owner, TErosionParams* params, THeightMapLayerList* layers,
                           THeightMapLayer* layer)
    : TTextureBasicForm("ErosionForm", owner), FParams(params), FLayers(layers), FLayer(layer) {
  setWindowTitle("Erosion");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setProperty("HelpKeyword", QString("erosion.htm"));

  auto named = [](QWidget* w, const char* name) {
    w->setObjectName(name);
    return w;
  };
  auto* grid = new QGridLayout;
  int row = 0;
  auto addRow = [&](const char* labelText, QWidget* control) {
    auto* label = new QLabel(labelText);
    label->setBuddy(control);
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
    ++row;
  };

  ErosionTypeCombo = new QComboBox;
  named(ErosionTypeCombo, "ErosionTypeCombo");
  ErosionTypeCombo->addItems({"Fluvial", "Thermal"});
  addRow("Erosion Type:", ErosionTypeCombo);

  Iterations = new TIntegerEdit;
  named(Iterations, "Iterations");
  Iterations->SetIntMin(kMinIterations);
  Iterations->SetIntMax(kMaxIterations);
  Iterations->SetIntIncrement(1);
  addRow("No of Iterations:", Iterations);

  Probability = new TConvertEdit;
  named(Probability, "Probability");
  Probability->SetMaxValue(1);
  Probability->SetIncrement(0.05f);
  Probability->SetShowConvertButtons(false);
  addRow("Pixel Probability:", Probability);

  Strength = new TConvertEdit;
  named(Strength, "Strength");
  Strength->SetMaxValue(1);
  Strength->SetIncrement(0.05f);
  Strength->SetShowConvertButtons(false);
  addRow("Strength:", Strength);

  Talus = new TFloatEdit;
  named(Talus, "Talus");
  Talus->SetMax(100);
  Talus->SetIncrement(1);
  Talus->SetShowButtons(true);
  addRow("Deposit Angle:", Talus);

  ErodeTerrain = new QCheckBox("Erode Terrain");
  named(ErodeTerrain, "ErodeTerrain");
  grid->addWidget(ErodeTerrain, row++, 0, 1, 2);

  // One mask group: its heading check box, the new/existing pair, the name edit and the list.
  auto makeGroup = [&](const char* title, const char* check, const char* useNew, const char* useExisting,
                       const char* newName, const char* newLabel, const char* list, const char* listLabel,
                       QCheckBox*& checkBox, QRadioButton*& newButton, QRadioButton*& existingButton,
                       QLineEdit*& nameEdit, QLabel*& nameLabel, QComboBox*& layerList, QLabel*& layerLabel) {
    auto* box = new QGroupBox;
    auto* g = new QGridLayout(box);
    checkBox = new QCheckBox(title);
    named(checkBox, check);
    newButton = new QRadioButton("Use new layer");
    named(newButton, useNew);
    existingButton = new QRadioButton("Use existing layer");
    named(existingButton, useExisting);
    nameEdit = new QLineEdit;
    named(nameEdit, newName);
    nameLabel = new QLabel("Layer name:");
    named(nameLabel, newLabel);
    nameLabel->setBuddy(nameEdit);
    layerList = new QComboBox;
    named(layerList, list);
    layerLabel = new QLabel("Layer name:");
    named(layerLabel, listLabel);
    layerLabel->setBuddy(layerList);
    g->addWidget(checkBox, 0, 0, 1, 2);
    g->addWidget(newButton, 1, 0, 1, 2);
    g->addWidget(nameLabel, 2, 0);
    g->addWidget(nameEdit, 2, 1);
    g->addWidget(existingButton, 3, 0, 1, 2);
    g->addWidget(layerLabel, 4, 0);
    g->addWidget(layerList, 4, 1);
    grid->addWidget(box, row++, 0, 1, 2);
  };
  makeGroup("Erosion Mask Layer", "CreateErosionMask", "UseNewErosionLayer", "UseExistingErosionLayer",
            "NewErosionLayerName", "NewErosionLayerNameLabel", "ErosionLayers", "ErosionLayersLabel",
            CreateErosionMask, UseNewErosionLayer, UseExistingErosionLayer, NewErosionLayerName,
            NewErosionLayerNameLabel, ErosionLayers, ErosionLayersLabel);
  makeGroup("Deposit Mask Layer", "CreateDepositMask", "UseNewDepositLayer", "UseExistingDepositLayer",
            "NewDepositLayerName", "NewDepositLayerNameLabel", "DepositLayers", "DepositLayersLabel",
            CreateDepositMask, UseNewDepositLayer, UseExistingDepositLayer, NewDepositLayerName,
            NewDepositLayerNameLabel, DepositLayers, DepositLayersLabel);

  Smooth = new QCheckBox("Smooth ");
  named(Smooth, "Smooth");
  grid->addWidget(Smooth, row++, 0, 1, 2);
  SmoothStrength = new TFloatEdit;
  named(SmoothStrength, "SmoothStrength");
  SmoothStrength->SetMax(1);
  SmoothStrength->SetIncrement(0.05f);
  SmoothStrength->SetShowButtons(true);
  SmoothStrengthLabel = new QLabel("Smooth strength");
  named(SmoothStrengthLabel, "SmoothStrengthLabel");
  SmoothStrengthLabel->setBuddy(SmoothStrength);
  grid->addWidget(SmoothStrengthLabel, row, 0);
  grid->addWidget(SmoothStrength, row++, 1);

  SelectionPathStart = new QCheckBox("Use Selection mask to control start of erosion paths");
  named(SelectionPathStart, "SelectionPathStart");
  grid->addWidget(SelectionPathStart, row++, 0, 1, 2);

  OkButton = new QPushButton("Ok");
  named(OkButton, "OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton("Cancel");
  named(CancelButton, "CancelButton");
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(CentredButtonRow(OkButton, CancelButton));

  // 1. The record's values.
  ErosionTypeCombo->setCurrentIndex(std::min<int>(FParams->ErosionType, 1));
  ErodeTerrain->setChecked(FParams->ErodeTerrain);
  CreateErosionMask->setChecked(FParams->CreateErosionMask);
  UseNewErosionLayer->setChecked(FParams->UseNewErosionLayer);
  UseExistingErosionLayer->setChecked(!FParams->UseNewErosionLayer);
  NewErosionLayerName->setText(ToQ(FParams->NewErosionLayerName));
  FillLayerList(ErosionLayers, FParams->ErosionLayerName);
  CreateDepositMask->setChecked(FParams->CreateDepositMask);
  UseNewDepositLayer->setChecked(FParams->UseNewDepositLayer);
  UseExistingDepositLayer->setChecked(!FParams->UseNewDepositLayer);
  NewDepositLayerName->setText(ToQ(FParams->NewDepositLayerName));
  FillLayerList(DepositLayers, FParams->DepositLayerName);
  Iterations->SetIntValue(FParams->Iterations);
  Probability->SetValue(FParams->Probability);
  Strength->SetValue(FParams->Strength);
  Talus->SetValue(FParams->DepositAngle);
  SelectionPathStart->setChecked(FParams->SelectionPathStart);
  Smooth->setChecked(FParams->Smooth);
  SmoothStrength->SetValue(FParams->SmoothStrength);

  // 2. The stored values win over the record's.
  ReadStoredValues();

  connect(CreateErosionMask, &QCheckBox::clicked, this, &TErosionForm::EnableErosionGroup);
  connect(UseNewErosionLayer, &QRadioButton::toggled, this, &TErosionForm::EnableErosionGroup);
  connect(UseExistingErosionLayer, &QRadioButton::toggled, this, &TErosionForm::EnableErosionGroup);
  connect(CreateDepositMask, &QCheckBox::clicked, this, &TErosionForm::EnableDepositGroup);
  connect(UseNewDepositLayer, &QRadioButton::toggled, this, &TErosionForm::EnableDepositGroup);
  connect(UseExistingDepositLayer, &QRadioButton::toggled, this, &TErosionForm::EnableDepositGroup);
  connect(Smooth, &QCheckBox::clicked, this, &TErosionForm::SmoothClick);
  connect(ErosionTypeCombo, &QComboBox::currentIndexChanged, this, &TErosionForm::ErosionTypeComboChange);
  connect(OkButton, &QPushButton::clicked, this, &TErosionForm::OkPressed);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // 3. The enabled states.
  EnableErosionGroup();
  EnableDepositGroup();
  SmoothClick();
  ErosionTypeComboChange();
}

void TErosionForm::FillLayerList(QComboBox* list, const TSimpleString& wanted) {
  list->clear();
  int chosen = -1;
  if (FLayers) {
    for (int32_t i = 0; i < FLayers->Count(); ++i) {
      THeightMapLayer* l = FLayers->GetLayer(i);
      if (!l || l == FLayer) continue;
      list->addItem(ToQ(l->Name), QVariant::fromValue(static_cast<void*>(l)));
      if (std::strcmp(l->Name.c_str(), wanted.c_str()) == 0) chosen = list->count() - 1;
    }
  }
  if (chosen < 0 && list->count() > 0) chosen = 0;
  list->setCurrentIndex(chosen);
}

THeightMapLayer* TErosionForm::ChosenLayer(const QComboBox* list) const {
  if (list->currentIndex() < 0) return nullptr;
  return static_cast<THeightMapLayer*>(list->currentData().value<void*>());
}

void TErosionForm::ReadStoredValues() {
  TRegistryFormSaver& s = RegistryFormSaver;
  if (!s.OpenRegistry()) return;
  bool b = false;
  int i = 0;
  float f = 0;
  std::string text;
  if (s.ReadBool("ErodeTerrain", b)) ErodeTerrain->setChecked(b);
  if (s.ReadBool("CreateErosionMask", b)) CreateErosionMask->setChecked(b);
  if (s.ReadBool("UseNewErosionLayer", b)) {
    UseNewErosionLayer->setChecked(b);
    UseExistingErosionLayer->setChecked(!b);
  }
  if (s.ReadString("NewErosionLayerName", text)) NewErosionLayerName->setText(QString::fromStdString(text));
  if (s.ReadString("ErosionLayerName", text)) FillLayerList(ErosionLayers, TSimpleString(text));
  if (s.ReadBool("CreateDepositMask", b)) CreateDepositMask->setChecked(b);
  if (s.ReadBool("UseNewDepositLayer", b)) {
    UseNewDepositLayer->setChecked(b);
    UseExistingDepositLayer->setChecked(!b);
  }
  if (s.ReadString("NewDepositLayerName", text)) NewDepositLayerName->setText(QString::fromStdString(text));
  if (s.ReadString("DepositLayerName", text)) FillLayerList(DepositLayers, TSimpleString(text));
  // Stored numbers come from a file the user can edit: a type outside the list is ignored and the
  // others are held to their editors' ranges.
  if (s.ReadInteger("ErosionType", i) && i >= 0 && i < ErosionTypeCombo->count()) ErosionTypeCombo->setCurrentIndex(i);
  if (s.ReadInteger("Iterations", i)) Iterations->SetIntValue(std::clamp(i, kMinIterations, kMaxIterations));
  if (s.ReadFloat("Probability", f)) Probability->SetValue(Clamped(f, 0, 1));
  if (s.ReadFloat("Strength", f)) Strength->SetValue(Clamped(f, 0, 1));
  if (s.ReadFloat("DepositAngle", f)) Talus->SetValue(Clamped(f, 0, 100));
  if (s.ReadBool("SelectionPathStart", b)) SelectionPathStart->setChecked(b);
  if (s.ReadBool("Smooth", b)) Smooth->setChecked(b);
  if (s.ReadFloat("SmoothStrength", f)) SmoothStrength->SetValue(Clamped(f, 0, 1));
  s.CloseRegistry();
}

void TErosionForm::WriteStoredValues() {
  TRegistryFormSaver& s = RegistryFormSaver;
  if (!s.OpenRegistry()) return;
  s.SaveBool("ErodeTerrain", ErodeTerrain->isChecked());
  s.SaveBool("CreateErosionMask", CreateErosionMask->isChecked());
  s.SaveBool("UseNewErosionLayer", UseNewErosionLayer->isChecked());
  s.SaveString("NewErosionLayerName", NewErosionLayerName->text().toStdString());
  s.SaveString("ErosionLayerName", FParams->ErosionLayerName.c_str());
  s.SaveBool("CreateDepositMask", CreateDepositMask->isChecked());
  s.SaveBool("UseNewDepositLayer", UseNewDepositLayer->isChecked());
  s.SaveString("NewDepositLayerName", NewDepositLayerName->text().toStdString());
  s.SaveString("DepositLayerName", FParams->DepositLayerName.c_str());
  s.SaveInteger("ErosionType", ErosionTypeCombo->currentIndex());
  s.SaveInteger("Iterations", Iterations->GetIntValue());
  s.SaveFloat("Probability", static_cast<float>(Probability->GetValue()));
  s.SaveFloat("Strength", static_cast<float>(Strength->GetValue()));
  s.SaveFloat("DepositAngle", Talus->GetValue());
  s.SaveBool("SelectionPathStart", SelectionPathStart->isChecked());
  s.SaveBool("Smooth", Smooth->isChecked());
  s.SaveFloat("SmoothStrength", SmoothStrength->GetValue());
  s.CloseRegistry();
}

void TErosionForm::OkButtonClick() {
  FModalResult = 1;
  TErosionParams& p = *FParams;
  p.ErosionType = static_cast<uint8_t>(std::max(0, ErosionTypeCombo->currentIndex()));
  p.ErodeTerrain = ErodeTerrain->isChecked();
  p.CreateErosionMask = CreateErosionMask->isChecked();
  p.UseNewErosionLayer = UseNewErosionLayer->isChecked();
  p.NewErosionLayerName = TypedName(NewErosionLayerName);
  p.ErosionLayer = ChosenLayer(ErosionLayers);
  if (p.ErosionLayer) p.ErosionLayerName = p.ErosionLayer->Name;
  p.CreateDepositMask = CreateDepositMask->isChecked();
  p.UseNewDepositLayer = UseNewDepositLayer->isChecked();
  p.NewDepositLayerName = TypedName(NewDepositLayerName);
  p.DepositLayer = ChosenLayer(DepositLayers);
  if (p.DepositLayer) p.DepositLayerName = p.DepositLayer->Name;
  p.Iterations = Iterations->GetIntValue();
  p.Probability = static_cast<float>(Probability->GetValue());
  p.Strength = static_cast<float>(Strength->GetValue());
  p.DepositAngle = Talus->GetValue();
  p.SelectionPathStart = SelectionPathStart->isChecked();
  p.Smooth = Smooth->isChecked();
  p.SmoothStrength = SmoothStrength->GetValue();
  WriteStoredValues();
}

bool TErosionForm::FormCloseQuery() const {
  if (FModalResult != 1) return true;
  if (UseNewErosionLayer->isChecked() && TypedName(NewErosionLayerName).IsEmpty()) return false;
  if (UseNewDepositLayer->isChecked() && TypedName(NewDepositLayerName).IsEmpty()) return false;
  return LayerChoiceRefusal().empty();
}

std::string TErosionForm::LayerChoiceRefusal(QWidget** focus) const {
  // Held whatever the mask check boxes say: a choice kept for the next run must be one that can be
  // carried out then. A mask not made now has its controls greyed, so the message and the focus
  // lead to its check box first rather than to a list that cannot be changed.
  THeightMapLayer* erosion = ChosenLayer(ErosionLayers);
  THeightMapLayer* deposit = ChosenLayer(DepositLayers);
  const bool erosionMade = CreateErosionMask->isChecked();
  const bool depositMade = CreateDepositMask->isChecked();
  const auto focusOn = [focus](QWidget* widget) {
    if (focus) *focus = widget;
  };
  const auto none = [&](const char* mask, bool made, QCheckBox* box, QComboBox* list) {
    std::string text = std::string("No existing layer is chosen for the ") + mask + " mask.";
    if (made) {
      focusOn(list);
      return text + " Choose one in its list, or \"Use new layer\".";
    }
    focusOn(box);
    return text + " The choice is kept for the next Erosion while the mask is not made: tick \"" +
           box->text().toStdString() + "\", then choose a layer in its list, or \"Use new layer\".";
  };
  if (UseExistingErosionLayer->isChecked() && !erosion)
    return none("erosion", erosionMade, CreateErosionMask, ErosionLayers);
  if (UseExistingDepositLayer->isChecked() && !deposit)
    return none("deposit", depositMade, CreateDepositMask, DepositLayers);
  if (UseExistingErosionLayer->isChecked() && UseExistingDepositLayer->isChecked() && erosion == deposit) {
    const std::string text =
        "The erosion mask and the deposit mask both name the existing layer \"" + erosion->Name.str() + "\".";
    if (erosionMade && depositMade) {
      focusOn(DepositLayers);
      return text + " Choose another layer, or a new one, for one of them.";
    }
    if (erosionMade || depositMade) {
      focusOn(erosionMade ? ErosionLayers : DepositLayers);
      return text + " Choose another layer, or a new one, for the " + (erosionMade ? "erosion" : "deposit") +
             " mask.";
    }
    focusOn(CreateErosionMask);
    return text + " The choices are kept for the next Erosion while neither mask is made: tick \"" +
           CreateErosionMask->text().toStdString() + "\" or \"" + CreateDepositMask->text().toStdString() +
           "\", then choose another layer, or a new one, for that mask.";
  }
  return {};
}

void TErosionForm::OkPressed() {
  OkButtonClick();
  // A new layer's name follows the program's naming rule: an empty one, one another layer holds, or
  // the other new layer's, is refused with its message and the window stays open.
  const bool newErosion = UseNewErosionLayer->isChecked();
  const bool newDeposit = UseNewDepositLayer->isChecked();
  auto nameFree = [this](QLineEdit* field, const QLineEdit* otherNew) {
    if (!NameGiven(field)) return false;
    const TSimpleString name = TypedName(field);
    if ((FLayers && FLayers->FindByName(name)) || (otherNew && TypedName(otherNew) == name)) {
      SayNameTaken("Another layer", name, field);
      return false;
    }
    return true;
  };
  // A name whose mask is not made names nothing: only emptiness holds it back, as before.
  auto checked = [&](bool create, bool useNew, QLineEdit* field, const QLineEdit* otherNew) {
    if (!useNew) return true;
    return create ? nameFree(field, otherNew) : NameGiven(field);
  };
  const bool named =
      checked(CreateErosionMask->isChecked(), newErosion, NewErosionLayerName, nullptr) &&
      checked(CreateDepositMask->isChecked(), newDeposit, NewDepositLayerName,
              CreateErosionMask->isChecked() && newErosion ? NewErosionLayerName : nullptr);
  // The names were judged, and said, above; a layer choice refused is said here, nothing lost:
  // the window stays open as it was.
  QWidget* focus = nullptr;
  const std::string refusal = named ? LayerChoiceRefusal(&focus) : std::string();
  if (named && refusal.empty()) {
    accept();
    return;
  }
  if (named) {
    MessageDlg(refusal, TMsgDlgType::Warning, mbOK);
    if (focus) focus->setFocus();
  }
  FModalResult = 0;  // stays open; a later Cancel or close is a plain cancel
}

void TErosionForm::EnableErosionGroup() {
  const bool on = CreateErosionMask->isChecked();
  UseNewErosionLayer->setEnabled(on);
  UseExistingErosionLayer->setEnabled(on);
  NewErosionLayerName->setEnabled(on && UseNewErosionLayer->isChecked());
  NewErosionLayerNameLabel->setEnabled(on && UseNewErosionLayer->isChecked());
  ErosionLayers->setEnabled(on && UseExistingErosionLayer->isChecked());
  ErosionLayersLabel->setEnabled(on && UseExistingErosionLayer->isChecked());
}

void TErosionForm::EnableDepositGroup() {
  const bool on = CreateDepositMask->isChecked();
  UseNewDepositLayer->setEnabled(on);
  UseExistingDepositLayer->setEnabled(on);
  NewDepositLayerName->setEnabled(on && UseNewDepositLayer->isChecked());
  NewDepositLayerNameLabel->setEnabled(on && UseNewDepositLayer->isChecked());
  DepositLayers->setEnabled(on && UseExistingDepositLayer->isChecked());
  DepositLayersLabel->setEnabled(on && UseExistingDepositLayer->isChecked());
}

void TErosionForm::SmoothClick() {
  SmoothStrength->SetEnabled(Smooth->isChecked());
  SmoothStrengthLabel->setEnabled(Smooth->isChecked());
}

void TErosionForm::ErosionTypeComboChange() { SelectionPathStart->setEnabled(ErosionTypeCombo->currentIndex() == 0); }
