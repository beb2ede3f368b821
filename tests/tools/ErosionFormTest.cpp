#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "platform/WidgetDialogs.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "tools/ErosionForm.h"

namespace {

const std::string kKey = "Software\\Amberlode Works\\Korvalen3d\\Forms\\ErosionForm";

void ClearStore() {
  TRegistry reg;
  reg.DeleteKey(kKey);
}

// A project whose layers carry the given names; the eroded layer is the one at `eroded`.
struct TProject {
  THeightMapLayerList Layers;
  THeightMapLayer* Eroded = nullptr;
  explicit TProject(const std::vector<const char*>& names, int eroded = 0) {
    for (const char* n : names) {
      THeightMapLayer* l = Layers.Add(std::make_unique<THeightMapLayer>().release());
      l->Name = n;
    }
    Eroded = Layers.GetLayer(eroded);
  }
};

QStringList Items(const QComboBox* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
  return out;
}

// Shows the dialog through the dialog service; `fill` plays the user, then OK (or Cancel) is
// pressed. The result is what the command would see.
TModalResult ShowAndAnswer(TErosionForm& form, const std::function<void(TErosionForm&)>& fill, bool pressOk = true,
                           std::vector<std::string>* said = nullptr) {
  TScopedScriptedDialogs dialogs;
  struct TKeep {
    TScopedScriptedDialogs& Dialogs;
    std::vector<std::string>* Said;
    ~TKeep() {
      if (Said)
        for (const TMessageRequest& m : Dialogs.Messages) Said->push_back(m.Text);
    }
  } keep{dialogs, said};
  dialogs.ModalAnswers.push_back([&](QObject& window) {
    auto& f = static_cast<TErosionForm&>(window);
    f.setResult(0);
    fill(f);
    (pressOk ? f.OkButton : f.CancelButton)->click();
    if (f.result() == QDialog::Accepted) return TModalResult::OK;
    if (pressOk) return TModalResult::None;  // still open
    return TModalResult::Cancel;
  });
  return ExecModal(form);
}

class ErosionForm : public ::testing::Test {
protected:
  void SetUp() override { ClearStore(); }
  void TearDown() override { ClearStore(); }
};

}  // namespace

TEST_F(ErosionForm, OpensWithTheCommandsDefaultsAndTheControlsAsDescribed) {
  TErosionParams params;
  TProject project({"Ground"});
  TErosionForm form(nullptr, &params, &project.Layers, project.Eroded);
  EXPECT_EQ(form.windowTitle(), "Erosion");
  EXPECT_EQ(form.objectName(), "ErosionForm");

  EXPECT_EQ(Items(form.ErosionTypeCombo), (QStringList{"Fluvial", "Thermal"}));
  EXPECT_EQ(form.ErosionTypeCombo->currentIndex(), 0);
  EXPECT_EQ(form.Iterations->GetIntValue(), 4);
  EXPECT_EQ(form.Iterations->GetIntMin(), 1);
  EXPECT_EQ(form.Iterations->GetIntMax(), 100);
  EXPECT_FLOAT_EQ(form.Probability->GetValue(), 0.25f);
  EXPECT_FLOAT_EQ(form.Probability->GetMax(), 1);
  EXPECT_FLOAT_EQ(form.Probability->GetIncrement(), 0.05f);
  EXPECT_FALSE(form.Probability->GetShowConvertButtons());
  EXPECT_FLOAT_EQ(form.Strength->GetValue(), 0.3f);
  EXPECT_FLOAT_EQ(form.Strength->GetMax(), 1);
  EXPECT_FLOAT_EQ(form.Talus->GetValue(), 45);
  EXPECT_FLOAT_EQ(form.Talus->GetMax(), 100);
  EXPECT_FLOAT_EQ(form.Talus->GetIncrement(), 1);
  EXPECT_TRUE(form.Talus->GetShowButtons());
  EXPECT_FLOAT_EQ(form.SmoothStrength->GetValue(), 0.1f);
  EXPECT_FLOAT_EQ(form.SmoothStrength->GetMax(), 1);

  EXPECT_TRUE(form.ErodeTerrain->isChecked());
  EXPECT_TRUE(form.CreateErosionMask->isChecked());
  EXPECT_TRUE(form.CreateDepositMask->isChecked());
  EXPECT_TRUE(form.UseNewErosionLayer->isChecked());
  EXPECT_FALSE(form.UseExistingErosionLayer->isChecked());
  EXPECT_TRUE(form.UseNewDepositLayer->isChecked());
  EXPECT_EQ(form.NewErosionLayerName->text(), "Erosion");
  EXPECT_EQ(form.NewDepositLayerName->text(), "Deposit");
  EXPECT_FALSE(form.Smooth->isChecked());
  EXPECT_FALSE(form.SmoothStrength->isEnabled());
  EXPECT_FALSE(form.SmoothStrengthLabel->isEnabled());
  EXPECT_TRUE(form.SelectionPathStart->isChecked());
  EXPECT_TRUE(form.SelectionPathStart->isEnabled());
  EXPECT_TRUE(form.NewErosionLayerName->isEnabled());
  EXPECT_FALSE(form.ErosionLayers->isEnabled());
  EXPECT_FALSE(form.DepositLayersLabel->isEnabled());

  // The captions and names a user and the help text refer to.
  const std::vector<std::pair<const char*, QString>> texts = {
      {"ErodeTerrain", "Erode Terrain"},
      {"CreateErosionMask", "Erosion Mask Layer"},
      {"CreateDepositMask", "Deposit Mask Layer"},
      {"UseNewErosionLayer", "Use new layer"},
      {"UseExistingDepositLayer", "Use existing layer"},
      {"Smooth", "Smooth "},
      {"SelectionPathStart", "Use Selection mask to control start of erosion paths"},
      {"OkButton", "Ok"},
      {"CancelButton", "Cancel"}};
  for (const auto& [name, text] : texts) {
    auto* button = form.findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->text(), text) << name;
  }
  for (const char* name : {"NewErosionLayerNameLabel", "ErosionLayersLabel", "NewDepositLayerNameLabel",
                           "DepositLayersLabel"}) {
    auto* label = form.findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->text(), "Layer name:");
  }
  EXPECT_EQ(form.SmoothStrengthLabel->text(), "Smooth strength");
  EXPECT_TRUE(form.OkButton->isDefault());
}

TEST_F(ErosionForm, ControlsEnableWithTheirChoices) {
  TErosionParams params;
  TProject project({"Ground", "Rock"});
  TErosionForm form(nullptr, &params, &project.Layers, project.Eroded);

  form.ErosionTypeCombo->setCurrentIndex(1);
  EXPECT_FALSE(form.SelectionPathStart->isEnabled()) << "thermal erosion has no paths";
  form.ErosionTypeCombo->setCurrentIndex(0);
  EXPECT_TRUE(form.SelectionPathStart->isEnabled());

  form.Smooth->click();
  EXPECT_TRUE(form.SmoothStrength->isEnabled());
  EXPECT_TRUE(form.SmoothStrengthLabel->isEnabled());

  form.UseExistingErosionLayer->click();
  EXPECT_FALSE(form.NewErosionLayerName->isEnabled());
  EXPECT_FALSE(form.NewErosionLayerNameLabel->isEnabled());
  EXPECT_TRUE(form.ErosionLayers->isEnabled());
  EXPECT_TRUE(form.ErosionLayersLabel->isEnabled());
  EXPECT_TRUE(form.NewDepositLayerName->isEnabled()) << "the deposit group is separate";

  form.CreateErosionMask->click();
  for (QWidget* w : std::initializer_list<QWidget*>{form.UseNewErosionLayer, form.UseExistingErosionLayer,
                                                    form.NewErosionLayerName, form.NewErosionLayerNameLabel,
                                                    form.ErosionLayers, form.ErosionLayersLabel})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  form.CreateDepositMask->click();
  EXPECT_FALSE(form.UseNewDepositLayer->isEnabled());
  EXPECT_FALSE(form.NewDepositLayerName->isEnabled());
}

TEST_F(ErosionForm, LayerListsOfferTheOtherLayersAndChooseTheLastOfTheWantedName) {
  struct TCase {
    const char* Wanted;
    int Chosen;
  };
  // Layers: Lake, Ground (eroded), Rock, Lake.
  for (const TCase& c : {TCase{"Lake", 2}, TCase{"Rock", 1}, TCase{"lake", 0}, TCase{"", 0}}) {
    TErosionParams params;
    params.ErosionLayerName = c.Wanted;
    params.DepositLayerName = "Rock";
    TProject project({"Lake", "Ground", "Rock", "Lake"}, 1);
    TErosionForm form(nullptr, &params, &project.Layers, project.Eroded);
    EXPECT_EQ(Items(form.ErosionLayers), (QStringList{"Lake", "Rock", "Lake"}));
    EXPECT_EQ(form.ErosionLayers->currentIndex(), c.Chosen) << c.Wanted;
    EXPECT_EQ(form.DepositLayers->currentIndex(), 1);
    if (c.Chosen == 2) {
      EXPECT_EQ(form.ChosenLayer(form.ErosionLayers), project.Layers.GetLayer(3));
    }
  }
  TErosionParams params;
  TProject alone({"Ground"});
  TErosionForm form(nullptr, &params, &alone.Layers, alone.Eroded);
  EXPECT_EQ(form.ErosionLayers->count(), 0);
  EXPECT_EQ(form.DepositLayers->currentIndex(), -1);
  EXPECT_EQ(form.ChosenLayer(form.DepositLayers), nullptr);
}

// Each refusal says why (nothing for a choice that closes), and the window stays as it was.
TEST_F(ErosionForm, OkIsRefusedForLayerChoicesThatCannotBeCarriedOut) {
  const std::string noErosion = "No existing layer is chosen for the erosion mask. Choose one in its list, or \"Use "
                                "new layer\".";
  const std::string noDeposit = "No existing layer is chosen for the deposit mask. Choose one in its list, or \"Use "
                                "new layer\".";
  const std::string sameRock =
      "The erosion mask and the deposit mask both name the existing layer \"Rock\". Choose another layer, or a new "
      "one, for one of them.";
  // A mask not made has its list greyed: the refusal says to tick it first.
  const std::string noErosionOff =
      "No existing layer is chosen for the erosion mask. The choice is kept for the next Erosion while the mask is "
      "not made: tick \"Erosion Mask Layer\", then choose a layer in its list, or \"Use new layer\".";
  const std::string sameRockErosionMade =
      "The erosion mask and the deposit mask both name the existing layer \"Rock\". Choose another layer, or a new "
      "one, for the erosion mask.";
  const std::string sameRockNoneMade =
      "The erosion mask and the deposit mask both name the existing layer \"Rock\". The choices are kept for the "
      "next Erosion while neither mask is made: tick \"Erosion Mask Layer\" or \"Deposit Mask Layer\", then choose "
      "another layer, or a new one, for that mask.";
  const std::string empty = "The name cannot be empty. Type a name for it.";
  struct TCase {
    const char* Name;
    std::vector<const char*> Layers;
    std::function<void(TErosionForm&)> Fill;
    bool Closes;
    std::string Says;
  };
  const std::vector<TCase> cases = {
      {"defaults", {"Ground"}, [](TErosionForm&) {}, true},
      {"existing erosion layer, none to choose", {"Ground"},
       [](TErosionForm& f) { f.UseExistingErosionLayer->click(); }, false, noErosion},
      {"existing deposit layer, none to choose", {"Ground"},
       [](TErosionForm& f) { f.UseExistingDepositLayer->click(); }, false, noDeposit},
      {"existing, even with the mask off", {"Ground"},
       [](TErosionForm& f) {
         f.UseExistingErosionLayer->click();
         f.CreateErosionMask->click();
       },
       false, noErosionOff},
      {"both existing, same layer", {"Ground", "Rock"},
       [](TErosionForm& f) {
         f.UseExistingErosionLayer->click();
         f.UseExistingDepositLayer->click();
       },
       false, sameRock},
      {"both existing, same layer, one mask made", {"Ground", "Rock"},
       [](TErosionForm& f) {
         f.UseExistingErosionLayer->click();
         f.UseExistingDepositLayer->click();
         f.CreateDepositMask->click();
       },
       false, sameRockErosionMade},
      {"both existing, same layer, neither mask made", {"Ground", "Rock"},
       [](TErosionForm& f) {
         f.UseExistingErosionLayer->click();
         f.UseExistingDepositLayer->click();
         f.CreateErosionMask->click();
         f.CreateDepositMask->click();
       },
       false, sameRockNoneMade},
      {"both existing, different layers", {"Ground", "Rock", "Sand"},
       [](TErosionForm& f) {
         f.UseExistingErosionLayer->click();
         f.UseExistingDepositLayer->click();
         f.DepositLayers->setCurrentIndex(1);
       },
       true},
      {"one existing, one new", {"Ground", "Rock"}, [](TErosionForm& f) { f.UseExistingDepositLayer->click(); },
       true},
      {"empty new erosion name", {"Ground"}, [](TErosionForm& f) { f.NewErosionLayerName->clear(); }, false, empty},
      {"empty new deposit name, mask off", {"Ground"},
       [](TErosionForm& f) {
         f.NewDepositLayerName->clear();
         f.CreateDepositMask->click();
       },
       false, empty},
      {"empty name of an unused new layer", {"Ground", "Rock"},
       [](TErosionForm& f) {
         f.NewErosionLayerName->clear();
         f.UseExistingErosionLayer->click();
       },
       true},
  };
  for (const TCase& c : cases) {
    ClearStore();
    TErosionParams params;
    TProject project(c.Layers);
    TErosionForm form(nullptr, &params, &project.Layers, project.Eroded);
    std::vector<std::string> said;
    const TModalResult result = ShowAndAnswer(form, c.Fill, true, &said);
    EXPECT_EQ(result == TModalResult::OK, c.Closes) << c.Name;
    EXPECT_EQ(said, c.Says.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Says}) << c.Name;
    // The press of OK stores the choices whatever the close query decides.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false)) << c.Name;
    EXPECT_TRUE(reg.ValueExists("SmoothStrength")) << c.Name;
    if (!c.Closes) {
      // A refused layer choice sends the person to a control they can change.
      QWidget* focus = nullptr;
      if (!form.LayerChoiceRefusal(&focus).empty()) {
        ASSERT_NE(focus, nullptr) << c.Name;
        EXPECT_TRUE(focus->isEnabled()) << c.Name;
      }
      // Still open: a later Cancel is a plain cancel.
      form.CancelButton->click();
      EXPECT_EQ(form.result(), QDialog::Rejected) << c.Name;
    }
  }
}

TEST_F(ErosionForm, OkHandsBackTheChoicesAndTheNextDialogStartsFromThem) {
  TProject project({"Ground", "Rock", "Sand"});
  TErosionParams params;
  {
    TErosionForm form(nullptr, &params, &project.Layers, project.Eroded);
    const TModalResult result = ShowAndAnswer(form, [](TErosionForm& f) {
      f.ErosionTypeCombo->setCurrentIndex(1);
      f.Iterations->SetIntValue(17);
      f.Probability->SetValue(0.6);
      f.Strength->SetValue(0.9);
      f.Talus->SetValue(30);
      f.ErodeTerrain->click();
      f.UseExistingErosionLayer->click();
      f.ErosionLayers->setCurrentIndex(1);
      f.NewDepositLayerName->setText("Silt");
      f.CreateDepositMask->click();
      f.Smooth->click();
      f.SmoothStrength->SetValue(0.45f);
      f.SelectionPathStart->setChecked(false);
    });
    ASSERT_EQ(result, TModalResult::OK);
  }
  EXPECT_EQ(params.ErosionType, 1);
  EXPECT_EQ(params.Iterations, 17);
  EXPECT_FLOAT_EQ(params.Probability, 0.6f);
  EXPECT_FLOAT_EQ(params.Strength, 0.9f);
  EXPECT_FLOAT_EQ(params.DepositAngle, 30);
  EXPECT_FALSE(params.ErodeTerrain);
  EXPECT_TRUE(params.CreateErosionMask);
  EXPECT_FALSE(params.UseNewErosionLayer);
  EXPECT_EQ(params.ErosionLayerName, "Sand");
  EXPECT_EQ(params.NewErosionLayerName, "Erosion");
  EXPECT_FALSE(params.CreateDepositMask);
  EXPECT_TRUE(params.UseNewDepositLayer);
  EXPECT_EQ(params.NewDepositLayerName, "Silt");
  EXPECT_EQ(params.DepositLayerName, "Rock") << "the first offered layer was chosen";
  EXPECT_TRUE(params.Smooth);
  EXPECT_FLOAT_EQ(params.SmoothStrength, 0.45f);
  EXPECT_FALSE(params.SelectionPathStart);

  // A fresh command record: the stored choices win over its defaults.
  TErosionParams fresh;
  TErosionForm again(nullptr, &fresh, &project.Layers, project.Eroded);
  EXPECT_EQ(again.ErosionTypeCombo->currentIndex(), 1);
  EXPECT_FALSE(again.SelectionPathStart->isEnabled());
  EXPECT_EQ(again.Iterations->GetIntValue(), 17);
  EXPECT_FLOAT_EQ(again.Probability->GetValue(), 0.6f);
  EXPECT_FLOAT_EQ(again.Talus->GetValue(), 30);
  EXPECT_FALSE(again.ErodeTerrain->isChecked());
  EXPECT_TRUE(again.UseExistingErosionLayer->isChecked());
  EXPECT_FALSE(again.UseNewErosionLayer->isChecked());
  EXPECT_EQ(again.ErosionLayers->currentText(), "Sand");
  EXPECT_FALSE(again.CreateDepositMask->isChecked());
  EXPECT_FALSE(again.NewDepositLayerName->isEnabled());
  EXPECT_EQ(again.NewDepositLayerName->text(), "Silt");
  EXPECT_TRUE(again.SmoothStrength->isEnabled());
  EXPECT_FLOAT_EQ(again.SmoothStrength->GetValue(), 0.45f);
}

TEST_F(ErosionForm, CancelWritesNothingAndLeavesTheRecord) {
  TProject project({"Ground", "Rock"});
  TErosionParams params;
  TErosionForm form(nullptr, &params, &project.Layers, project.Eroded);
  const TModalResult result = ShowAndAnswer(
      form,
      [](TErosionForm& f) {
        f.Iterations->SetIntValue(50);
        f.UseExistingErosionLayer->click();
      },
      false);
  EXPECT_EQ(result, TModalResult::Cancel);
  EXPECT_EQ(params.Iterations, 4);
  EXPECT_TRUE(params.UseNewErosionLayer);
  EXPECT_EQ(params.ErosionLayerName, "");
  TRegistry reg;
  if (reg.OpenKey(kKey, false)) {
    EXPECT_FALSE(reg.ValueExists("Iterations"));
  }
}

TEST_F(ErosionForm, StoredNumbersOutsideTheEditorsRangesAreHeldToThem) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteInteger("ErosionType", 7);
    reg.WriteInteger("Iterations", -3);
    reg.WriteFloat("Probability", 5);
    reg.WriteFloat("DepositAngle", 400);
    reg.WriteFloat("SmoothStrength", -1);
  }
  TProject project({"Ground"});
  TErosionParams params;
  TErosionForm form(nullptr, &params, &project.Layers, project.Eroded);
  EXPECT_EQ(form.ErosionTypeCombo->currentIndex(), 0);
  EXPECT_EQ(form.Iterations->GetIntValue(), 1);
  EXPECT_FLOAT_EQ(form.Probability->GetValue(), 1);
  EXPECT_FLOAT_EQ(form.Talus->GetValue(), 100);
  EXPECT_FLOAT_EQ(form.SmoothStrength->GetValue(), 0);
}
