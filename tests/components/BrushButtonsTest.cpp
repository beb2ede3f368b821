#include <gtest/gtest.h>

#include <QImage>
#include <QToolButton>

#include <vector>

#include "components/BrushButtons.h"

TEST(BrushButtons, FiveButtonsReportTheirSizes) {
  TBrushButtons row;
  std::vector<double> clicked;
  row.OnClick = [&](QObject* sender, double value) {
    EXPECT_EQ(sender, &row);
    clicked.push_back(value);
  };
  ASSERT_EQ(row.Entries().size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const QToolButton* b = row.Entries()[i].Button;
    EXPECT_EQ(b->geometry(), QRect(i * 24, 1, 23, 22)) << "1 pixel apart from x = 0";
    EXPECT_TRUE(b->autoRaise());
  }
  EXPECT_EQ(row.size(), QSize(4 * 24 + 23 + 2, 22 + 2));

  row.Entries()[2].Button->click();
  row.Entries()[0].Button->click();
  row.Entries()[4].Button->click();
  EXPECT_EQ(clicked, (std::vector<double>{50, 10, 100}));

  // Glyphs of 16 x 16 whose brush grows from button to button.
  int previous = 0;
  for (int i = 0; i < 5; ++i) {
    const QImage glyph = TBrushButtons::BrushGlyph(i).toImage();
    ASSERT_EQ(glyph.size(), QSize(16, 16));
    int ink = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ink += qAlpha(glyph.pixel(x, y)) != 0;
    EXPECT_GT(ink, previous) << TBrushButtons::GlyphName(i);
    previous = ink;
  }

  row.ClearButtons();
  row.Layout();
  EXPECT_EQ(row.size(), QSize(1, 1));
  row.CreateButtons();
  EXPECT_EQ(row.size(), QSize(121, 24));
  row.Entries()[1].Button->click();
  EXPECT_EQ(clicked.back(), 25);
}
