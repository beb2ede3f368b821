#pragma once
// An owning list of strings: every entry is the list's own copy, deleted with the list.
#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"

class TSimpleStringList : public TTemplateList<TSimpleString> {
public:
  // Appends a copy of the string, which the list owns, and returns the copy.
  TSimpleString* AddCopy(const TSimpleString& text) { return TTemplateList<TSimpleString>::Add(new TSimpleString(text)); }
  TSimpleString* Add(const TSimpleString& text) { return AddCopy(text); }
  // The string at the index; null when the index is outside the list.
  TSimpleString* GetString(int32_t index) const { return Items(index); }
};
