#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <vector>

#include "foundation/Progress.h"
#include "ui/ProgressForm.h"
#include "support/TestSupport.h"

TEST(ProgressForm, StepsShowTruncatedPercentages) {
  struct TCase {
    int Max;
    std::vector<int> Shown;
  } cases[] = {{1, {100, 100}}, {3, {33, 66, 100, 100}}, {7, {14, 28, 42}}, {0, {100}}, {-2, {100}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Max);
    TProgressForm form;
    form.SetMax(c.Max);
    for (int expected : c.Shown) {
      EXPECT_TRUE(form.Step());
      EXPECT_EQ(form.ProgressBar1->value(), expected);
    }
  }
}

TEST(ProgressForm, AbortIsStickyAndTheBarStillAdvances) {
  TProgressForm form;
  form.SetMax(4);
  form.ShowAbort(true);
  EXPECT_TRUE(form.Step());
  form.AbortButton->click();
  EXPECT_FALSE(form.Step());
  EXPECT_FALSE(form.Step());
  EXPECT_EQ(form.ProgressBar1->value(), 75);
  // Model code sees the same window through the progress interface.
  TProgress& progress = form;
  EXPECT_FALSE(progress.Step(4, 4));
  EXPECT_EQ(form.ProgressBar1->value(), 100);
}

TEST(ProgressForm, AbortButtonSetsTheClientHeight) {
  TProgressForm form;
  EXPECT_EQ(form.windowTitle(), "Progress");
  EXPECT_EQ(form.ClientHeight(), 25);
  EXPECT_TRUE(form.AbortButton->isHidden());
  form.ShowAbort(true);
  EXPECT_EQ(form.ClientHeight(), 56);
  EXPECT_FALSE(form.AbortButton->isHidden());
  EXPECT_EQ(form.AbortButton->text(), "Abort");
  form.ShowAbort(false);
  EXPECT_EQ(form.ClientHeight(), 25);
}

TEST(ProgressForm, TheEditorIgnoresInputWhileItIsUp) {
  QPushButton editor("Command");
  editor.setGeometry(50, 400, 200, 60);
  int commands = 0;
  QObject::connect(&editor, &QPushButton::clicked, [&] { ++commands; });
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, kMustComeMs));
  // Clicks that come through the window system, as the user's do.
  auto click = [&] {
    QTest::mouseClick(editor.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
    QCoreApplication::processEvents();
  };
  click();
  ASSERT_EQ(commands, 1);

  {
    TProgressForm form;
    form.SetMax(10);
    form.ShowAbort(true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kMustComeMs));
    EXPECT_EQ(QApplication::activeModalWidget(), &form);
    click();
    EXPECT_TRUE(form.Step());
    EXPECT_EQ(commands, 1) << "a click on the editor while the work runs does nothing";
    QTest::mouseClick(form.AbortButton, Qt::LeftButton);
    EXPECT_FALSE(form.Step()) << "the progress window itself still takes input";
  }
  click();
  EXPECT_EQ(commands, 2);
}
