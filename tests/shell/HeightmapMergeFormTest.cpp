#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "components/NumberEdit.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "platform/WidgetDialogs.h"
#include "shell/HeightmapMergeForm.h"
#include "ui/Product.h"
#include "support/TestSupport.h"

namespace {

std::string FormKey() {
  return std::string("Software\\Amberlode Works\\") + ProductName + "\\Forms\\HeightmapMergeForm";
}

void ClearStore() {
  TRegistry reg;
  reg.DeleteKey(FormKey());
}

void StoreInt(const char* name, int32_t value) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(FormKey(), true));
  reg.WriteInteger(name, value);
}

void StoreFloat(const char* name, double value) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(FormKey(), true));
  reg.WriteFloat(name, value);
}

std::optional<int32_t> StoredInt(const char* name) {
  TRegistry reg;
  int32_t v = 0;
  if (reg.OpenKey(FormKey(), false) && reg.ReadInteger(name, v)) return v;
  return std::nullopt;
}

std::optional<double> StoredFloat(const char* name) {
  TRegistry reg;
  double v = 0;
  if (reg.OpenKey(FormKey(), false) && reg.ReadFloat(name, v)) return v;
  return std::nullopt;
}

class TLayers : public IHeightMapLayerNames {
public:
  std::vector<std::pair<QString, float>> Items;
  int32_t LayerCount() const override { return static_cast<int32_t>(Items.size()); }
  QString LayerName(int32_t i) const override { return Items.at(i).first; }
  float LayerHeightScale(int32_t i) const override { return Items.at(i).second; }
};

TLayers SampleLayers() {
  TLayers l;
  l.Items = {{"Base", 0.04f}, {"Hills", 0.08f}, {"Dunes", 0.01f}, {"Blank", 0.0f}};
  return l;
}

// The command's starting values: factor 1, Add, both indexes at the layer it was started on.
struct TCall {
  float Factor = 1.0f;
  uint8_t Method = 1;
  int32_t Source = 0;
  int32_t Destination = 0;
};

class HeightmapMergeForm : public ::testing::Test {
protected:
  void SetUp() override { ClearStore(); }
  void TearDown() override { ClearStore(); }
  TLayers Layers = SampleLayers();
};

}  // namespace

TEST_F(HeightmapMergeForm, ControlsAndLists) {
  TCall c;
  THeightmapMergeForm form(nullptr, c.Factor, c.Method, c.Source, c.Destination, Layers);
  EXPECT_EQ(form.objectName(), "HeightmapMergeForm");
  EXPECT_EQ(form.windowTitle(), "Merge Heightmaps");
  for (QComboBox* list : {form.Destination, form.Other}) {
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->itemText(0), "Base");
    EXPECT_EQ(list->itemText(3), "Blank");
  }
  const char* methods[] = {"Replace", "Add", "Subtract", "Average"};
  ASSERT_EQ(form.MergeMethod->count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(form.MergeMethod->itemText(i), methods[i]);
  EXPECT_EQ(form.MergeMethod->currentIndex(), 1);
  EXPECT_FALSE(form.Destination->isEnabled());
  EXPECT_EQ(form.RelativeHeightScale->GetIncrement(), 1);
  EXPECT_EQ(form.RelativeHeightScale->GetMax(), 100);
  EXPECT_FALSE(form.RelativeHeightScale->Edit()->isEnabled()) << "no override: the scale follows the layers";
  EXPECT_EQ(form.RelativeHeightScale->GetValue(), 1.0f);
  EXPECT_EQ(form.OkButton->text(), "Ok");
  EXPECT_TRUE(form.OkButton->isDefault());
  EXPECT_TRUE(form.OkButton->isEnabled());
  EXPECT_EQ(form.CancelButton->text(), "Cancel");
  for (const char* label : {"Destination heightmap:", "Source heightmap:", "Merge method:",
                            "Destination Height Scale:", "Source Height Scale:", "Relative Height Scale:"}) {
    bool found = false;
    for (QLabel* l : form.findChildren<QLabel*>()) found = found || l->text() == label;
    EXPECT_TRUE(found) << label;
  }
}

TEST_F(HeightmapMergeForm, ProposedScaleFollowsTheLayers) {
  struct TCase {
    int32_t Source, Destination;
    const char* DestText;
    const char* SourceText;
    float Proposed;
  };
  const TCase cases[] = {
      {1, 0, "0.04", "0.08", 2.0f},
      {2, 0, "0.04", "0.01", 0.25f},
      {0, 0, "0.04", "0.04", 1.0f},
      // A destination without a height scale would divide by zero: the scale falls back to 1.
      {1, 3, "0", "0.08", 1.0f},
      {3, 3, "0", "0", 1.0f},
  };
  for (const TCase& k : cases) {
    TCall c;
    c.Source = k.Source;
    c.Destination = k.Destination;
    THeightmapMergeForm form(nullptr, c.Factor, c.Method, c.Source, c.Destination, Layers);
    SCOPED_TRACE(std::to_string(k.Source) + " into " + std::to_string(k.Destination));
    EXPECT_EQ(form.Destination->currentIndex(), k.Destination);
    EXPECT_EQ(form.Other->currentIndex(), k.Source);
    EXPECT_EQ(form.DestHeightScaleLabel->text(), k.DestText);
    EXPECT_EQ(form.SourceHeightScaleLabel->text(), k.SourceText);
    EXPECT_FLOAT_EQ(form.RelativeHeightScale->GetValue(), k.Proposed);
  }
  TCall c;
  c.Source = 1;
  THeightmapMergeForm form(nullptr, c.Factor, c.Method, c.Source, c.Destination, Layers);
  EXPECT_EQ(form.RelativeHeightScale->Edit()->text(), "2");
}

TEST_F(HeightmapMergeForm, ChangingTheSourceUpdatesTheScaleUnlessOverridden) {
  TCall c;
  c.Source = 1;
  THeightmapMergeForm form(nullptr, c.Factor, c.Method, c.Source, c.Destination, Layers);
  form.Other->setCurrentIndex(2);
  EXPECT_EQ(form.SourceHeightScaleLabel->text(), "0.01");
  EXPECT_FLOAT_EQ(form.RelativeHeightScale->GetValue(), 0.25f);

  form.OverrideHeightScale->click();
  EXPECT_TRUE(form.RelativeHeightScale->Edit()->isEnabled());
  EXPECT_FLOAT_EQ(form.RelativeHeightScale->GetValue(), 1.0f) << "the overridden scale starts at 1";
  form.RelativeHeightScale->SetValue(3.5f);
  EXPECT_FLOAT_EQ(form.OverriddenScale(), 3.5f);
  form.Other->setCurrentIndex(1);
  EXPECT_EQ(form.SourceHeightScaleLabel->text(), "0.08");
  EXPECT_FLOAT_EQ(form.RelativeHeightScale->GetValue(), 3.5f) << "the override keeps its value";

  form.OverrideHeightScale->click();
  EXPECT_FLOAT_EQ(form.RelativeHeightScale->GetValue(), 2.0f);
  EXPECT_FLOAT_EQ(form.OverriddenScale(), 3.5f) << "only an edit under the override changes it";
}

TEST_F(HeightmapMergeForm, StoredOverrideAndMethodArePreselected) {
  StoreInt("OverrideScale", 1);
  StoreFloat("OverriddenScale", 0.5);
  StoreInt("CombineMethod", 3);
  TCall c;
  c.Source = 1;
  THeightmapMergeForm form(nullptr, c.Factor, c.Method, c.Source, c.Destination, Layers);
  EXPECT_TRUE(form.OverrideHeightScale->isChecked());
  EXPECT_FLOAT_EQ(form.RelativeHeightScale->GetValue(), 0.5f);
  EXPECT_EQ(form.MergeMethod->currentIndex(), 3) << "over the caller's Add";
}

TEST_F(HeightmapMergeForm, AStoredMethodOutsideTheListIsIgnored) {
  StoreInt("CombineMethod", 12);
  TCall c;
  THeightmapMergeForm form(nullptr, c.Factor, c.Method, c.Source, c.Destination, Layers);
  EXPECT_EQ(form.MergeMethod->currentIndex(), 1);
  EXPECT_EQ(c.Method, 1);
  EXPECT_TRUE(form.OkButton->isEnabled());
}

TEST_F(HeightmapMergeForm, OkHandsBackTheChoicesAndStoresThem) {
  struct TCase {
    int Source;
    int Method;
    bool Override;
    float Typed;
    float Factor;
  };
  const TCase cases[] = {
      {1, 0, false, 0, 2.0f},
      {2, 2, false, 0, 0.25f},
      {1, 3, true, 7.0f, 7.0f},
  };
  for (const TCase& k : cases) {
    ClearStore();
    TCall c;
    c.Destination = 0;
    TScopedScriptedDialogs dialogs;
    dialogs.ModalAnswers.push_back([&k](QObject& window) {
      auto& form = static_cast<THeightmapMergeForm&>(window);
      form.Other->setCurrentIndex(k.Source);
      form.MergeMethod->setCurrentIndex(k.Method);
      if (k.Override) {
        form.OverrideHeightScale->click();
        form.RelativeHeightScale->SetValue(k.Typed);
      }
      form.OkButton->click();
      return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::None;
    });
    {
      THeightmapMergeForm form(nullptr, c.Factor, c.Method, c.Source, c.Destination, Layers);
      EXPECT_EQ(ExecModal(form), TModalResult::OK);
    }
    EXPECT_EQ(c.Destination, 0) << "the destination cannot change";
    EXPECT_EQ(c.Source, k.Source);
    EXPECT_EQ(c.Method, k.Method);
    EXPECT_FLOAT_EQ(c.Factor, k.Factor);
    EXPECT_EQ(StoredInt("OverrideScale"), k.Override ? 1 : 0);
    EXPECT_EQ(StoredInt("CombineMethod"), k.Method);
    ASSERT_TRUE(StoredFloat("OverriddenScale"));
    EXPECT_FLOAT_EQ(static_cast<float>(*StoredFloat("OverriddenScale")), k.Override ? k.Typed : 1.0f);
  }
}

TEST_F(HeightmapMergeForm, CancelWritesNothing) {
  TCall c;
  c.Source = 1;
  TScopedScriptedDialogs dialogs;
  dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& form = static_cast<THeightmapMergeForm&>(window);
    form.Other->setCurrentIndex(2);
    form.MergeMethod->setCurrentIndex(0);
    form.CancelButton->click();
    return TModalResult::Cancel;
  });
  {
    THeightmapMergeForm form(nullptr, c.Factor, c.Method, c.Source, c.Destination, Layers);
    EXPECT_EQ(ExecModal(form), TModalResult::Cancel);
  }
  EXPECT_EQ(c.Source, 1);
  EXPECT_EQ(c.Method, 1);
  EXPECT_EQ(c.Factor, 1.0f);
  EXPECT_FALSE(StoredInt("CombineMethod"));
}

TEST_F(HeightmapMergeForm, OkNeedsAMethodAndTheButtonsSitAroundTheMiddle) {
  TCall c;
  THeightmapMergeForm form(nullptr, c.Factor, c.Method, c.Source, c.Destination, Layers);
  form.MergeMethod->setCurrentIndex(-1);
  EXPECT_FALSE(form.OkButton->isEnabled());
  form.MergeMethod->setCurrentIndex(2);
  EXPECT_TRUE(form.OkButton->isEnabled());

  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kMustComeMs));
  for (int width : {0, 120, 181}) {
    form.resize(form.width() + width, form.height());
    QCoreApplication::processEvents();
    const int half = form.Panel2->width() / 2;
    EXPECT_EQ(form.OkButton->x(), half - form.OkButton->width() - 4);
    EXPECT_EQ(form.CancelButton->x(), half + 4);
  }
}
