// A field that widens with its text in a window of fixed places: the line at the field's end moves
// right, what stands right of it with it and what spans it widening, up to the screen's width.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "platform/FieldFit.h"

namespace {

struct TFixedWindow {
  QDialog Window;
  QLabel* Caption = new QLabel("Directory", &Window);
  QLineEdit* Field = new QLineEdit(&Window);
  QPushButton* Browse = new QPushButton("...", &Window);
  QLineEdit* Below = new QLineEdit(&Window);  // a field of the column, ending right of the path
  QGroupBox* Box = new QGroupBox("Options", &Window);
  QLineEdit* InBox = new QLineEdit(Box);
  QPushButton* Ok = new QPushButton("Ok", &Window);

  TFixedWindow() {
    Window.setFixedSize(300, 140);
    Caption->setGeometry(8, 12, 70, 16);
    Field->setGeometry(84, 8, 169, 21);
    Browse->setGeometry(259, 8, 26, 21);
    Below->setGeometry(84, 38, 201, 21);
    Box->setGeometry(8, 64, 284, 40);
    InBox->setGeometry(100, 14, 176, 21);
    Ok->setGeometry(69, 110, 75, 25);
  }
};

int TextWidth(const QLineEdit* field) { return field->fontMetrics().horizontalAdvance(field->text()); }

TEST(FieldFit, AFixedWindowGrowsAtTheFieldsEndUpToTheScreen) {
  TFixedWindow w;
  w.Field->setText(QString(200, QLatin1Char('f')));
  FitFieldToScreen(w.Field);
  const int delta = w.Field->width() - 169;
  ASSERT_GT(delta, 0);
  EXPECT_GT(w.Field->width(), TextWidth(w.Field));
  EXPECT_EQ(w.Window.width(), 300 + delta);
  EXPECT_EQ(w.Window.maximumWidth(), w.Window.width());  // still of fixed size
  EXPECT_EQ(w.Field->geometry(), QRect(84, 8, 169 + delta, 21));
  EXPECT_EQ(w.Browse->geometry(), QRect(259 + delta, 8, 26, 21));  // beside the field's end, not over it
  EXPECT_EQ(w.Below->geometry(), QRect(84, 38, 201 + delta, 21));
  EXPECT_EQ(w.Box->geometry(), QRect(8, 64, 284 + delta, 40));
  EXPECT_EQ(w.InBox->geometry(), QRect(100, 14, 176 + delta, 21));
  EXPECT_EQ(w.Caption->geometry(), QRect(8, 12, 70, 16));
  EXPECT_EQ(w.Ok->geometry(), QRect(69, 110, 75, 25));
  EXPECT_EQ(w.Field->cursorPosition(), 0);  // the start of the path in sight

  // A shorter text leaves the window as it has become.
  const QRect wide = w.Field->geometry();
  w.Field->setText("short");
  FitFieldToScreen(w.Field);
  EXPECT_EQ(w.Field->geometry(), wide);
  EXPECT_EQ(w.Window.width(), 300 + delta);

  // A text wider than the screen widens the window to the screen, frame included, and no further.
  w.Field->setText(QString(2000, QLatin1Char('f')));
  FitFieldToScreen(w.Field);
  const int screen = w.Window.screen()->availableGeometry().width();
  EXPECT_EQ(w.Window.width(), screen - kWindowFrameRoom);
  EXPECT_EQ(w.Browse->geometry().right(), w.Window.width() - 16);
}

}  // namespace
