#include "ui/NameRules.h"

#include <QLineEdit>

#include "platform/Dialogs.h"

TSimpleString TrimmedName(const QString& text) { return TSimpleString(text.trimmed().toUtf8().toStdString()); }

TSimpleString TypedName(const QLineEdit* field) { return TrimmedName(field->text()); }

bool NameGiven(const QString& text, QLineEdit* field) {
  if (!text.trimmed().isEmpty()) return true;
  MessageDlg("The name cannot be empty. Type a name for it.", TMsgDlgType::Warning, mbOK);
  if (field) field->setFocus();
  return false;
}

bool NameGiven(QLineEdit* field) { return !field || NameGiven(field->text(), field); }

void SayNameTaken(const std::string& another, const TSimpleString& name, QLineEdit* field) {
  MessageDlg(another + " is already named \"" + name.str() + "\". Choose a name of its own.", TMsgDlgType::Warning,
             mbOK);
  if (field) field->setFocus();
}
