#include "foundation/UniqueNames.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// The length of the UTF-8 sequence that a text's first byte starts (1 for a stray byte).
size_t LeadLength(unsigned char lead) {
  return (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
}

// The code point that the UTF-8 sequence filling `text` holds, or none (an invalid sequence: never
// a space, so a name with stray bytes keeps them).
char32_t CodePoint(std::string_view text) {
  if (text.empty()) return kNoCharacter;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  const size_t length = LeadLength(lead);
  // A continuation byte, or a byte no sequence starts with, stands alone: no character.
  if (length != text.size() || (length == 1 && lead >= 0x80)) return kNoCharacter;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return kNoCharacter;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  // An overlong form is no character: C0 A0 is not a space. Nor is a surrogate or a number past
  // Unicode's last code point.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return kNoCharacter;
  return c;
}

// The length of the UTF-8 sequence that ends a text: back over at most three continuation bytes.
size_t TrailLength(std::string_view text) {
  size_t length = 1;
  while (length < 4 && length < text.size() &&
         (static_cast<unsigned char>(text[text.size() - length]) & 0xC0) == 0x80)
    ++length;
  return length;
}

// Whether every byte of the text belongs to a valid UTF-8 sequence.
bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const size_t length = std::min(LeadLength(static_cast<unsigned char>(text.front())), text.size());
    if (CodePoint(text.substr(0, length)) == kNoCharacter) return false;
    text.remove_prefix(length);
  }
  return true;
}

// What a name loses at its ends: Unicode's Default_Ignorable_Code_Point (invisible whatever the
// font: joiners, direction marks, Hangul fillers, ...) together with White_Space (the set Qt's
// QString::trimmed takes), plus the interlinear annotation marks U+FFF9..U+FFFB and the blank
// Braille pattern U+2800, which show nothing either. Variation selectors (U+FE00..U+FE0F,
// U+E0100..U+E01EF, the Mongolian free ones) and the tag letters U+E0020..U+E007F stay: they change
// how the character before them looks (an emoji drawn as a picture, a flag), so two names that
// differ by them look different. Made from the Unicode character database's two properties, merged
// into ranges in code point order; NameRules' test walks every code point against the database ICU
// carries.
struct TCodeRange {
  char32_t First, Last;
};
constexpr TCodeRange kNameSpaces[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0},   {0x00AD, 0x00AD},
    {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x1680, 0x1680},   {0x17B4, 0x17B5},
    {0x180E, 0x180E}, {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x206F},   {0x2800, 0x2800},
    {0x3000, 0x3000}, {0x3164, 0x3164}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE001F}, {0xE0080, 0xE00FF}, {0xE01F0, 0xE0FFF}};

// The composition that names are held in (see SetNameComposition); none until the program sets it.
TComposeName gCompose = nullptr;

// The text in the composed form names are held in. Plain ASCII is composed already, and a text with
// stray bytes is left as it is, so that no byte of it is lost or replaced.
std::string Composed(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!gCompose || ascii || !IsUtf8(text)) return std::string(text);
  return gCompose(text);
}

}  // namespace

void SetNameComposition(TComposeName compose) { gCompose = compose; }

bool IsNameSpace(char32_t c) {
  const auto range = std::lower_bound(std::begin(kNameSpaces), std::end(kNameSpaces), c,
                                      [](const TCodeRange& r, char32_t code) { return r.Last < code; });
  return range != std::end(kNameSpaces) && range->First <= c;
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
  return TSimpleString(Composed(text));
}

// The one rule for names read from a file: the first item of a (trimmed) name keeps it unless
// `held` had it before the read; each repeat, and each nameless item whose default name is held,
// gets "_" and the first counter that no name holds (held before, kept by any item of the file,
// earlier or later, or given so far). `held` ends holding every name given.
int32_t MakeNamesFitAsAdded(std::unordered_set<std::string>& held, const std::vector<TSimpleString*>& names,
                            const TSimpleString& emptyName, std::vector<TNameChange>* changes) {
  // A name the list held before, or one an item keeps exactly, still names that item: a change
  // from it is not handed on.
  std::unordered_set<std::string> stillNamed;
  if (changes) stillNamed = held;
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
  std::vector<TNameChange> found;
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
      // A name only composed reads as it did: held so, but no rename to tell of.
      if (name != Composed(names[i]->view())) ++changed;
      TSimpleString given(name.data(), int32_t(name.size()));
      if (changes) found.push_back({*names[i], given});
      *names[i] = std::move(given);
    } else if (changes) {
      stillNamed.insert(name);
    }
  }
  if (changes)
    for (TNameChange& change : found)
      if (!stillNamed.count(change.From.str())) changes->push_back(std::move(change));
  return changed;
}

int32_t MakeNamesUnique(const std::vector<TSimpleString*>& names, const TSimpleString& emptyName,
                        std::vector<TNameChange>* changes) {
  std::unordered_set<std::string> none;
  return MakeNamesFitAsAdded(none, names, emptyName, changes);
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
    const std::string composed = Composed(read[i].view());
    if (joining[i]->str() == composed) continue;
    const bool fileFault = trimmed.IsEmpty() || trimmed.str() != composed || repeat;
    ++(fileFault ? inFile : taken);
  }
}

std::string RenamedNamesMessage(const std::string& items, const std::string& one, const std::string& many,
                                int32_t renamed) {
  return "Some " + items + " shared a name, had none or had spaces around it. " + std::to_string(renamed) + " " +
         (renamed == 1 ? one + " was" : many + " were") + " renamed so that each has a name of its own";
}
