#include "foundation/UniqueNames.h"

#include <string_view>
#include <unordered_map>

namespace {

bool IsOuterSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

TSimpleString Trimmed(const TSimpleString& name) { return WithoutOuterSpaces(name); }

}  // namespace

TSimpleString WithoutOuterSpaces(const TSimpleString& name) {
  std::string_view text = name.view();
  while (!text.empty() && IsOuterSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsOuterSpace(text.back())) text.remove_suffix(1);
  return TSimpleString(text.data(), static_cast<int32_t>(text.size()));
}

int32_t MakeNamesFitAsAdded(std::unordered_set<std::string>& held, const std::vector<TSimpleString*>& names,
                            const TSimpleString& emptyName) {
  // Per name, the last counter given: every counter below it is taken, as the set only grows, so
  // a file of many equal names is named without trying each counter against each name again.
  std::unordered_map<std::string, uint32_t> lastCounter;
  int32_t changed = 0;
  for (TSimpleString* read : names) {
    TSimpleString fit = WithoutOuterSpaces(*read);
    if (fit.IsEmpty()) fit = emptyName;
    std::string name = fit.str();
    if (held.count(name) != 0) {
      const std::string base = name;
      uint32_t& counter = lastCounter[base];
      do {
        name = base + "_" + std::to_string(++counter);
      } while (held.count(name) != 0);
    }
    held.insert(name);
    if (name != read->str()) {
      *read = TSimpleString(name.data(), int32_t(name.size()));
      ++changed;
    }
  }
  return changed;
}

int32_t MakeNamesUnique(const std::vector<TSimpleString*>& names, const TSimpleString& emptyName) {
  std::vector<TSimpleString> before;
  for (TSimpleString* name : names) {
    before.push_back(*name);
    *name = Trimmed(*name);
  }
  auto heldByAnother = [&](size_t self, const TSimpleString& name, size_t upTo) {
    for (size_t j = 0; j < upTo; ++j)
      if (j != self && *names[j] == name) return true;
    return false;
  };
  int32_t changed = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    TSimpleString& name = *names[i];
    // A nameless item yields the default name to an item that holds it; otherwise the first item
    // of a name keeps it. The one renamed gets a name that no item, earlier or later, holds.
    const bool nameless = name.IsEmpty();
    if (nameless) name = emptyName;
    if (heldByAnother(i, name, nameless ? names.size() : i)) {
      const TSimpleString base = name;
      for (int32_t counter = 1; heldByAnother(i, name, names.size()); ++counter)
        name = base + TSimpleString("_") + TSimpleString(counter);
    }
    if (!(name == before[i])) ++changed;
  }
  return changed;
}

void MakeJoiningNamesUnique(const std::vector<TSimpleString>& kept, const std::vector<TSimpleString*>& joining,
                            const TSimpleString& emptyName, int32_t& inFile, int32_t& taken) {
  std::vector<TSimpleString> here = kept;
  std::vector<TSimpleString*> names;
  for (TSimpleString& name : here) names.push_back(&name);
  std::vector<TSimpleString> read;
  for (TSimpleString* name : joining) {
    names.push_back(name);
    read.push_back(*name);
  }
  // One pass over both, the kept names first: they keep theirs, and a name given is free in both.
  MakeNamesUnique(names, emptyName);
  for (size_t i = 0; i < read.size(); ++i) {
    if (*joining[i] == read[i]) continue;
    const TSimpleString trimmed = Trimmed(read[i]);
    bool fileFault = trimmed.IsEmpty() || !(trimmed == read[i]);
    for (size_t j = 0; j < i && !fileFault; ++j) fileFault = Trimmed(read[j]) == trimmed;
    ++(fileFault ? inFile : taken);
  }
}

std::string RenamedNamesMessage(const std::string& items, const std::string& one, const std::string& many,
                                int32_t renamed) {
  return "Some " + items + " shared a name, had none or had spaces around it. " + std::to_string(renamed) + " " +
         (renamed == 1 ? one + " was" : many + " were") + " renamed so that each has a name of its own";
}
