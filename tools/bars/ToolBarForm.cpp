#include "tools/bars/ToolBarForm.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "services/EditorServices.h"

namespace {
constexpr int kPanelHeight = 32;
constexpr int kEditWidth = 110;

QPixmap& BrushImage() {
  static QPixmap image;
  return image;
}

QFont BoldFont(const QWidget* w) {
  QFont f = w->font();
  f.setBold(true);
  return f;
}

// The value bar's range first while the edit's range is still the default 0 to 100, so that a
// bar narrower than that (0 to 1) is taken; then the range, widest side first.
void SetRanges(TConvertEdit* e, double min, double max, float barMin, float barMax) {
  e->SetNominalMax(barMax);
  e->SetMaxValue(max);
  e->SetMinValue(min);
  e->SetNominalMin(barMin);
}
}  // namespace

void SetToolBarBrushImage(const QPixmap& image) { BrushImage() = image; }

const QPixmap& ToolBarBrushImage() { return BrushImage(); }

// --- TToolBarForm ------------------------------------------------------------------------------

TToolBarForm::TToolBarForm(QWidget* owner, const QString& name) : TTextureBasicForm(name, owner) {
  // A bar keeps values, never a window layout of its own.
  RegistryFormSaver.SavePosition = false;
  RegistryFormSaver.SaveSize = false;
  ToolBarPanel = new QFrame(this);
  ToolBarPanel->setObjectName("ToolBarPanel");
  ToolBarPanel->setFrameShape(QFrame::NoFrame);
  ToolBarPanel->setFixedHeight(kPanelHeight);
  FRow = new QHBoxLayout(ToolBarPanel);
  FRow->setContentsMargins(4, 0, 4, 0);
  FRow->setSpacing(4);
  FRow->addStretch(1);
  FPanel = ToolBarPanel;
}

TToolBarForm::~TToolBarForm() {
  if (PanelAlive() && ToolBarPanel->parent() != this) {
    ToolBarPanel->hide();
    ToolBarPanel->setParent(this);
  }
}

void TToolBarForm::AddToPanel(QWidget* control) { FRow->insertWidget(FRow->count() - 1, control); }

// --- THMEToolBarForm ---------------------------------------------------------------------------

THMEToolBarForm::THMEToolBarForm(QWidget* owner, TEditorServices* editor, const QString& name)
    : TToolBarForm(owner, name), FEditor(editor) {
  setWindowTitle(QStringLiteral("HMEToolBarForm"));
  RegisterConvertEdits();
}

THMEToolBarForm::~THMEToolBarForm() {
  DetachHandlers();
  if (FEditor)
    for (TConvertEdit* e : FRegistered) FEditor->UnregisterConvertEdit(e);
  FRegistered.clear();
}

void THMEToolBarForm::Dock() {
  if (FEditor) FEditor->ShowToolOptionBar(ToolBarPanel);
}

void THMEToolBarForm::RegisterConvertEdits() {
  if (FEditor) RegisterIn(this);
}

void THMEToolBarForm::RegisterIn(QObject* component) {
  for (QObject* child : component->children()) {
    if (auto* e = qobject_cast<TConvertEdit*>(child);
        e && std::find(FRegistered.begin(), FRegistered.end(), e) == FRegistered.end()) {
      FEditor->RegisterConvertEdit(e);
      FRegistered.push_back(e);
      // An edit destroyed with a panel that someone else deleted must not stay in the main
      // window's list.
      connect(e, &QObject::destroyed, this, [this, e] {
        auto found = std::find(FRegistered.begin(), FRegistered.end(), e);
        if (found == FRegistered.end()) return;
        FRegistered.erase(found);
        FEditor->UnregisterConvertEdit(e);
      });
    }
    RegisterIn(child);
  }
}

void THMEToolBarForm::DetachHandlers() {
  if (PanelAlive())
    for (QObject* o : ToolBarPanel->findChildren<QObject*>()) {
      QObject::disconnect(o, nullptr, this, nullptr);
      if (auto* e = qobject_cast<TConvertEdit*>(o)) e->OnChange = nullptr;
    }
  for (QObject* o : findChildren<QObject*>()) {
    QObject::disconnect(o, nullptr, this, nullptr);
    if (auto* e = qobject_cast<TConvertEdit*>(o)) e->OnChange = nullptr;
  }
  for (TConvertEdit* e : FRegistered) QObject::disconnect(e, nullptr, this, nullptr);
}

QLabel* THMEToolBarForm::AddLabel(const QString& caption) {
  auto* label = new QLabel(caption, ToolBarPanel);
  label->setFont(BoldFont(label));
  AddToPanel(label);
  return label;
}

TConvertEdit* THMEToolBarForm::AddGridEdit(const char* name) {
  auto* e = new TConvertEdit(ToolBarPanel);
  e->setObjectName(name);
  e->setFixedWidth(kEditWidth);
  SetRanges(e, 1, 10000, 1, 100);
  e->SetIntegerMode(true);
  e->SetIncrement(1);
  e->SetShowButtons(true);
  e->SetShowValuePanel(true);
  e->SetFirstUnitName(QStringLiteral("grid units"));
  e->SetFirstUnitAbbr(QStringLiteral("g"));
  e->SetSecondUnitName(QStringLiteral("metres"));
  e->SetSecondUnitAbbr(QStringLiteral("m"));
  e->SetDropDownImage(ToolBarBrushImage());
  TEditorServices* editor = FEditor;
  e->OnGetScale = [editor](QObject*, double& scale) {
    if (editor) scale = GetCellSizeFactor(editor);
  };
  AddToPanel(e);
  return e;
}

TConvertEdit* THMEToolBarForm::AddHeightEdit(const char* name, double min, double max, float barMin, float barMax) {
  auto* e = new TConvertEdit(ToolBarPanel);
  e->setObjectName(name);
  e->setFixedWidth(kEditWidth);
  SetRanges(e, min, max, barMin, barMax);
  e->SetIntegerMode(true);
  e->SetIncrement(1);
  e->SetShowButtons(true);
  e->SetShowValuePanel(true);
  e->SetFirstUnitName(QStringLiteral("height units"));
  e->SetFirstUnitAbbr(QStringLiteral("h"));
  e->SetSecondUnitName(QStringLiteral("metres"));
  e->SetSecondUnitAbbr(QStringLiteral("m"));
  TEditorServices* editor = FEditor;
  e->OnGetScale = [editor](QObject*, double& scale) {
    if (editor) scale = GetHeightScaleFactor(editor);
  };
  AddToPanel(e);
  return e;
}

TConvertEdit* THMEToolBarForm::AddFractionEdit(const char* name) {
  auto* e = new TConvertEdit(ToolBarPanel);
  e->setObjectName(name);
  e->setFixedWidth(kEditWidth - 30);
  SetRanges(e, 0, 1, 0, 1);
  e->SetIncrement(0.05f);
  e->SetShowButtons(true);
  e->SetShowValuePanel(true);
  e->SetShowConvertButtons(false);
  AddToPanel(e);
  return e;
}

QCheckBox* THMEToolBarForm::AddCheckBox(const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, ToolBarPanel);
  box->setObjectName(name);
  box->setFont(BoldFont(box));
  AddToPanel(box);
  return box;
}

bool THMEToolBarForm::LoadInteger(const std::string& name, TConvertEdit* edit, int32_t fallback, int32_t& value) {
  int stored = 0;
  if (!RegistryFormSaver.ReadInteger(name, stored)) {
    edit->SetValue(fallback);
    return false;
  }
  const double held = std::clamp(double(stored), edit->GetMin(), edit->GetMax());
  value = TruncToInt(held);
  edit->SetValue(value);
  return true;
}

bool THMEToolBarForm::LoadFloat(const std::string& name, TConvertEdit* edit, float fallback, float& value) {
  float stored = 0;
  if (!RegistryFormSaver.ReadFloat(name, stored) || !std::isfinite(stored)) {
    edit->SetValue(fallback);
    return false;
  }
  value = float(std::clamp(double(stored), edit->GetMin(), edit->GetMax()));
  edit->SetValue(value);
  return true;
}

bool THMEToolBarForm::LoadBool(const std::string& name, QCheckBox* box, bool fallback, bool& value) {
  bool stored = false;
  const bool found = RegistryFormSaver.ReadBool(name, stored);
  value = found ? stored : fallback;
  box->setChecked(value);
  return found;
}

void THMEToolBarForm::LoadFirstUnit(const std::string& name, TConvertEdit* edit) {
  bool first = true;
  if (!RegistryFormSaver.ReadBool(name, first)) return;
  if (first)
    edit->ShowFirstUnit();
  else
    edit->ShowSecondUnit();
}

void THMEToolBarForm::SaveFirstUnit(const std::string& name, const TConvertEdit* edit) {
  if (PanelAlive()) RegistryFormSaver.SaveBool(name, edit->ShowingFirstUnit());
}
