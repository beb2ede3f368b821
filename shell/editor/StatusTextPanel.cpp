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

void TStatusTextPanel::setText(const QString& text) {
  if (text == FText) return;
  FText = text;
  // Measuring a text costs more than the rest: only one longer than the sample is measured.
  if (text.size() > FFitLength) {
    FFitLength = int(text.size());
    if (const int needed = WidthFor(text); needed > width()) setFixedWidth(needed);
  }
  update();
}

void TStatusTextPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(rect().adjusted(kMargin, 0, -kMargin, 0), Qt::AlignLeft | Qt::AlignVCenter, FText);
}
