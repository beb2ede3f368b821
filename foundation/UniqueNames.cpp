#include "foundation/UniqueNames.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// The code point that the UTF-8 sequence of `length` bytes at `text` holds, or none (an invalid
// sequence: never a space, so a name with stray bytes keeps them).
char32_t CodePoint(std::string_view text) {
  if (text.empty()) return 0xFFFFFFFF;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || length != text.size()) return 0xFFFFFFFF;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0xFFFFFFFF;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  // An overlong form is no character: C0 A0 is not a space.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  return c < kLeast[length] ? 0xFFFFFFFF : c;
}

// The length of the UTF-8 sequence that a text's first byte starts (1 for a stray byte).
size_t LeadLength(unsigned char lead) {
  return (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
}

// The length of the UTF-8 sequence that ends a text: back over at most three continuation bytes.
size_t TrailLength(std::string_view text) {
  size_t length = 1;
  while (length < 4 && length < text.size() &&
         (static_cast<unsigned char>(text[text.size() - length]) & 0xC0) == 0x80)
    ++length;
  return length;
}

}  // namespace

bool IsNameSpace(char32_t c) {
  const bool space = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
                     (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
                     c == 0x3000;
  // Invisible format characters: soft hyphen, Arabic letter mark, Mongolian
  // vowel separator, zero-width space and joiners, direction marks, embeddings and isolates, word
  // joiner and invisible operators, byte order mark, musical format controls. Variation selectors
  // and tags stay: they change how the character before them looks (an emoji, a flag).
  const bool invisible = c == 0xAD || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
                         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
                         (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF ||
                         (c >= 0x1D173 && c <= 0x1D17A);
  return space || invisible;
}

TSimpleString WithoutOuterSpaces(const TSimpleString& name) {
  std::string_view text = name.view();
  while (!text.empty()) {
    const size_t length = std::min(LeadLength(static_cast<unsigned char>(text.front())), text.size());
    if (!IsNameSpace(CodePoint(text.substr(0, length)))) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    const size_t length = TrailLength(text);
    if (!IsNameSpace(CodePoint(text.substr(text.size() - length)))) break;
    text.remove_suffix(length);
  }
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
  // A name the file held before, trimmed, makes a repeat the file's fault: looked up, not searched.
  std::unordered_set<std::string> earlier;
  for (size_t i = 0; i < read.size(); ++i) {
    const TSimpleString trimmed = WithoutOuterSpaces(read[i]);
    const bool repeat = !earlier.insert(trimmed.str()).second;
    if (*joining[i] == read[i]) continue;
    const bool fileFault = trimmed.IsEmpty() || !(trimmed == read[i]) || repeat;
    ++(fileFault ? inFile : taken);
  }
}

std::string RenamedNamesMessage(const std::string& items, const std::string& one, const std::string& many,
                                int32_t renamed) {
  return "Some " + items + " shared a name, had none or had spaces around it. " + std::to_string(renamed) + " " +
         (renamed == 1 ? one + " was" : many + " were") + " renamed so that each has a name of its own";
}
