#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <optional>
#include <string>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "components/ThemeControls.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "platform/WidgetDialogs.h"
#include "shell/HeightmapResizeForm.h"
#include "ui/Product.h"

namespace {

std::string FormKey() {
  return std::string("Software\\Amberlode Works\\") + ProductName + "\\Forms\\HeightmapResizeForm";
}

void ClearStore() {
  TRegistry reg;
  reg.DeleteKey(FormKey());
}

std::optional<int32_t> StoredInt(const char* name) {
  TRegistry reg;
  int32_t v = 0;
  if (reg.OpenKey(FormKey(), false) && reg.ReadInteger(name, v)) return v;
  return std::nullopt;
}

void Store(const char* name, int32_t value) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(FormKey(), true));
  reg.WriteInteger(name, value);
}

// Clicks OK on the dialog shown and answers as the window itself did.
TModalResult PressOk(QObject& window) {
  auto& form = static_cast<THeightmapResizeForm&>(window);
  form.OkButton->click();
  return form.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::None;
}


class HeightmapResizeForm : public ::testing::Test {
protected:
  void SetUp() override { ClearStore(); }
  void TearDown() override { ClearStore(); }
};

}  // namespace

TEST_F(HeightmapResizeForm, ControlsCaptionsAndRanges) {
  uint8_t method = 1;
  int32_t h = 256, w = 256;
  THeightmapResizeForm form(nullptr, method, h, w);
  EXPECT_EQ(form.objectName(), "HeightmapResizeForm");
  EXPECT_EQ(form.windowTitle(), "Resize");
  EXPECT_EQ(form.UsePredefined->text(), "Predefined size");
  EXPECT_EQ(form.UseCustomSize->text(), "Custom size");
  ASSERT_EQ(form.HeightMapSize->count(), 6);
  const char* sizes[] = {"32x32", "64x64", "128x128", "256x256", "512x512", "1024x1024"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(form.HeightMapSize->itemText(i), sizes[i]);
  ASSERT_EQ(form.Method->count(), 4);
  const char* methods[] = {"Nearest", "Bilinear", "Bicubic", "Crop"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(form.Method->itemText(i), methods[i]);
  for (TConvertEdit* e : {form.CustomX, form.CustomY}) {
    EXPECT_EQ(e->GetMin(), 8);
    EXPECT_EQ(e->GetMax(), 100000);
    EXPECT_EQ(e->GetNominalMin(), 8);
    EXPECT_EQ(e->GetNominalMax(), 1024);
    EXPECT_TRUE(e->GetIntegerMode());
    EXPECT_EQ(e->GetIncrement(), 1);
    EXPECT_FALSE(e->GetShowConvertButtons());
    EXPECT_EQ(e->GetFirstUnitName(), "grid units");
    EXPECT_EQ(e->GetFirstUnitAbbr(), "g");
    EXPECT_EQ(e->GetSecondUnitName(), "metres");
    EXPECT_EQ(e->GetSecondUnitAbbr(), "m");
  }
  EXPECT_EQ(form.AspectBtn->text(), "Lock Aspect Ratio");
  EXPECT_EQ(form.CurrentValuesBtn->text(), "Current");
  EXPECT_EQ(form.CurrentValuesBtn->toolTip(), "Place current heightmap size into edit fields");
  EXPECT_EQ(form.OkButton->text(), "Ok");
  EXPECT_TRUE(form.OkButton->isDefault());
  EXPECT_EQ(form.CancelButton->text(), "Cancel");
  for (const char* label : {"Height map size:", "X:", "Y:", "Resample Method:", "Current Size:"}) {
    bool found = false;
    for (QLabel* l : form.findChildren<QLabel*>()) found = found || l->text() == label;
    EXPECT_TRUE(found) << label;
  }
}

TEST_F(HeightmapResizeForm, OpensOnTheMapsSize) {
  struct TCase {
    int32_t W, H;
    bool Predefined;
    int Entry;
    double X, Y;
  };
  const TCase cases[] = {
      {256, 256, true, 3, 256, 256}, {32, 32, true, 0, 32, 32},       {1024, 1024, true, 5, 1024, 1024},
      {300, 200, false, 0, 300, 200}, {256, 128, false, 0, 256, 128}, {2048, 2048, false, 0, 2048, 2048},
  };
  for (const TCase& c : cases) {
    uint8_t method = 2;
    int32_t h = c.H, w = c.W;
    THeightmapResizeForm form(nullptr, method, h, w);
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
    EXPECT_EQ(form.CurrentSizeLabel->text(), QString("%1 x %2").arg(c.W).arg(c.H));
    EXPECT_EQ(form.UsePredefined->isChecked(), c.Predefined);
    EXPECT_EQ(form.UseCustomSize->isChecked(), !c.Predefined);
    EXPECT_EQ(form.HeightMapSize->currentIndex(), c.Entry);
    EXPECT_EQ(form.CustomX->GetValue(), c.X);
    EXPECT_EQ(form.CustomY->GetValue(), c.Y);
    EXPECT_EQ(form.Method->currentIndex(), 2);
    // The controls of the unchecked choice are disabled.
    EXPECT_EQ(form.HeightMapSize->isEnabled(), c.Predefined);
    EXPECT_EQ(form.CustomX->Editor()->isEnabled(), !c.Predefined);
    EXPECT_EQ(form.CurrentValuesBtn->isEnabled(), !c.Predefined);
    EXPECT_EQ(form.AspectBtn->isEnabled(), !c.Predefined);
    EXPECT_FALSE(form.AspectBtn->Down());
  }
}

TEST_F(HeightmapResizeForm, StoredValuesWinOverTheCallersAndAreStoredOnOk) {
  Store("HMResizeMethod", 3);
  Store("CustomSizeX", 640);
  Store("CustomSizeY", 480);
  Store("LockAspect", 1);
  uint8_t method = 0;
  int32_t h = 200, w = 300;
  TScopedScriptedDialogs dialogs;
  dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& form = static_cast<THeightmapResizeForm&>(window);
    EXPECT_EQ(form.Method->currentIndex(), 3);
    EXPECT_EQ(form.CustomX->GetValue(), 640);
    EXPECT_EQ(form.CustomY->GetValue(), 480);
    EXPECT_TRUE(form.AspectBtn->Down());
    form.AspectBtn->SetDown(false);
    form.CustomX->SetValue(1000);
    form.Method->setCurrentIndex(0);
    return PressOk(window);
  });
  {
    THeightmapResizeForm form(nullptr, method, h, w);
    EXPECT_EQ(ExecModal(form), TModalResult::OK);
  }
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(method, 0);
  EXPECT_EQ(StoredInt("HMResizeMethod"), 0);
  EXPECT_EQ(StoredInt("CustomSizeX"), 1000);
  EXPECT_EQ(StoredInt("CustomSizeY"), 480);
  EXPECT_EQ(StoredInt("LockAspect"), 0);
  EXPECT_EQ(dialogs.ModalWindows, std::vector<std::string>{"THeightmapResizeForm"});
}

TEST_F(HeightmapResizeForm, AStoredMethodOutsideTheListIsIgnored) {
  Store("HMResizeMethod", 9);
  uint8_t method = 2;
  int32_t h = 64, w = 64;
  THeightmapResizeForm form(nullptr, method, h, w);
  EXPECT_EQ(form.Method->currentIndex(), 2);
}

TEST_F(HeightmapResizeForm, AspectLockKeepsTheOpeningRatio) {
  uint8_t method = 1;
  int32_t h = 200, w = 300;
  THeightmapResizeForm form(nullptr, method, h, w);
  form.CustomX->SetValue(500);
  EXPECT_EQ(form.CustomY->GetValue(), 200) << "unlocked: the other edit stays";
  form.AspectBtn->SetDown(true);
  form.CustomX->SetValue(600);
  form.CustomX->SetValue(600);  // no change: nothing happens
  EXPECT_EQ(form.CustomY->GetValue(), 400);
  form.CustomY->SetValue(100);
  EXPECT_EQ(form.CustomX->GetValue(), 150);
  // Typing in the editor drives the lock too.
  form.CustomX->Editor()->SetValue(900);
  EXPECT_EQ(form.CustomX->GetValue(), 900);
  EXPECT_EQ(form.CustomY->GetValue(), 600);
  // "Current" puts the opening size back.
  form.CurrentValuesBtn->click();
  EXPECT_EQ(form.CustomX->GetValue(), 300);
  EXPECT_EQ(form.CustomY->GetValue(), 200);
}

TEST_F(HeightmapResizeForm, PredefinedChoiceFillsTheEditsAndWinsOnOk) {
  uint8_t method = 1;
  int32_t h = 200, w = 300;
  TScopedScriptedDialogs dialogs;
  dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& form = static_cast<THeightmapResizeForm&>(window);
    form.UsePredefined->click();
    EXPECT_TRUE(form.HeightMapSize->isEnabled());
    EXPECT_FALSE(form.CustomX->Editor()->isEnabled());
    EXPECT_EQ(form.CustomX->GetValue(), 32) << "the first entry's size";
    form.HeightMapSize->setCurrentIndex(4);
    emit form.HeightMapSize->activated(4);
    EXPECT_EQ(form.CustomX->GetValue(), 512);
    EXPECT_EQ(form.CustomY->GetValue(), 512);
    // Edits changed behind the list's back: OK still takes the list's size.
    form.CustomX->SetValue(700);
    form.CustomY->SetValue(90);
    form.Method->setCurrentIndex(2);
    return PressOk(window);
  });
  {
    THeightmapResizeForm form(nullptr, method, h, w);
    EXPECT_EQ(ExecModal(form), TModalResult::OK);
  }
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 512);
  EXPECT_EQ(method, 2);
  EXPECT_EQ(StoredInt("CustomSizeX"), 700) << "the edits' values are stored all the same";
  EXPECT_EQ(StoredInt("CustomSizeY"), 90);
  EXPECT_EQ(StoredInt("HMResizeMethod"), 2);
}

TEST_F(HeightmapResizeForm, CancelWritesNothing) {
  uint8_t method = 1;
  int32_t h = 200, w = 300;
  TScopedScriptedDialogs dialogs;
  dialogs.ModalAnswers.push_back([](QObject& window) {
    auto& form = static_cast<THeightmapResizeForm&>(window);
    form.CustomX->SetValue(999);
    form.Method->setCurrentIndex(3);
    form.CancelButton->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    return TModalResult::Cancel;
  });
  {
    THeightmapResizeForm form(nullptr, method, h, w);
    EXPECT_EQ(ExecModal(form), TModalResult::Cancel);
  }
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(method, 1);
  EXPECT_FALSE(StoredInt("CustomSizeX"));
  EXPECT_FALSE(StoredInt("HMResizeMethod"));
}

TEST_F(HeightmapResizeForm, SizesNotAboveZeroAreRefusedAndReachNobody) {
  struct TCase {
    double X, Y;
    const char* Message;
  };
  const TCase cases[] = {{0, 50, "x value is too small (min 8)"}, {-5, 0, "x value is too small (min 8)"},
                         {50, 0, "y value is too small (min 8)"}, {0.9, 50, "x value is too small (min 8)"}};
  for (const TCase& c : cases) {
    uint8_t method = 1;
    int32_t h = 200, w = 300;
    TScopedScriptedDialogs dialogs;
    THeightmapResizeForm form(nullptr, method, h, w);
    // The edits never go below 8 themselves; lower their floor to reach the check.
    form.CustomX->SetMinValue(-10);
    form.CustomY->SetMinValue(-10);
    form.CustomX->SetValue(c.X);
    form.CustomY->SetValue(c.Y);
    form.OkButton->click();
    EXPECT_NE(form.result(), QDialog::Accepted) << "the dialog stays open";
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text, c.Message);
    EXPECT_EQ(dialogs.Messages[0].Type, TMsgDlgType::Error);
    EXPECT_EQ(dialogs.Messages[0].Buttons, unsigned{mbOK});
    EXPECT_EQ(w, 300) << "nothing written back before both sizes are checked";
    EXPECT_EQ(h, 200);
    EXPECT_FALSE(StoredInt("CustomSizeX"));
  }
}

TEST_F(HeightmapResizeForm, TypedSizesAreTruncated) {
  uint8_t method = 1;
  int32_t h = 200, w = 300;
  TScopedScriptedDialogs dialogs;
  THeightmapResizeForm form(nullptr, method, h, w);
  form.CustomX->SetIntegerMode(false);
  form.CustomX->SetValue(257.9);
  form.OkButton->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(w, 257);
  EXPECT_EQ(h, 200);
  EXPECT_TRUE(dialogs.Messages.empty());
}
