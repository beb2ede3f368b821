#include "plugins/corekit/HeightFormParts.h"

#include <QLabel>
#include <QLineEdit>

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
  auto field = [&](const char* name, const char* caption, int x, int y, const std::string& text) {
    // The captions' room is that of the longest, "Highest metres:".
    AddCaption(parent, caption, x, y + 3, 98);
    auto* edit = new QLineEdit(QText(text), parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setGeometry(x + 100, y, 84, 21);
  };
  field("Lowest", "Lowest height:", 8, top, std::to_string(lo));
  field("Highest", "Highest height:", 200, top, std::to_string(hi));
  field("LowestMetres", "Lowest metres:", 8, top + 28, MetresText(lo, scale));
  field("HighestMetres", "Highest metres:", 200, top + 28, MetresText(hi, scale));
  return 56;
}
