#pragma once
// The one rule for names a person types for things the program later finds by name (objects,
// inserts, heightmap layers): a name is taken without its leading and trailing spaces, an empty
// one is refused, and one that another of the same kind holds is refused, each with a message.
#include <QString>

#include <string>
#include <vector>

#include "foundation/SimpleString.h"
#include "foundation/UniqueNames.h"  // TNameChange

class QLineEdit;

// The text without leading and trailing spaces: "Flag " would pass for another name than "Flag"
// while reading as the same.
TSimpleString TrimmedName(const QString& text);
// The name typed in the field, trimmed as above.
TSimpleString TypedName(const QLineEdit* field);
// False, after saying so and with the focus put back in the field (when there is one), while the
// text is empty or holds spaces only: a nameless thing would be found by none.
bool NameGiven(const QString& text, QLineEdit* field = nullptr);
bool NameGiven(QLineEdit* field);
// Says that another thing of the kind ("Another layer", "Another insert") is already named so,
// and puts the focus back in the field when there is one.
void SayNameTaken(const std::string& another, const TSimpleString& name, QLineEdit* field = nullptr);

// Where a window keeps the name of the entry it chose last: its form name and the value's name,
// and for an entry named uniquely only within its category, the value keeping that category.
struct TRememberedName {
  const char* Window;
  const char* Value;
  const char* CategoryValue = nullptr;
};
// Each remembered name that a change moved takes the entry's new name, or is emptied when its
// entry was deleted: the window then offers the same entry next time, or none, never the first
// one nor another that later takes the old name. An entry remembered with its category follows
// only the changes of that category's entry; one remembered without (kept before categories were)
// follows the changes of its name in any category. The changes apply at once, so two entries may
// trade names; names no change moved are left alone.
void FollowRememberedNames(const std::vector<TRememberedName>& remembered, const std::vector<TNameChange>& changes);
// The same for the names a file's read changed (a list's NameChangesOnRead): the entries' changes
// first, then those of their categories, so a window remembering an entry of a renamed category
// follows both.
void FollowNamesChangedOnRead(const std::vector<TRememberedName>& remembered, const std::vector<TNameChange>& changes);
