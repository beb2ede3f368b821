#include "objects/ui/DialogParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "engine/PlaceableObject.h"
#include "engine/World.h"
#include "objects/KorMarker.h"
#include "objects/ui/KeyValueGrid.h"
#include "objects/KorMesh.h"
#include "objects/UserDataTemplate.h"
#include "platform/Dialogs.h"
#include "ui/BasicForm.h"

QString ToQt(const TSimpleString& text) { return QString::fromUtf8(text.c_str(), text.TextLength()); }
TSimpleString FromQt(const QString& text) { return TSimpleString(text.toUtf8().toStdString()); }

QPushButton* MakeDialogButton(QWidget* parent, const QString& text, const char* name) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

TFloatEdit* MakeFloatEdit(QWidget* parent, const char* name, float minimum, float maximum, float step, bool buttons) {
  auto* edit = new TFloatEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->SetMax(maximum);
  edit->SetMin(minimum);
  edit->SetIncrement(step);
  edit->SetShowButtons(buttons);
  edit->setMinimumHeight(21);
  return edit;
}

void SetClamped(TFloatEdit* edit, float value) {
  if (!(value >= edit->GetMin())) value = edit->GetMin();
  if (value > edit->GetMax()) value = edit->GetMax();
  edit->SetValue(value);
}

bool InFieldRange(const TFloatEdit* edit, float value) {
  return value >= edit->GetMin() && value <= edit->GetMax();
}

float AngleAsShown(double degrees) {
  double shown = 0;
  return ParseNumberText(FormatNumberG(degrees), shown) ? static_cast<float>(shown) : static_cast<float>(degrees);
}

TConvertEdit* MakeUnitEdit(QWidget* parent, const char* name, double minimum, double maximum, float nominalMin,
                           float nominalMax, float step) {
  auto* edit = new TConvertEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->SetFirstUnitName("grid units");
  edit->SetSecondUnitName("metres");
  edit->SetFirstUnitAbbr("g");
  edit->SetSecondUnitAbbr("m");
  edit->SetMaxValue(maximum);
  edit->SetMinValue(minimum);
  edit->SetNominalMax(nominalMax);
  edit->SetNominalMin(nominalMin);
  edit->SetIncrement(step);
  edit->SetShowButtons(true);
  edit->SetShowConvertButtons(false);
  edit->SetShowValuePanel(true);
  edit->setMinimumHeight(40);
  return edit;
}

void MakeSizeEdits(QWidget* page, TConvertEdit*& width, TConvertEdit*& height, TConvertEdit*& depth) {
  width = MakeUnitEdit(page, "InsertWidth", 0, 100000, 0, 1000, 1);
  height = MakeUnitEdit(page, "InsertHeight", 0, 100000, 0, 1000, 1);
  depth = MakeUnitEdit(page, "InsertDepth", 0, 100000, 0, 1000, 1);
}

TUserDataEditor* AddUserDataPage(QTabWidget* pages, const char* addName, const char* deleteName) {
  auto* userPage = new QWidget();
  userPage->setObjectName("UserDataPage");
  auto* layout = new QVBoxLayout(userPage);
  auto* editor = new TUserDataEditor(userPage, "DrawGrid1", addName, deleteName);
  layout->addWidget(editor);
  pages->addTab(userPage, "User Data");
  return editor;
}

void CommitTyping(TFloatEdit* edit) { edit->ForceUpdate(); }
void CommitTyping(TConvertEdit* edit) { edit->Editor()->ForceUpdate(); }

TMatrix TurnOf(const TFloatEdit* pitch, const TFloatEdit* yaw, const TFloatEdit* roll) {
  TMatrix m;
  m.RotateZ(roll->GetValue() * kDegToRad);
  m.RotateY(yaw->GetValue() * kDegToRad);
  m.RotateX(pitch->GetValue() * kDegToRad);
  return m;
}

TMatrix PlacementOf(TFloatEdit* x, TFloatEdit* y, TFloatEdit* z, TFloatEdit* pitch, TFloatEdit* yaw, TFloatEdit* roll,
                    TConvertEdit* scale) {
  for (TFloatEdit* e : {x, y, z, pitch, yaw, roll}) CommitTyping(e);
  CommitTyping(scale);
  TMatrix m = TurnOf(pitch, yaw, roll);
  const float s = static_cast<float>(scale->GetValue());
  m.Scale(s, s, s);
  m.Translate(x->GetValue(), y->GetValue(), z->GetValue());
  return m;
}

void ShowTemplateRows(TUserDataEditor* editor, const TUserDataTemplate* chosen, TUserDataList& rows) {
  if (chosen)
    rows.Assign(*chosen);
  else
    rows.DeleteAll();
  rows.EnsureEditRow();
  editor->Grid()->SetUserData(rows);
}

bool FillTemplateCombo(QComboBox* combo, const TUserDataTemplateList& templates, const TSimpleString& name) {
  const QSignalBlocker quiet(combo);
  combo->clear();
  int chosen = -1;
  for (int32_t i = 0; i < templates.Count(); ++i) {
    combo->addItem(ToQt(templates[i]->Name));
    if (templates[i]->Name == name) chosen = i;
  }
  if (chosen < 0 && templates.Count() > 0) chosen = 0;
  combo->setCurrentIndex(chosen);
  return chosen >= 0;
}

void ChooseNoTemplate(QComboBox* combo) {
  const QSignalBlocker quiet(combo);
  combo->addItem(QString());
  combo->setCurrentIndex(combo->count() - 1);
}

bool FillRememberedTemplateCombo(QComboBox* combo, const TUserDataTemplateList& templates, const TSimpleString& name,
                                 bool remembered) {
  if (!remembered || (!name.IsEmpty() && templates.Find(name))) return FillTemplateCombo(combo, templates, name);
  FillTemplateCombo(combo, templates, name);
  ChooseNoTemplate(combo);
  return false;
}

bool FillObjectTemplateCombo(QComboBox* combo, const TUserDataTemplateList& templates, const TSimpleString& name) {
  // An object of no template keeps none: the first template is not pressed on it.
  if (name.IsEmpty()) return FillRememberedTemplateCombo(combo, templates, name, true);
  if (templates.Find(name)) return FillTemplateCombo(combo, templates, name);
  FillTemplateCombo(combo, templates, name);
  const QSignalBlocker quiet(combo);
  combo->addItem(ToQt(name));
  combo->setCurrentIndex(combo->count() - 1);
  return false;
}

const TUserDataTemplate* ChosenTemplate(const QComboBox* combo, const TUserDataTemplateList& templates) {
  return templates.Items(combo->currentIndex());
}

namespace {
TKorObjectInfo* InfoOf(TWorldObject* object) {
  if (auto* marker = dynamic_cast<TKorMarker*>(object)) return &marker->Info;
  if (TKorMeshLink* link = GetKorMeshLink(object)) return &link->Info;
  return nullptr;
}
}  // namespace

TSimpleString ObjectTemplateName(TWorldObject* object) {
  const TKorObjectInfo* info = InfoOf(object);
  return info ? info->TemplateName : TSimpleString();
}

std::vector<TObjectTemplateMove> RenameObjectTemplates(TWorld& world, const std::vector<TTemplateRename>& renames) {
  std::vector<TObjectTemplateMove> moved;
  if (renames.empty()) return moved;
  // An object is reached once, so a name given on by one rename is not taken up by another.
  std::set<TKorObjectInfo*> infos;
  for (int32_t i = 0; i < world.GetObjectCount(); ++i) {
    TWorldObject* object = world.GetObject(i);
    TKorObjectInfo* info = InfoOf(object);
    if (!info || !infos.insert(info).second) continue;
    const auto rename = std::find_if(renames.begin(), renames.end(),
                                     [info](const TTemplateRename& r) { return r.From == info->TemplateName; });
    if (rename == renames.end()) continue;
    info->TemplateName = rename->To;
    moved.push_back({object, *rename});
  }
  return moved;
}

void MoveObjectTemplates(TWorld& world, const std::vector<TObjectTemplateMove>& moves,
                         const std::vector<TTemplateRename>& holding, bool back) {
  // Only objects found in the world are touched: one the history no longer holds is never reached.
  std::set<TWorldObject*> present;
  for (int32_t i = 0; i < world.GetObjectCount(); ++i) present.insert(world.GetObject(i));
  for (const TObjectTemplateMove& m : moves) {
    const bool held = std::any_of(holding.begin(), holding.end(),
                                  [&m](const TTemplateRename& r) { return r.Key == m.Rename.Key; });
    if (!held || !present.contains(m.Object)) continue;
    TKorObjectInfo* info = InfoOf(m.Object);
    const TSimpleString& from = back ? m.Rename.To : m.Rename.From;
    if (info && info->TemplateName == from) info->TemplateName = back ? m.Rename.From : m.Rename.To;
  }
}

TSimpleString ObjectTextLabel(TWorldObject* object) {
  const TKorObjectInfo* info = InfoOf(object);
  return info ? info->TextLabel : TSimpleString();
}

TBoundingBox ObjectBox(TWorldObject* object) {
  auto* placed = dynamic_cast<TPlaceableObject*>(object);
  return placed ? placed->GetBoundingBox() : TBoundingBox();
}

void PlaceOkCancel(QWidget* panel, QPushButton* ok, QPushButton* cancel) {
  CentreButtonPairAt(panel, ok, cancel, CentredTop(panel, ok));
}

QWidget* MakeOkCancelPanel(QWidget* owner, const QString& okText, QPushButton*& ok, QPushButton*& cancel) {
  auto* panel = new QWidget(owner);
  panel->setObjectName("BottomPanel");
  panel->setFixedHeight(36);
  ok = MakeDialogButton(panel, okText, "OkButton");
  cancel = MakeDialogButton(panel, "Cancel", "CancelButton");
  ok->resize(75, 25);
  cancel->resize(75, 25);
  ok->setDefault(true);
  panel->installEventFilter(owner);
  return panel;
}

namespace {
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}
std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}
std::string Slashes(std::string text, char to) {
  for (char& c : text)
    if (c == '/' || c == '\\') c = to;
  return text;
}
}  // namespace

bool IsInRepository(const std::string& file, const std::string& folder) {
  const std::string prefix = Lower(Slashes(WithSeparator(folder), '/'));
  const std::string name = Lower(Slashes(file, '/'));
  return !prefix.empty() && name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
}

std::string RepositoryRelative(const std::string& file, const std::string& folder) {
  if (!IsInRepository(file, folder)) return file;
  return Slashes(file.substr(WithSeparator(folder).size()), '\\');
}

std::string RepositoryPath(const std::string& stored, const std::string& folder) {
  if (stored.empty()) return stored;
  return WithSeparator(folder) + Slashes(stored, '/');
}

TDimensionFields::TDimensionFields(TConvertEdit* scale, TConvertEdit* width, TConvertEdit* height,
                                   TConvertEdit* depth)
    : FScale(scale), FSizes{width, height, depth} {
  FScale->OnChange = [this](QObject*) { ScaleChange(); };
  for (int axis = 0; axis < 3; ++axis) FSizes[axis]->OnChange = [this, axis](QObject*) { SizeChange(axis); };
}

float TDimensionFields::Size(int axis) const {
  const float s = axis == 0 ? FBox.SizeX() : axis == 1 ? FBox.SizeY() : FBox.SizeZ();
  return std::isfinite(s) && s > 0 ? s : 0.0f;
}

void TDimensionFields::SetBox(const TBoundingBox& box, double baseScale) {
  FBox = box;
  FBase = baseScale > 0 ? baseScale : 1;
  FillFromScale();
}

void TDimensionFields::SetActive(bool active) {
  FActive = active;
  EnableSizes(active);
}

void TDimensionFields::EnableSizes(bool enabled) {
  for (int axis = 0; axis < 3; ++axis) FSizes[axis]->SetEnabled(enabled && FActive && Size(axis) > 0);
}

void TDimensionFields::FillFromScale() {
  if (!FActive) return;
  FBusy = true;
  const double k = FScale->GetValue() / FBase;
  for (int axis = 0; axis < 3; ++axis) FSizes[axis]->SetValue(Size(axis) * k);
  FBusy = false;
}

void TDimensionFields::ScaleChange() {
  if (FBusy) return;
  FillFromScale();
  if (OnScaleChanged) OnScaleChanged();
}

void TDimensionFields::SizeChange(int axis) {
  if (FBusy || !FActive || Size(axis) <= 0) return;
  FBusy = true;
  const double k = FSizes[axis]->GetValue() / Size(axis);
  FScale->SetValue(FBase * k);
  // The scale field may have held the value to its range: the sizes follow what it holds.
  const double held = FScale->GetValue() / FBase;
  for (int other = 0; other < 3; ++other)
    if (other != axis || held != k) FSizes[other]->SetValue(Size(other) * held);
  FBusy = false;
  if (OnScaleChanged) OnScaleChanged();
}

#include <QPainter>

TColourSwatch::TColourSwatch(QWidget* parent, std::function<unsigned()> packedColour)
    : QWidget(parent), FColour(std::move(packedColour)) {
  setFixedSize(21, 21);
}

void TColourSwatch::paintEvent(QPaintEvent*) {
  const unsigned c = FColour ? FColour() : 0;
  QPainter painter(this);
  painter.fillRect(rect(), QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
}

unsigned PackColour(float red, float green, float blue) {
  auto channel = [](float v) {
    const int c = static_cast<int>(v * 255.0f);
    return unsigned(c < 0 ? 0 : (c > 255 ? 255 : c));
  };
  return channel(red) | channel(green) << 8 | channel(blue) << 16;
}

bool AskColourInto(float colour[3]) {
  const std::optional<unsigned> chosen = Dialogs().AskColour(PackColour(colour[0], colour[1], colour[2]));
  if (!chosen) return false;
  colour[0] = float(*chosen & 0xFF) / 255.0f;
  colour[1] = float((*chosen >> 8) & 0xFF) / 255.0f;
  colour[2] = float((*chosen >> 16) & 0xFF) / 255.0f;
  return true;
}

#include <QLineEdit>

void AskFileInto(QLineEdit* field) {
  TFileRequest request;
  request.Filter = "All Files(*.*)|*.*";
  if (std::optional<std::string> chosen = Dialogs().AskOpenFile(request))
    field->setText(QString::fromStdString(*chosen));
}

#include <QHBoxLayout>

QHBoxLayout* MakeFileRow(QWidget* owner, QLineEdit* file, QPushButton*& change) {
  change = MakeDialogButton(owner, "...", "ChangeFileName");
  auto* row = new QHBoxLayout();
  row->addWidget(file, 1);
  row->addWidget(change);
  return row;
}

QHBoxLayout* MakeColourRow(QWidget* owner, const float* colour, QWidget*& swatch, QPushButton*& change) {
  swatch = new TColourSwatch(owner, [colour] { return PackColour(colour[0], colour[1], colour[2]); });
  swatch->setObjectName("PaintBox1");
  change = MakeDialogButton(owner, "...", "ChangeColour");
  auto* row = new QHBoxLayout();
  row->addWidget(swatch);
  row->addWidget(change);
  row->addStretch(1);
  return row;
}

#include "components/AngleEdit.h"

TAngleEdit* MakeAngleDial(QWidget* parent, const char* name, TFloatEdit* edit) {
  auto* dial = new TAngleEdit(parent);
  dial->setObjectName(QString::fromLatin1(name));
  dial->setFixedSize(33, 33);
  edit->OnChange = [dial, edit](QObject*) { dial->SetRadians(edit->GetValue() * kDegToRad); };
  dial->OnChange = [dial, edit](QObject*) { SetClamped(edit, dial->GetDegrees()); };
  return dial;
}

void MakePositionFields(QWidget* page, TFloatEdit*& x, TFloatEdit*& y, TFloatEdit*& z) {
  x = MakeFloatEdit(page, "XEdit", -10000, 10000, 1, false);
  y = MakeFloatEdit(page, "YEdit", -10000, 10000, 1, false);
  z = MakeFloatEdit(page, "ZEdit", -10000, 10000, 1, false);
}

void MakeAngleFields(QWidget* page, TFloatEdit*& pitch, TFloatEdit*& yaw, TFloatEdit*& roll, TAngleEdit*& pitchDial,
                     TAngleEdit*& yawDial, TAngleEdit*& rollDial) {
  pitch = MakeFloatEdit(page, "PitchAngleEdit", -360, 360, 1, true);
  yaw = MakeFloatEdit(page, "YawAngleEdit", -360, 360, 1, true);
  roll = MakeFloatEdit(page, "RollAngleEdit", -360, 360, 1, true);
  pitchDial = MakeAngleDial(page, "PitchRotationAngle", pitch);
  yawDial = MakeAngleDial(page, "YawRotationAngle", yaw);
  rollDial = MakeAngleDial(page, "RollRotationAngle", roll);
}

#include <QGridLayout>
#include <QLabel>

void AddPlacementRows(QGridLayout* grid, int row, TFloatEdit* x, TFloatEdit* y, TFloatEdit* z, TFloatEdit* pitch,
                      TFloatEdit* yaw, TFloatEdit* roll, TAngleEdit* pitchDial, TAngleEdit* yawDial,
                      TAngleEdit* rollDial) {
  const char* axes[] = {"X:", "Y:", "Z:"};
  const char* angles[] = {"Pitch:", "Yaw:", "Roll:"};
  TFloatEdit* positions[] = {x, y, z};
  TFloatEdit* angleEdits[] = {pitch, yaw, roll};
  TAngleEdit* dials[] = {pitchDial, yawDial, rollDial};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(axes[i]), row + i, 0);
    grid->addWidget(positions[i], row + i, 1);
    grid->addWidget(new QLabel(angles[i]), row + i, 2);
    grid->addWidget(angleEdits[i], row + i, 3);
    grid->addWidget(dials[i], row + i, 4);
  }
}

QFormLayout* MakeInsertHeader(QWidget* owner, const char* nameObject, QLineEdit*& name, QComboBox*& mesh,
                              QComboBox*& templates, QLineEdit*& textLabel) {
  auto* header = new QFormLayout();
  name = new QLineEdit("Insert", owner);
  name->setObjectName(nameObject);
  mesh = new QComboBox(owner);
  mesh->setObjectName("MeshCombo");
  templates = new QComboBox(owner);
  templates->setObjectName("TemplateCombo");
  textLabel = new QLineEdit(owner);
  textLabel->setObjectName("TextLabel");
  header->addRow("Name:", name);
  header->addRow("Object:", mesh);
  header->addRow("User data template:", templates);
  header->addRow("Text label:", textLabel);
  return header;
}
