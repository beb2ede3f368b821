#include "shell/editor/StatusTextPanel.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
// The space left and right of the text.
constexpr int kMargin = 2;
}  // namespace

TStatusTextPanel::TStatusTextPanel(QWidget* parent, const QString& widest, int minimumWidth)
    : QWidget(parent), FFitLength(int(widest.size())) {
  setFixedSize(std::max(minimumWidth, WidthFor(widest)), fontMetrics().height());
}

int TStatusTextPanel::WidthFor(const QString& text) const {
  return fontMetrics().horizontalAdvance(text) + 2 * kMargin;
}

const QString& TStatusTextPanel::text() const {
  if (FDue) {
    FDue = false;
    if (FSource) FText = FSource();
  }
  return FText;
}

void TStatusTextPanel::FitText() {
  // Measuring a text costs more than the rest: only one longer than the sample is measured.
  if (FText.size() > FFitLength) {
    FFitLength = int(FText.size());
    if (const int needed = WidthFor(FText); needed > width()) setFixedWidth(needed);
  }
}

void TStatusTextPanel::setText(const QString& text) {
  FDue = false;
  if (text == FText) return;
  FText = text;
  FitText();
  update();
}

void TStatusTextPanel::MarkDue() {
  if (FDue) return;
  FDue = true;
  update();
}

void TStatusTextPanel::paintEvent(QPaintEvent*) {
  if (FDue) {
    text();
    FitText();
  }
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(rect().adjusted(kMargin, 0, -kMargin, 0), Qt::AlignLeft | Qt::AlignVCenter, FText);
}
