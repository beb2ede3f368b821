#include "plugins/corekit/ScaleForm.h"

#include <QLineEdit>
#include <QPushButton>

#include "components/NumberEdit.h"
#include "plugins/corekit/HeightFormParts.h"

TScaleForm::TScaleForm(const TPluginHostTable* host) : TPluginForm(host, "ScaleForm", "Plugins\\Scale", true) {
  setWindowTitle(QStringLiteral("Scale"));
  setFixedSize(220, 84);

  AddCaption(this, "Scale by:", 8, 14, 70);
  ScaleBy = new TFloatEdit(this);
  ScaleBy->setObjectName("ScaleBy");
  ScaleBy->SetShowButtons(true);
  ScaleBy->SetMin(0);
  ScaleBy->SetMax(100);
  ScaleBy->SetIncrement(1);
  ScaleBy->SetValue(0);
  ScaleBy->setGeometry(80, 10, 120, 21);
  AddButtonRow("OK", "OKBtn", 48, OKBtn, CancelBtn);

  WithSettings([this](TRegistryFormSaver& s) {
    float stored = 0;
    if (s.ReadFloat("ScaleBy", stored) && stored >= ScaleBy->GetMin() && stored <= ScaleBy->GetMax())
      ScaleBy->SetValue(stored);
  });
  connect(OKBtn, &QPushButton::clicked, this, &TScaleForm::OKBtnClick);
}

float TScaleForm::Factor() const {
  double shown = 0;
  if (!ParseNumberText(ScaleBy->Edit()->text(), shown)) return 1.0f;
  return ScaleBy->GetValue();
}

void TScaleForm::OKBtnClick() {
  WithSettings([this](TRegistryFormSaver& s) { s.SaveFloat("ScaleBy", ScaleBy->GetValue()); });
  Close(TModalResult::OK);
}
