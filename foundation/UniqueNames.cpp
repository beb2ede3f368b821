#include "foundation/UniqueNames.h"

#include <string_view>
#include <unordered_map>

namespace {

bool IsOuterSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

TSimpleString WithoutOuterSpaces(const TSimpleString& name) {
  std::string_view text = name.view();
  while (!text.empty() && IsOuterSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsOuterSpace(text.back())) text.remove_suffix(1);
  return TSimpleString(text.data(), static_cast<int32_t>(text.size()));
}

// The one rule for names read from a file: the first item of a (trimmed) name keeps it unless
// `held` had it before the read; each repeat, and each nameless item whose default name is held,
// gets "_" and the first counter that no name holds (held before, kept by any item of the file,
// earlier or later, or given so far). `held` ends holding every name given.
int32_t MakeNamesFitAsAdded(std::unordered_set<std::string>& held, const std::vector<TSimpleString*>& names,
                            const TSimpleString& emptyName) {
  std::vector<std::string> fit(names.size());
  std::vector<bool> keeps(names.size(), false);
  // Kept names are settled first, so a renamed item never takes the name a later item keeps.
  for (size_t i = 0; i < names.size(); ++i) {
    fit[i] = WithoutOuterSpaces(*names[i]).str();
    if (!fit[i].empty()) keeps[i] = held.insert(fit[i]).second;
  }
  // Per name, the last counter given: every counter below it is taken, as the set only grows, so
  // a file of many equal names is named without trying each counter against each name again.
  std::unordered_map<std::string, uint32_t> lastCounter;
  int32_t changed = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string name = fit[i];
    if (!keeps[i]) {
      if (name.empty()) name = emptyName.str();
      if (!held.insert(name).second) {
        const std::string base = name;
        uint32_t& counter = lastCounter[base];
        do {
          name = base + "_" + std::to_string(++counter);
        } while (!held.insert(name).second);
      }
    }
    if (name != names[i]->str()) {
      *names[i] = TSimpleString(name.data(), int32_t(name.size()));
      ++changed;
    }
  }
  return changed;
}

int32_t MakeNamesUnique(const std::vector<TSimpleString*>& names, const TSimpleString& emptyName) {
  std::unordered_set<std::string> none;
  return MakeNamesFitAsAdded(none, names, emptyName);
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
    const TSimpleString trimmed = WithoutOuterSpaces(read[i]);
    bool fileFault = trimmed.IsEmpty() || !(trimmed == read[i]);
    for (size_t j = 0; j < i && !fileFault; ++j) fileFault = WithoutOuterSpaces(read[j]) == trimmed;
    ++(fileFault ? inFile : taken);
  }
}

std::string RenamedNamesMessage(const std::string& items, const std::string& one, const std::string& many,
                                int32_t renamed) {
  return "Some " + items + " shared a name, had none or had spaces around it. " + std::to_string(renamed) + " " +
         (renamed == 1 ? one + " was" : many + " were") + " renamed so that each has a name of its own";
}
