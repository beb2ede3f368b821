#include "ui/NameRules.h"

#include <QLineEdit>

#include <algorithm>

#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "ui/SettingsKey.h"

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

void FollowRememberedNames(const std::vector<TRememberedName>& remembered, const std::vector<TNameChange>& changes) {
  if (changes.empty()) return;
  for (const TRememberedName& place : remembered) {
    // Built in place: a concatenation of temporaries trips a false array-bounds warning of GCC 12.
    std::string key = WindowsSettingsKey();
    key.append("\\Forms\\").append(place.Window);
    TRegistry store;
    if (!store.OpenKey(key, false)) continue;
    std::string name;
    if (!store.ReadString(place.Value, name) || name.empty()) continue;
    const TSimpleString held(name);
    const auto change =
        std::find_if(changes.begin(), changes.end(), [&held](const TNameChange& c) { return c.From == held; });
    if (change != changes.end()) store.WriteString(place.Value, change->To.str());
  }
}
