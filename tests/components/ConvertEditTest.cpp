#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

#include "components/ConvertEdit.h"
#include "components/DropDownForm.h"
#include "components/FormDropDown.h"
#include "components/NumberEdit.h"
#include "components/ThemeControls.h"
#include "components/ValuePanel.h"
#include "support/TestSupport.h"

namespace {

void Type(TNumberEdit* edit, const QString& text) {
  edit->Edit()->selectAll();
  QTest::keyClick(edit->Edit(), Qt::Key_Backspace);
  QTest::keyClicks(edit->Edit(), text);
}

struct TScaled {
  explicit TScaled(double scale) : Scale(scale) {
    Edit.OnGetScale = [this](QObject*, double& s) { s = Scale; };
    Edit.OnChange = [this](QObject*) { ++Changes; };
  }
  double Scale;
  int Changes = 0;
  TConvertEdit Edit;
};

}  // namespace

TEST(ConvertEdit, GeometryOfANewControl) {
  TConvertEdit edit;
  EXPECT_EQ(edit.width(), 100);
  EXPECT_EQ(edit.height(), 28);
  EXPECT_EQ(edit.FirstUnitButton()->geometry(), QRect(0, 2, 16, 21));
  EXPECT_EQ(edit.SecondUnitButton()->geometry(), QRect(17, 2, 16, 21));
  EXPECT_EQ(edit.Editor()->geometry(), QRect(34, 2, 100 - 34 - 20, 21));
  EXPECT_EQ(edit.DropButton()->geometry(), QRect(80, 2, 20, 21));
  EXPECT_EQ(edit.ValuePanel()->geometry(), QRect(0, 23, 100, 4));
  EXPECT_EQ(edit.SecondUnitButton()->toolTip(), "Shows value in metres");
  EXPECT_EQ(edit.GetFirstUnitAbbr(), "g");
  EXPECT_TRUE(edit.ShowingFirstUnit());
  edit.SetShowValuePanel(false);
  EXPECT_EQ(edit.height(), 24);
  edit.SetShowConvertButtons(false);
  edit.SetShowDropDown(false);
  EXPECT_EQ(edit.Editor()->geometry(), QRect(0, 2, 100, 21));
}

TEST(ConvertEdit, SecondUnitShowsAndTakesScaledNumbers) {
  TScaled t(2);
  t.Edit.SetMaxValue(1000);
  t.Edit.SetValue(10);
  t.Edit.ShowSecondUnit();
  EXPECT_FALSE(t.Edit.ShowingFirstUnit());
  EXPECT_EQ(t.Edit.Editor()->Edit()->text(), "20");
  Type(t.Edit.Editor(), "30");
  EXPECT_EQ(t.Edit.GetValue(), 15);
  t.Edit.ShowFirstUnit();
  EXPECT_EQ(t.Edit.Editor()->Edit()->text(), "15");
}

TEST(ConvertEdit, SecondUnitRangeIsScaledWhateverTheFactor) {
  struct TCase {
    double Scale;
    float Min, Max;
  } cases[] = {{20, 200, 2000}, {0.05, 0.5f, 5}, {-1, -100, -10}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Scale);
    TScaled t(c.Scale);
    t.Edit.SetMaxValue(100);
    t.Edit.SetMinValue(10);
    t.Edit.ShowSecondUnit();
    EXPECT_FLOAT_EQ(t.Edit.Editor()->GetMin(), c.Min);
    EXPECT_FLOAT_EQ(t.Edit.Editor()->GetMax(), c.Max);
    t.Edit.ShowFirstUnit();
    EXPECT_EQ(t.Edit.Editor()->GetMin(), 10);
    EXPECT_EQ(t.Edit.Editor()->GetMax(), 100);
  }
}

TEST(ConvertEdit, ValuesAreClampedAndReportedOnce) {
  TScaled t(1);
  t.Edit.SetValue(50);
  t.Changes = 0;
  t.Edit.SetValue(150);
  EXPECT_EQ(t.Edit.GetValue(), 100);
  EXPECT_EQ(t.Changes, 1);
  t.Edit.SetValue(60);
  t.Changes = 0;
  t.Edit.SetMaxValue(40);
  EXPECT_EQ(t.Edit.GetValue(), 40);
  EXPECT_EQ(t.Changes, 1);
  t.Edit.SetMaxValue(-5);  // would empty the range
  EXPECT_EQ(t.Edit.GetMax(), 40);
}

TEST(ConvertEdit, BarRangeFollowsTypedValues) {
  TScaled t(1);
  t.Edit.SetMaxValue(1000);
  Type(t.Edit.Editor(), "250");
  EXPECT_EQ(t.Edit.GetValue(), 250);
  EXPECT_EQ(t.Edit.BarMax(), 250);
  EXPECT_EQ(t.Edit.ValuePanel()->GetMax(), 250);
  Type(t.Edit.Editor(), "50");
  EXPECT_EQ(t.Edit.BarMax(), 100);
  EXPECT_EQ(t.Edit.ValuePanel()->GetMax(), 100);
  EXPECT_EQ(t.Edit.ValuePanel()->GetValue(), 50);
}

TEST(ConvertEdit, IntegerModeBelongsToTheFirstUnit) {
  TScaled t(0.5);
  t.Edit.SetMaxValue(99.7);
  t.Edit.SetIntegerMode(true);
  EXPECT_EQ(t.Edit.GetMax(), 99);
  t.Edit.SetValue(3);
  t.Edit.ShowSecondUnit();
  EXPECT_EQ(t.Edit.Editor()->Edit()->text(), "1.5");
  t.Edit.ShowFirstUnit();
  EXPECT_EQ(t.Edit.Editor()->Edit()->text(), "3");
}

TEST(ConvertEdit, FailedConversionRestoresTheEditor) {
  TScaled t(2);
  t.Edit.SetValue(10);
  t.Edit.ShowSecondUnit();
  t.Scale = 0;
  Type(t.Edit.Editor(), "30");
  EXPECT_EQ(t.Edit.GetValue(), 10);
  EXPECT_EQ(t.Edit.Editor()->GetValue(), 0) << "shows the value at the present scale";

  t.Scale = 2;
  t.Edit.OnChange = [](QObject*) { throw std::runtime_error("refused"); };
  EXPECT_NO_THROW(Type(t.Edit.Editor(), "40"));
}

TEST(ValuePanel, FillAndDrag) {
  TValuePanel bar;
  bar.resize(100, 20);
  EXPECT_EQ(bar.FilledWidth(), 50);
  int changes = 0;
  bar.OnChange = [&](QObject*) { ++changes; };
  QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(25, 5));
  EXPECT_EQ(bar.GetValue(), 25);
  EXPECT_EQ(changes, 1);
  QMouseEvent move(QEvent::MouseMove, QPointF(180, 5), bar.mapToGlobal(QPointF(180, 5)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&bar, &move);
  EXPECT_EQ(bar.GetValue(), 100);
  EXPECT_EQ(changes, 2);
  QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(180, 5));
  EXPECT_FALSE(bar.Dragging());
  QTest::mousePress(&bar, Qt::RightButton, Qt::NoModifier, QPoint(10, 5));
  EXPECT_EQ(bar.GetValue(), 100) << "other buttons do nothing";

  bar.SetMin(5);
  bar.SetMax(5);
  EXPECT_EQ(bar.FilledWidth(), 0) << "an empty range shows nothing";
  QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
  EXPECT_EQ(bar.GetValue(), 100);
}

TEST(ConvertEdit, DraggingTheBarSetsTheValue) {
  TScaled t(1);
  t.Edit.resize(200, t.Edit.height());
  TValuePanel* bar = t.Edit.ValuePanel();
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 4, 2));
  EXPECT_EQ(t.Edit.GetValue(), 25);
  EXPECT_EQ(t.Edit.Editor()->Edit()->text(), "25");
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 4, 2));
}

TEST(ConvertEdit, DropDownSliderStartsAtTheValueAndFollowsTheMouse) {
  TScaled t(2);
  t.Edit.SetValue(30);
  t.Edit.ShowSecondUnit();  // the slider still works in the first unit
  t.Edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.Edit, kMustComeMs));
  TFormDropDown* drop = t.Edit.DropButton();
  QTest::mousePress(drop, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  TDropDownForm* popup = drop->Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(drop->Pressed());
  EXPECT_EQ(popup->GetMax(), 100);
  EXPECT_EQ(popup->GetMin(), 0);
  EXPECT_EQ(popup->GetValue(), 30);
  const int track = popup->Panel1->width() - popup->Bevel->width();
  EXPECT_EQ(popup->Bevel->x(), static_cast<int>(0.3 * track));
  // The pop-up's left edge lines up with the control's, under the bar.
  EXPECT_EQ(popup->pos(), t.Edit.mapToGlobal(QPoint(0, t.Edit.Editor()->y() + t.Edit.Editor()->height() + 4)));

  // Drag: mouse moves in the pop-up's strip, as the captured mouse delivers them.
  auto moveTo = [&](int x, QPoint global) {
    const QPointF local(popup->Panel1->x() + x, 5);
    QMouseEvent move(QEvent::MouseMove, local, QPointF(global), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(popup, &move);
  };
  // A move that only reflects the placed cursor changes nothing.
  moveTo(popup->Bevel->x(), QCursor::pos());
  EXPECT_EQ(t.Edit.GetValue(), 30);

  moveTo(track / 2, popup->mapToGlobal(QPoint(track / 2, 5)) + QPoint(1, 1));
  EXPECT_NEAR(t.Edit.GetValue(), 50, 0.5);
  EXPECT_EQ(popup->PaintBox->width(), popup->Bevel->x());
  moveTo(track * 3, popup->mapToGlobal(QPoint(track * 3, 5)) + QPoint(1, 1));
  EXPECT_EQ(t.Edit.GetValue(), 100);
  EXPECT_EQ(t.Edit.Editor()->Edit()->text(), "200");
  QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_EQ(drop->Popup(), nullptr);
  EXPECT_FALSE(drop->Pressed());
}
