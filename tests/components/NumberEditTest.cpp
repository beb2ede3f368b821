#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <vector>

#include "components/NumberEdit.h"
#include "support/TestSupport.h"

namespace {

// Types text as the user would: every key through the control's key filter.
void Type(TNumberEdit& edit, const QString& text) {
  edit.Edit()->selectAll();
  QTest::keyClick(edit.Edit(), Qt::Key_Backspace);
  QTest::keyClicks(edit.Edit(), text);
}

void LeaveField(TNumberEdit& edit) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(edit.Edit(), &out);
}

}  // namespace

TEST(NumberEdit, ParsesWithAPointWhateverTheLocale) {
  const TRestoreAtEnd keepLocale([old = QLocale()] { QLocale::setDefault(old); });
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  struct TCase {
    const char* Text;
    bool Ok;
    double Value;
  } cases[] = {{" 2.5 ", true, 2.5}, {"-.5", true, -0.5}, {"1.", true, 1},   {"1e3", true, 1000},
               {"2,5", false, 0},    {"-", false, 0},     {".", false, 0},   {"inf", false, 0},
               {"0x10", false, 0},   {"1e", false, 0},    {"1-2", false, 0}, {"+7", true, 7}};
  for (const TCase& c : cases) {
    double v = 0;
    EXPECT_EQ(ParseNumberText(c.Text, v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << c.Text;
    }
  }
  EXPECT_EQ(FormatNumberG(2.5), "2.5");
  EXPECT_EQ(FormatNumberG(1e-7), "1e-07");
  EXPECT_EQ(FormatNumberG(1234567), "1.23457e+06");
}

TEST(NumberEdit, TypingCommitsValidNumbersAtOnceAndCorrectsTheRestLater) {
  struct TCase {
    QString Typed;
    float ValueAtOnce;
    bool Pending;
    QString TextAfterCommit;
  } cases[] = {
      {"150", 100, true, "100"},  // above Max: the value is Max at once, the text later
      {".5", 0.5f, true, "0.5"},  // a leading point is rewritten
      {"", 7, true, "7"},         // empty text keeps the value
      {"1.", 1, false, "1."},     // valid and complete: never rewritten
      {"42", 42, false, "42"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed.toStdString());
    TFloatEdit edit;
    edit.SetValue(7);
    int changes = 0;
    edit.OnChange = [&](QObject*) { ++changes; };
    Type(edit, c.Typed);
    EXPECT_EQ(edit.GetValue(), c.ValueAtOnce);
    EXPECT_EQ(changes > 0, c.ValueAtOnce != 7);
    EXPECT_EQ(edit.Edit()->text(), c.Typed) << "typing never rewrites the text";
    EXPECT_EQ(edit.CommitPending(), c.Pending);
    LeaveField(edit);
    EXPECT_FALSE(edit.CommitPending());
    EXPECT_EQ(edit.Edit()->text(), c.TextAfterCommit);
  }
}

TEST(NumberEdit, CorrectionWaitsForTheCommitTimer) {
  TFloatEdit edit;
  Type(edit, "abc1");  // only the digit passes the key filter
  EXPECT_EQ(edit.Edit()->text(), "1");
  edit.Edit()->setText("1-2");  // pasted text is not filtered
  EXPECT_TRUE(edit.CommitPending());
  auto* timer = edit.findChild<QTimer*>("CommitTimer");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 1200);
  EXPECT_TRUE(timer->isSingleShot());
  edit.ForceUpdate();
  EXPECT_EQ(edit.GetValue(), 1);
  EXPECT_EQ(edit.Edit()->text(), "1");
}

TEST(NumberEdit, KeyFilter) {
  struct TCase {
    bool Integer;
    float Min;
    const char* Text;
    bool SelectAll;
    const char* Key;
    const char* Result;
  } cases[] = {
      {false, 0, "5", false, "-", "5"},     // no minus when the range has no negatives
      {false, -10, "5", false, "-", "5-"},  // a minus anywhere; the parse sorts it out
      {false, 0, "5.2", false, ".", "5.2"}, {false, 0, "5.2", true, ".", "."},
      {true, 0, "5", false, ".", "5"},      {false, 0, "5", false, "x", "5"},
      {false, 0, "5", false, "7", "57"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " + " + c.Key);
    TFloatEdit edit;
    edit.SetMin(c.Min);
    edit.SetIntegerMode(c.Integer);
    edit.Edit()->setText(c.Text);
    if (c.SelectAll)
      edit.Edit()->selectAll();
    else
      edit.Edit()->end(false);
    QTest::keyClicks(edit.Edit(), c.Key);
    EXPECT_EQ(edit.Edit()->text(), c.Result);
  }
}

// Escape in a number field is the dialog's Cancel, as in every other field.
TEST(NumberEdit, EscapeReachesTheDialog) {
  QDialog dialog;
  auto* edit = new TIntegerEdit(&dialog);
  edit->SetIntValue(12);
  dialog.show();
  edit->Edit()->setFocus();
  QTimer::singleShot(0, &dialog, [edit] { QTest::keyClick(edit->Edit(), Qt::Key_Escape); });
  QTimer::singleShot(2000, &dialog, [&dialog] { dialog.done(99); });  // the fault: still open
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_EQ(edit->GetIntValue(), 12);
}

TEST(NumberEdit, MinusWithANegativeRangeParsesOnlyOnCommit) {
  TFloatEdit edit;
  edit.SetMin(-10);
  edit.SetValue(3);
  Type(edit, "-");
  EXPECT_EQ(edit.GetValue(), 3);
  edit.ForceUpdate();
  EXPECT_EQ(edit.Edit()->text(), "3");
}

TEST(NumberEdit, UpDownStepsStayInsideTheRange) {
  TFloatEdit edit;
  edit.SetShowButtons(true);
  ASSERT_NE(edit.UpButton(), nullptr);
  EXPECT_EQ(edit.UpButton()->parentWidget()->width(), 12);
  bool steppingDuringChange = false;
  edit.OnChange = [&](QObject*) { steppingDuringChange = edit.SteppingUp(); };
  edit.SetValue(99.5f);
  steppingDuringChange = false;
  edit.UpButton()->click();
  EXPECT_EQ(edit.GetValue(), 99.5f) << "a step past Max is not taken at all";
  edit.SetValue(99);
  edit.UpButton()->click();
  EXPECT_EQ(edit.GetValue(), 100);
  EXPECT_TRUE(steppingDuringChange);
  EXPECT_FALSE(edit.SteppingUp());
  EXPECT_EQ(edit.Edit()->text(), "100");
  edit.DownButton()->click();
  EXPECT_EQ(edit.GetValue(), 99);
  edit.SetShowButtons(false);
  EXPECT_EQ(edit.UpButton(), nullptr);
  EXPECT_EQ(edit.Edit()->width(), edit.width());
}

TEST(NumberEdit, IntegerDisplayTruncatesTowardZero) {
  TIntegerEdit edit;
  edit.SetMin(-100);
  for (auto [value, text] : std::vector<std::pair<float, const char*>>{{2.7f, "2"}, {-2.7f, "-2"}, {-0.4f, "0"}}) {
    edit.SetValue(value);
    EXPECT_EQ(edit.Edit()->text(), text);
  }
  edit.SetIntValue(5);
  EXPECT_EQ(edit.GetIntValue(), 5);
  edit.SetIntIncrement(0);
  EXPECT_EQ(edit.GetIntIncrement(), 1) << "an increment of 0 is ignored";

  TFloatEdit floatEdit;
  floatEdit.SetValue(2.5f);
  int changes = 0;
  floatEdit.OnChange = [&](QObject*) { ++changes; };
  floatEdit.SetIntegerMode(true);
  EXPECT_EQ(floatEdit.GetValue(), 2);
  EXPECT_EQ(floatEdit.Edit()->text(), "2");
  EXPECT_EQ(changes, 1);
}

TEST(NumberEdit, SetValueAndLimits) {
  TFloatEdit edit;
  edit.SetValue(200);  // no range check
  EXPECT_EQ(edit.GetValue(), 200);
  EXPECT_EQ(edit.Edit()->text(), "200");
  EXPECT_FALSE(edit.CommitPending());
  edit.SetValue(1.2345678f);
  EXPECT_EQ(edit.Edit()->text(), "1.23457");
  EXPECT_EQ(edit.GetValue(), 1.2345678f) << "the shown text does not replace the value";
  edit.SetValue(50);
  edit.SetMax(-5);  // below Min: ignored
  EXPECT_EQ(edit.GetMax(), 100);
  edit.SetMax(40);
  EXPECT_EQ(edit.GetValue(), 40);
  edit.SetMin(60);  // above Max: ignored
  EXPECT_EQ(edit.GetMin(), 0);
}

TEST(NumberEdit, CaretStaysUnlessTheTextGotShorter) {
  TFloatEdit edit;
  Type(edit, "123");
  edit.Edit()->setCursorPosition(1);
  edit.SetValue(456);
  EXPECT_EQ(edit.Edit()->cursorPosition(), 1);
  edit.Edit()->setCursorPosition(3);
  edit.SetValue(7);
  EXPECT_EQ(edit.Edit()->cursorPosition(), 1);
}

// Read from the commit timer, not raced against the clock: a loaded machine may hold the test
// longer than any margin between two sleeps.
TEST(NumberEdit, CommitFollowsTheLastKeystrokeBy1200Ms) {
  TFloatEdit edit;
  auto* timer = edit.findChild<QTimer*>("CommitTimer");
  ASSERT_NE(timer, nullptr);
  Type(edit, "150");
  EXPECT_EQ(edit.GetValue(), 100);
  ASSERT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 1200);
  EXPECT_TRUE(timer->isSingleShot());
  // 600 ms pass with the event loop held, so the timer cannot fire meanwhile.
  QThread::msleep(600);
  ASSERT_TRUE(timer->isActive());
  ASSERT_LE(timer->remainingTime(), 600);
  // A further keystroke starts the wait again: left running, the timer would have at most
  // 600 ms minus the time the key took; started again, it has 1200 ms minus that time.
  QElapsedTimer key;
  key.start();
  QTest::keyClick(edit.Edit(), Qt::Key_0);
  const int remaining = timer->remainingTime();
  EXPECT_GT(remaining + key.elapsed(), 1100) << "the keystroke did not start the wait again";
  // The text stays as typed for as long as the wait runs, then the value corrects it.
  bool early = false;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        early = early || (timer->isActive() && edit.Edit()->text() != "1500");
        return !timer->isActive();
      },
      kMustComeMs))
      << "awaited the commit";
  EXPECT_FALSE(early) << "committed before its wait ran out";
  EXPECT_EQ(edit.Edit()->text(), "100");
  EXPECT_FALSE(edit.CommitPending());
}
