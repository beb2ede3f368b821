#include "plugins/corekit/HeightFormParts.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <string>

#include "components/ConvertEdit.h"
#include "plugins/corekit/HeightTools.h"

QString QText(const std::string& text) { return QString::fromUtf8(text.c_str()); }
std::string StdText(const QString& text) { return text.toUtf8().toStdString(); }

QLabel* AddCaption(QWidget* parent, const char* text, int x, int y, int width) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setGeometry(x, y, width, 16);
  return label;
}

TConvertEdit* AddHeightEdit(QWidget* parent, const char* name, double min, double max, int x, int y, int width) {
  auto* edit = new TConvertEdit(parent);
  edit->setObjectName(name);
  edit->SetFirstUnitName(QStringLiteral("height units"));
  edit->SetFirstUnitAbbr(QStringLiteral("h"));
  edit->SetSecondUnitName(QStringLiteral("metres"));
  edit->SetSecondUnitAbbr(QStringLiteral("m"));
  // Widen before narrowing: a limit that would empty the range is ignored.
  edit->SetMaxValue(max);
  edit->SetMinValue(min);
  edit->SetIntegerMode(true);
  edit->SetIncrement(1);
  edit->SetValue(0);
  edit->setGeometry(x, y, width, edit->height());
  return edit;
}

int AddHeightSpan(QWidget* parent, const TPluginHostTable* host, int top) {
  int32_t lo = 0, hi = 0;
  host->GetMinMaxHeight(&lo, &hi);
  const float scale = host->GetHeightScale();
  const std::string texts[] = {std::to_string(lo), std::to_string(hi), MetresText(lo, scale), MetresText(hi, scale)};
  // Every field shows its whole number (a height in metres may have fifteen digits): the fields
  // widen, and the window with them, beyond the 84 pixels that short numbers need.
  int width = 84;
  for (const std::string& text : texts)
    width = std::max(width, parent->fontMetrics().horizontalAdvance(QText(text)) + 12);
  const int right = 8 + 100 + width + 8;
  if (parent->width() < right + 100 + width + 8) parent->setFixedWidth(right + 100 + width + 8);
  auto field = [&](const char* name, const char* caption, int x, int y, const std::string& text) {
    // The captions' room is that of the longest, "Highest metres:".
    AddCaption(parent, caption, x, y + 3, 98);
    auto* edit = new QLineEdit(QText(text), parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setGeometry(x + 100, y, width, 21);
    edit->setCursorPosition(0);
  };
  field("Lowest", "Lowest height:", 8, top, texts[0]);
  field("Highest", "Highest height:", right, top, texts[1]);
  field("LowestMetres", "Lowest metres:", 8, top + 28, texts[2]);
  field("HighestMetres", "Highest metres:", right, top + 28, texts[3]);
  return 56;
}
