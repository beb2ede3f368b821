// corekit's heightmap tools run through the loaded module against a fake host: raise or lower,
// scale, single point edit and height-range selection, each dialog answered by script, with the
// exact samples and selection cells they leave, their stored settings and the host's blocks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "tests/plugins/FakeHost.h"
#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "platform/Dialogs.h"
#include "tests/plugins/FormScript.h"

namespace {

enum : int32_t { kRaise = 0, kSinglePoint = 1, kScale = 2, kSelectRange = 4 };

struct TCorekitTools : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(Core.Loaded()) << Core.Error(); }
  // A host over a w x h map with a settings key of the test's own.
  TFakeHost& Map(int32_t w, int32_t h, std::initializer_list<int> samples) {
    Host.reset();  // the fake host table serves the newest host: the old one goes first
    Host = std::make_unique<TFakeHost>(w, h);
    Host->RegistryKey = TestSettingsKey();
    Host->SetAll(samples);
    return *Host;
  }
  void Run(int32_t index) { Core.RunPlugin(&Host->Table, index); }
  std::string Key(const char* suffix) const { return Host->RegistryKey + "Plugins\\" + suffix + "\\Forms\\"; }
  void ExpectBlocksFreed() {
    EXPECT_TRUE(Host->AllHandedOutFreed());
    EXPECT_EQ(Host->ForeignFrees, 0);
  }

  TModule Core{"corekit"};
  std::unique_ptr<TFakeHost> Host;
  TScopedScriptedDialogs Dialogs;
};

std::string Text(QObject& w, const char* edit) { return Child<QLineEdit>(w, edit)->text().toStdString(); }

TEST_F(TCorekitTools, RaiseAddsTheAmountToEverySampleWithinTheMapsRange) {
  struct TCase {
    int amount;
    std::vector<int16_t> expected;
  };
  const TCase cases[] = {
      {10, {-90, 0, 2010, 32010, -31990, 32767}},
      {-10, {-110, -20, 1990, 31990, -32010, 32747}},
      // A peak raised past the top stays at the top, a pit lowered past the bottom at the bottom.
      {1000, {900, 990, 3000, 32767, -31000, 32767}},
      {-1000, {-1100, -1010, 1000, 31000, -32767, 31757}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.amount);
    Map(3, 2, {-100, -10, 2000, 32000, -32000, 32757});
    Host->HeightScale = 0.5f;
    Dialogs.ModalAnswers.push_back([&](QObject& w) {
      EXPECT_EQ(Text(w, "Lowest"), "-32000");
      EXPECT_EQ(Text(w, "Highest"), "32757");
      EXPECT_EQ(Text(w, "LowestMetres"), "-16000");
      EXPECT_EQ(Text(w, "HighestMetres"), "16378.5");
      Child<TConvertEdit>(w, "RaiseBy")->SetValue(c.amount);
      return Press(w, "OkBtn");
    });
    Run(kRaise);
    EXPECT_EQ(Host->Heights, c.expected);
    EXPECT_EQ(StoredInteger(Key("Raise") + "RaiseForm", "RaiseBy"), c.amount);
    ExpectBlocksFreed();
  }
}

TEST_F(TCorekitTools, RaiseDialogWorksInMetresKeepsItsAmountAndCancelOrZeroChangesNothing) {
  Map(2, 1, {5, 7});
  Host->HeightScale = 0.5f;
  // The amount typed in metres is taken in height units; truncated toward zero.
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto* raise = Child<TConvertEdit>(w, "RaiseBy");
    EXPECT_EQ(raise->GetValue(), 0);
    EXPECT_EQ(raise->GetMin(), -100000);
    EXPECT_EQ(raise->GetMax(), 100000);
    raise->ShowSecondUnit();
    raise->Editor()->Edit()->setText("-2.4");  // -4.8 height units
    EXPECT_NEAR(raise->GetValue(), -4.8, 1e-6);
    return Press(w, "OkBtn");
  });
  Run(kRaise);
  EXPECT_EQ(Host->Heights, (std::vector<int16_t>{1, 3}));

  // The stored amount comes back, shown as metres through the height scale; Cancel changes nothing.
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto* raise = Child<TConvertEdit>(w, "RaiseBy");
    EXPECT_EQ(raise->GetValue(), -4);
    raise->ShowSecondUnit();
    EXPECT_EQ(raise->Editor()->GetValue(), -2.0f);
    return Press(w, "CancelBtn");
  });
  Run(kRaise);
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    Child<TConvertEdit>(w, "RaiseBy")->SetValue(0.7);  // truncates to 0: nothing to add
    return Press(w, "OkBtn");
  });
  Run(kRaise);
  EXPECT_EQ(Host->Heights, (std::vector<int16_t>{1, 3}));
  EXPECT_EQ(Host->SetHeightCalls, 2);
  EXPECT_EQ(Dialogs.ModalWindows.size(), 3u);
  ExpectBlocksFreed();
}

TEST_F(TCorekitTools, ScaleMultipliesTruncatesTowardZeroAndClamps) {
  struct TCase {
    float factor;
    std::vector<int16_t> expected;
    int writes;
  };
  const TCase cases[] = {
      {0.5f, {-1, 1, 10000, -10000, 0, 16383}, 6},
      {2.0f, {-6, 6, 32767, -32767, 0, 32767}, 6},
      {1.0f, {-3, 3, 20000, -20000, 0, 32767}, 0},  // exactly 1 writes nothing
      {0.0f, {0, 0, 0, 0, 0, 0}, 6},                // the default flattens the map
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.factor);
    Map(3, 2, {-3, 3, 20000, -20000, 0, 32767});
    Dialogs.ModalAnswers.push_back([&](QObject& w) {
      auto* scale = Child<TFloatEdit>(w, "ScaleBy");
      EXPECT_EQ(scale->GetMin(), 0);
      EXPECT_EQ(scale->GetMax(), 100);
      scale->SetValue(c.factor);
      return Press(w, "OKBtn");
    });
    Run(kScale);
    EXPECT_EQ(Host->Heights, c.expected);
    EXPECT_EQ(Host->SetHeightCalls, c.writes);
    ExpectBlocksFreed();
  }

  // The factor comes back next time; Cancel leaves the map alone.
  Map(1, 1, {8});
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    EXPECT_EQ(Child<TFloatEdit>(w, "ScaleBy")->GetValue(), 0.0f) << "the last run stored 0";
    Child<TFloatEdit>(w, "ScaleBy")->SetValue(2.5f);
    return Press(w, "CancelBtn");
  });
  Run(kScale);
  EXPECT_EQ(Host->Heights, (std::vector<int16_t>{8}));
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    EXPECT_EQ(Child<TFloatEdit>(w, "ScaleBy")->GetValue(), 0.0f) << "Cancel stores nothing";
    Child<TFloatEdit>(w, "ScaleBy")->SetValue(2.5f);
    return Press(w, "OKBtn");
  });
  Run(kScale);
  EXPECT_EQ(Host->Heights, (std::vector<int16_t>{20}));
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    EXPECT_EQ(Child<TFloatEdit>(w, "ScaleBy")->GetValue(), 2.5f);
    return Press(w, "CancelBtn");
  });
  Run(kScale);
}

// Heights in metres of fifteen digits show whole in both windows that list the map's span: each
// field is as wide as its number, the two columns apart and inside the window.
TEST_F(TCorekitTools, TheHeightSpanFieldsShowLongNumbersWhole) {
  for (int32_t tool : {kRaise, kSelectRange}) {
    SCOPED_TRACE(tool);
    Map(2, 1, {-32767, 31111});
    Host->HeightScale = 0.1f;  // -3276.69995117188 and 3111.10009765625 metres
    Dialogs.ModalAnswers.push_back([&](QObject& w) {
      auto& window = static_cast<QWidget&>(w);
      EXPECT_EQ(Text(w, "LowestMetres"), "-3276.69995117188");
      for (const char* name : {"Lowest", "Highest", "LowestMetres", "HighestMetres"}) {
        auto* field = Child<QLineEdit>(w, name);
        EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(field->text()) + 8) << name;
        EXPECT_LE(field->geometry().right(), window.width()) << name;
      }
      EXPECT_LT(Child<QLineEdit>(w, "LowestMetres")->geometry().right(), Child<QLineEdit>(w, "HighestMetres")->x() - 100);
      return Press(w, "CancelBtn");
    });
    Run(tool);
    ExpectBlocksFreed();
  }
}

TEST_F(TCorekitTools, SelectHeightRangeReplacesTheSelectionByTheSamplesInRange) {
  Map(4, 2, {99, 100, 150, 200, 201, -6, 200, 100});
  Host->HeightScale = 0.5f;
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto* high = Child<TConvertEdit>(w, "SelectHighest");
    auto* low = Child<TConvertEdit>(w, "SelectLowest");
    EXPECT_EQ(high->GetValue(), 0);
    EXPECT_EQ(low->GetMin(), -32767);
    EXPECT_EQ(low->GetMax(), 32767);
    EXPECT_EQ(Text(w, "Lowest"), "-6");
    EXPECT_EQ(Text(w, "HighestMetres"), "100.5");
    high->SetValue(200);
    low->SetValue(100);
    // Without a scale of their own the metres unit shows height units.
    high->ShowSecondUnit();
    EXPECT_EQ(high->Editor()->GetValue(), 200.0f);
    return Press(w, "OkBtn");
  });
  Run(kSelectRange);
  EXPECT_EQ(Host->Mask, (std::vector<uint8_t>{0, 1, 1, 1, 0, 0, 1, 1}));
  EXPECT_EQ(Host->Heights, (std::vector<int16_t>{99, 100, 150, 200, 201, -6, 200, 100}));
  EXPECT_EQ(StoredInteger(Key("SelectHeightRange") + "SelectHeightRangeForm", "HighLevel"), 200);
  EXPECT_EQ(StoredInteger(Key("SelectHeightRange") + "SelectHeightRangeForm", "LowLevel"), 100);

  // The old selection is replaced whole; the two limits keep each other in order.
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto* high = Child<TConvertEdit>(w, "SelectHighest");
    auto* low = Child<TConvertEdit>(w, "SelectLowest");
    EXPECT_EQ(high->GetValue(), 200);
    EXPECT_EQ(low->GetValue(), 100);
    high->SetValue(50);  // below Lowest: moves up to it
    EXPECT_EQ(high->GetValue(), 100);
    low->SetValue(150);  // above Highest: moves down to it
    EXPECT_EQ(low->GetValue(), 100);
    high->SetValue(250);
    low->SetValue(-5.9);  // truncated toward zero: -5, so -6 is left out
    return Press(w, "OkBtn");
  });
  Run(kSelectRange);
  EXPECT_EQ(Host->Mask, (std::vector<uint8_t>{1, 1, 1, 1, 1, 0, 1, 1}));

  // Cancel touches no cell.
  const int calls = Host->SetSelectedCalls;
  Dialogs.ModalAnswers.push_back([&](QObject& w) { return Press(w, "CancelBtn"); });
  Run(kSelectRange);
  EXPECT_EQ(Host->SetSelectedCalls, calls);
  ExpectBlocksFreed();
}

TEST_F(TCorekitTools, EditSinglePointSetsSamplesUntilClosedAndKeepsItsPosition) {
  Map(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto* x = Child<TIntegerEdit>(w, "XEdit");
    auto* y = Child<TIntegerEdit>(w, "YEdit");
    auto* value = Child<TIntegerEdit>(w, "ValueEdit");
    auto* label = Child<QLabel>(w, "ValueLabel");
    EXPECT_EQ(x->GetIntMax(), 3);
    EXPECT_EQ(y->GetIntMax(), 2);
    // 16-bit samples: the new value stays inside the map's range rather than wrapping.
    EXPECT_EQ(value->GetIntMin(), -32767);
    EXPECT_EQ(value->GetIntMax(), 32767);
    EXPECT_EQ(label->text(), "1");
    EXPECT_EQ(value->GetIntValue(), 1);

    // Set at (0, 0) redraws columns and rows -1 to 1; the label keeps the value read before.
    value->SetIntValue(-500);
    Press(w, "SetHeightBtn");
    EXPECT_EQ(Host->At(0, 0), -500);
    EXPECT_EQ(value->GetIntValue(), -500);
    EXPECT_EQ(label->text(), "1");
    EXPECT_EQ(Host->Regions, (std::vector<std::array<int32_t, 4>>{{-1, 1, -1, 1}}));

    // Columns and rows beyond the map cannot be typed.
    x->Edit()->setText("9");
    x->ForceUpdate();
    EXPECT_LE(x->GetIntValue(), 3);
    x->SetIntValue(3);
    y->SetIntValue(2);
    EXPECT_EQ(label->text(), "12");
    EXPECT_EQ(value->GetIntValue(), 12);
    value->Edit()->setText("40000");  // beyond a sample: not taken
    value->SetIntValue(32767);
    Press(w, "SetHeightBtn");
    EXPECT_EQ(Host->At(3, 2), 32767);
    EXPECT_EQ(Host->Regions.back(), (std::array<int32_t, 4>{2, 4, 1, 3}));
    return Press(w, "CloseBtn");
  });
  Run(kSinglePoint);
  EXPECT_EQ(Host->SetHeightCalls, 2);
  EXPECT_EQ(StoredInteger(Key("SinglePoint") + "SinglePointEditForm", "X"), 3);
  EXPECT_EQ(StoredInteger(Key("SinglePoint") + "SinglePointEditForm", "Y"), 2);

  // The stored point comes back, held inside a smaller map.
  Map(2, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    EXPECT_EQ(Child<TIntegerEdit>(w, "XEdit")->GetIntValue(), 1);
    EXPECT_EQ(Child<TIntegerEdit>(w, "YEdit")->GetIntValue(), 2);
    EXPECT_EQ(Child<QLabel>(w, "ValueLabel")->text(), "6");
    return Press(w, "CloseBtn");
  });
  Run(kSinglePoint);
  EXPECT_EQ(Host->SetHeightCalls, 0);
  ExpectBlocksFreed();
}

TEST_F(TCorekitTools, EveryToolDialogKeepsItsPositionHoweverItCloses) {
  struct TCase {
    int32_t index;
    const char* suffix;
    const char* form;
    const char* closeButton;
  };
  const TCase cases[] = {{kRaise, "Raise", "RaiseForm", "CancelBtn"},
                         {kSinglePoint, "SinglePoint", "SinglePointEditForm", "CloseBtn"},
                         {kScale, "Scale", "ScaleForm", "CancelBtn"},
                         {kSelectRange, "SelectHeightRange", "SelectHeightRangeForm", "CancelBtn"}};
  Map(2, 2, {1, 2, 3, 4});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.form);
    Dialogs.ModalAnswers.push_back([&](QObject& w) {
      EXPECT_EQ(w.objectName().toStdString(), c.form);
      return Press(w, c.closeButton);
    });
    Run(c.index);
    EXPECT_NE(StoredInteger(Key(c.suffix) + c.form, "Left"), -12345);
  }
  EXPECT_EQ(Host->Heights, (std::vector<int16_t>{1, 2, 3, 4}));
  EXPECT_TRUE(Host->Mask.empty());
  ExpectBlocksFreed();
}

}  // namespace
