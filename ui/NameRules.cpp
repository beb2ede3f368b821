#include "ui/NameRules.h"

#include <QLineEdit>

#include <algorithm>
#include <iterator>

#include "foundation/UniqueNames.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "ui/SettingsKey.h"

// The same rule as for names read from files, so that a name read can always be typed unchanged.
TSimpleString TrimmedName(const QString& text) { return WithoutOuterSpaces(TSimpleString(text.toUtf8().toStdString())); }

TSimpleString TypedName(const QLineEdit* field) { return TrimmedName(field->text()); }

bool NameGiven(const QString& text, QLineEdit* field) {
  if (!TrimmedName(text).IsEmpty()) return true;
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
    std::string name, category;
    if (!store.ReadString(place.Value, name)) name.clear();
    const bool grouped = place.CategoryValue && store.ReadString(place.CategoryValue, category) && !category.empty();
    if (name.empty() && !grouped) continue;
    const TSimpleString held(name), heldCategory(category);
    const auto change = std::find_if(changes.begin(), changes.end(), [&](const TNameChange& c) {
      if (c.OfCategory) return grouped && c.From == heldCategory;
      return !name.empty() && c.From == held && (c.Category.IsEmpty() || !grouped || c.Category == heldCategory);
    });
    if (change == changes.end()) continue;
    if (!change->OfCategory) {
      store.WriteString(place.Value, change->To.str());
    } else {
      store.WriteString(place.CategoryValue, change->To.str());
      if (change->To.IsEmpty()) store.WriteString(place.Value, "");
    }
  }
}

void FollowNamesChangedOnRead(const std::vector<TRememberedName>& remembered, const std::vector<TNameChange>& changes) {
  for (const bool ofCategory : {false, true}) {
    std::vector<TNameChange> some;
    std::copy_if(changes.begin(), changes.end(), std::back_inserter(some),
                 [ofCategory](const TNameChange& c) { return c.OfCategory == ofCategory; });
    FollowRememberedNames(remembered, some);
  }
}
