#include "plugins/corekit/SinglePointEditForm.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "components/NumberEdit.h"
#include "plugins/corekit/HeightFormParts.h"
#include "plugins/corekit/HeightTools.h"

namespace {

TIntegerEdit* AddSpinEdit(QWidget* parent, const char* name, int x, int y) {
  auto* edit = new TIntegerEdit(parent);
  edit->setObjectName(name);
  edit->SetShowButtons(true);
  edit->setGeometry(x, y, 90, 21);
  return edit;
}

}  // namespace

TSinglePointEditForm::TSinglePointEditForm(const TPluginHostTable* host)
    : TPluginForm(host, "SinglePointEditForm", "Plugins\\SinglePoint", true) {
  setWindowTitle(QStringLiteral("Edit Single Point"));
  setFixedSize(230, 164);

  AddCaption(this, "X:", 8, 12, 60);
  XEdit = AddSpinEdit(this, "XEdit", 100, 8);
  AddCaption(this, "Y:", 8, 40, 60);
  YEdit = AddSpinEdit(this, "YEdit", 100, 36);
  AddCaption(this, "Current Value", 8, 68, 90);
  ValueLabel = new QLabel(QStringLiteral("N/A"), this);
  ValueLabel->setObjectName("ValueLabel");
  ValueLabel->setGeometry(100, 68, 120, 16);
  AddCaption(this, "New Value:", 8, 96, 90);
  ValueEdit = AddSpinEdit(this, "ValueEdit", 100, 92);

  SetHeightBtn = new QPushButton(QStringLiteral("&Set"), this);
  SetHeightBtn->setObjectName("SetHeightBtn");
  SetHeightBtn->setDefault(true);
  SetHeightBtn->setAutoDefault(true);
  CloseBtn = new QPushButton(QStringLiteral("Close"), this);
  CloseBtn->setObjectName("CloseBtn");
  PlaceButtonRow(SetHeightBtn, CloseBtn, 128);
  connect(SetHeightBtn, &QPushButton::clicked, this, &TSinglePointEditForm::SetHeightBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, [this] { Close(TModalResult::OK); });
}

void TSinglePointEditForm::Setup(const TPluginHostTable* host) {
  XEdit->SetIntMin(0);
  XEdit->SetIntMax(std::max(host->GetHeightMapWidth() - 1, 0));
  YEdit->SetIntMin(0);
  YEdit->SetIntMax(std::max(host->GetHeightMapHeight() - 1, 0));
  // Samples are 16-bit heights held inside the map's range: a wider value would only wrap round.
  ValueEdit->SetIntMax(kHighestSample);
  ValueEdit->SetIntMin(kLowestSample);
  int x = 0, y = 0;
  WithSettings([&](TRegistryFormSaver& s) {
    s.ReadInteger("X", x);
    s.ReadInteger("Y", y);
  });
  XEdit->SetIntValue(std::clamp(x, XEdit->GetIntMin(), XEdit->GetIntMax()));
  YEdit->SetIntValue(std::clamp(y, YEdit->GetIntMin(), YEdit->GetIntMax()));
  XEdit->OnChange = [this](QObject*) { XEditChange(); };
  YEdit->OnChange = [this](QObject*) { YEditChange(); };
  ShowSample();
}

void TSinglePointEditForm::ShowSample() {
  const int32_t value = Host()->GetHeight(XEdit->GetIntValue(), YEdit->GetIntValue());
  ValueEdit->SetIntValue(value);
  ValueLabel->setText(QString::number(value));
}

void TSinglePointEditForm::XEditChange() { ShowSample(); }
void TSinglePointEditForm::YEditChange() { ShowSample(); }

void TSinglePointEditForm::SetHeightBtnClick() {
  ValueEdit->ForceUpdate();  // a number still being typed counts
  const int32_t x = XEdit->GetIntValue();
  const int32_t y = YEdit->GetIntValue();
  Host()->SetHeight(x, y, ValueEdit->GetIntValue());
  ValueEdit->SetIntValue(Host()->GetHeight(x, y));
  Host()->UpdateRegion(x - 1, x + 1, y - 1, y + 1);
}

void TSinglePointEditForm::FormClose() {
  WithSettings([this](TRegistryFormSaver& s) {
    s.SaveInteger("X", XEdit->GetIntValue());
    s.SaveInteger("Y", YEdit->GetIntValue());
  });
}
