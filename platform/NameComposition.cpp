#include "platform/NameComposition.h"

#include <QString>

#include "foundation/UniqueNames.h"

namespace {

std::string ComposedWithQt(std::string_view utf8) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  return text.normalized(QString::NormalizationForm_C).toUtf8().toStdString();
}

}  // namespace

void InstallNameComposition() { SetNameComposition(&ComposedWithQt); }
