#include "plugins/corekit/SelectHeightRangeForm.h"

#include <QLabel>
#include <QPushButton>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "plugins/corekit/HeightFormParts.h"
#include "plugins/corekit/HeightTools.h"

TSelectHeightRangeForm::TSelectHeightRangeForm(const TPluginHostTable* host)
    : TPluginForm(host, "SelectHeightRangeForm", "Plugins\\SelectHeightRange", true) {
  setWindowTitle(QStringLiteral("Select Height Range"));
  setFixedSize(392, 208);

  Label7 = new QLabel(QStringLiteral("Select pixels in the following height range:"), this);
  Label7->setObjectName("Label7");
  Label7->setGeometry(8, 8, 370, 16);
  // No scale callback: the metres unit shows the same number as height units.
  auto heightEdit = [this](const char* name, const char* caption, int y) {
    AddCaption(this, caption, 8, y + 6, 60);
    TConvertEdit* edit = AddHeightEdit(this, name, kLowestSample, kHighestSample, 80, y, 220);
    edit->SetNominalMax(kHighestSample);
    edit->SetNominalMin(kLowestSample);
    return edit;
  };
  SelectHighest = heightEdit("SelectHighest", "Highest", 30);
  SelectLowest = heightEdit("SelectLowest", "Lowest", 62);
  const int bottom = 96 + AddHeightSpan(this, host, 96);
  AddButtonRow("Ok", "OkBtn", bottom + 12, OkBtn, CancelBtn);

  WithSettings([this](TRegistryFormSaver& s) {
    int high = 0, low = 0;
    if (s.ReadInteger("HighLevel", high)) SelectHighest->SetValue(high);
    if (s.ReadInteger("LowLevel", low)) SelectLowest->SetValue(low);
  });
  // Stored values out of order are put in order the way the user's typing would be.
  SelectHighest->OnChange = [this](QObject*) { SelectHighestChange(); };
  SelectLowest->OnChange = [this](QObject*) { SelectLowestChange(); };
  SelectHighestChange();
  connect(OkBtn, &QPushButton::clicked, this, &TSelectHeightRangeForm::OkBtnClick);
}

int32_t TSelectHeightRangeForm::Lowest() const { return TruncToInt(SelectLowest->GetValue()); }
int32_t TSelectHeightRangeForm::Highest() const { return TruncToInt(SelectHighest->GetValue()); }

void TSelectHeightRangeForm::SelectHighestChange() {
  if (SelectHighest->GetValue() < SelectLowest->GetValue()) SelectHighest->SetValue(SelectLowest->GetValue());
}

void TSelectHeightRangeForm::SelectLowestChange() {
  if (SelectLowest->GetValue() > SelectHighest->GetValue()) SelectLowest->SetValue(SelectHighest->GetValue());
}

void TSelectHeightRangeForm::OkBtnClick() {
  SelectHighest->Editor()->ForceUpdate();
  SelectLowest->Editor()->ForceUpdate();
  WithSettings([this](TRegistryFormSaver& s) {
    s.SaveInteger("HighLevel", Highest());
    s.SaveInteger("LowLevel", Lowest());
  });
  Close(TModalResult::OK);
}
