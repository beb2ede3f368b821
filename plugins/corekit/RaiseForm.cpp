#include "plugins/corekit/RaiseForm.h"

#include <QLabel>
#include <QPushButton>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "plugins/corekit/HeightFormParts.h"

TRaiseForm::TRaiseForm(const TPluginHostTable* host) : TPluginForm(host, "RaiseForm", "Plugins\\Raise", true) {
  setWindowTitle(QStringLiteral("Raise/Lower"));
  setFixedSize(392, 196);

  AddCaption(this, "Raise/ Lower By:", 8, 14);
  RaiseBy = AddHeightEdit(this, "RaiseBy", -100000, 100000, 120, 8, 180);
  RaiseBy->SetNominalMax(100);
  RaiseBy->OnGetScale = [this](QObject* sender, double& scale) { RaiseByGetScale(sender, scale); };
  Label2 = new QLabel(QStringLiteral("Negative values will lower the terrain."), this);
  Label2->setObjectName("Label2");
  Label2->setGeometry(8, 46, 370, 16);
  const int bottom = 76 + AddHeightSpan(this, host, 76);
  AddButtonRow("Ok", "OkBtn", bottom + 12, OkBtn, CancelBtn);

  WithSettings([this](TRegistryFormSaver& s) {
    int stored = 0;
    if (s.ReadInteger("RaiseBy", stored)) RaiseBy->SetValue(stored);
  });
  connect(OkBtn, &QPushButton::clicked, this, &TRaiseForm::OkBtnClick);
}

int32_t TRaiseForm::Amount() const { return TruncToInt(RaiseBy->GetValue()); }

void TRaiseForm::RaiseByGetScale(QObject*, double& scale) { scale = Host()->GetHeightScale(); }

void TRaiseForm::OkBtnClick() {
  RaiseBy->Editor()->ForceUpdate();  // a number still being typed counts
  WithSettings([this](TRegistryFormSaver& s) { s.SaveInteger("RaiseBy", Amount()); });
  Close(TModalResult::OK);
}
