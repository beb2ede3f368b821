#include "platform/NameComposition.h"

#include <QChar>
#include <QString>

#include "foundation/UniqueNames.h"

namespace {

std::string ComposedWithQt(std::string_view utf8) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  return text.normalized(QString::NormalizationForm_C).toUtf8().toStdString();
}

TNameLetter LetterWithQt(char32_t c) {
  TNameLetter letter;
  switch (QChar::direction(c)) {
    case QChar::DirL: letter.Direction = TLetterDirection::LeftToRight; break;
    case QChar::DirR:
    case QChar::DirAL: letter.Direction = TLetterDirection::RightToLeft; break;
    case QChar::DirAN: letter.Direction = TLetterDirection::ArabicNumber; break;
    default: break;
  }
  // Right-joining letters join the one before them in the text, left-joining the one after.
  const QChar::JoiningType joining = QChar::joiningType(c);
  letter.JoinsBefore = joining == QChar::Joining_Dual || joining == QChar::Joining_Right;
  letter.JoinsAfter = joining == QChar::Joining_Dual || joining == QChar::Joining_Left;
  letter.Virama = QChar::combiningClass(c) == 9;
  return letter;
}

}  // namespace

void InstallNameComposition() {
  SetNameComposition(&ComposedWithQt);
  SetNameLetters(&LetterWithQt);
}
