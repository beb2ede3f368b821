#include "components/BrushButtons.h"

#include <QPainter>
#include <QToolButton>

namespace {
constexpr const char* kGlyphNames[] = {"SMALLEST", "SMALLER", "AVERAGE", "LARGER", "LARGEST"};
// The diameter of the brush drawn on each glyph.
constexpr int kGlyphDiameters[] = {3, 6, 9, 12, 15};
}  // namespace

TBrushButtons::TBrushButtons(QWidget* parent) : QWidget(parent) {
  setObjectName("BrushButtons");
  for (int size : {10, 25, 50, 75, 100}) FEntries.push_back({size, nullptr});
  CreateButtons();
}

TBrushButtons::~TBrushButtons() { ClearButtons(); }

const char* TBrushButtons::GlyphName(int index) {
  return index >= 0 && index < 5 ? kGlyphNames[index] : "";
}

QPixmap TBrushButtons::BrushGlyph(int index) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  if (index >= 0 && index < 5) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 128));
    const int d = kGlyphDiameters[index];
    painter.drawEllipse(QRect((16 - d) / 2, (16 - d) / 2, d, d));
  }
  return QPixmap::fromImage(image);
}

void TBrushButtons::CreateButtons() {
  ClearButtons();
  int x = 0;
  for (size_t i = 0; i < FEntries.size(); ++i) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("BrushButton%1").arg(i));
    button->setGeometry(x, 1, kButtonWidth, kButtonHeight);
    button->setAutoRaise(true);
    const QPixmap glyph = BrushGlyph(static_cast<int>(i));
    button->setIcon(QIcon(glyph));
    button->setIconSize(glyph.size());
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setProperty("Tag", static_cast<int>(i));
    connect(button, &QToolButton::clicked, this, [this, button] { ButtonClick(button); });
    button->show();
    FEntries[i].Button = button;
    x += button->width() + 1;
  }
  Layout();
}

void TBrushButtons::ClearButtons() {
  for (TButtonInfo& entry : FEntries) {
    delete entry.Button;
    entry.Button = nullptr;
  }
}

void TBrushButtons::ButtonClick(QObject* sender) {
  auto* button = qobject_cast<QToolButton*>(sender);
  if (!OnClick || !button) return;
  bool ok = false;
  const int tag = button->property("Tag").toInt(&ok);
  if (ok && tag >= 0 && tag < static_cast<int>(FEntries.size())) OnClick(this, FEntries[tag].Size);
}

void TBrushButtons::Layout() {
  const QToolButton* last = FEntries.empty() ? nullptr : FEntries.back().Button;
  if (!last) {
    resize(1, 1);
    return;
  }
  resize(last->x() + last->width() + 2, last->height() + 2);
}
