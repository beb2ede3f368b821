#include "foundation/UniqueNames.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// Inside a name, what shows nothing whatever the font and the letters around it: the default-ignorable
// code points of the table above (zero-width space, word joiner, soft hyphen, byte order mark, the
// combining grapheme joiner, the language tag, ...), but for those that change what a name shows
// there: the direction marks, embeddings and isolates (U+061C, U+200E..U+200F, U+202A..U+202E,
// U+2066..U+2069) reorder right-to-left text, and the Hangul fillers (U+115F, U+1160, U+3164, U+FFA0)
// stand in a syllable for a missing letter or are drawn as a blank. Spaces and the blank Braille
// pattern show as a gap there and stay too. The joiners and the Mongolian vowel separator are
// handled apart (ChangesTheLook).
constexpr TCodeRange kUnseenInside[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x17B4, 0x17B5},   {0x200B, 0x200B},   {0x2060, 0x2065},
    {0x206A, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF0, 0xFFF8},   {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE001F}, {0xE0080, 0xE00FF}, {0xE01F0, 0xE0FFF}};

bool InRanges(const TCodeRange* first, const TCodeRange* last, char32_t c) {
  const TCodeRange* range =
      std::lower_bound(first, last, c, [](const TCodeRange& r, char32_t code) { return r.Last < code; });
  return range != last && range->First <= c;
}

bool UnseenInside(char32_t c) { return InRanges(std::begin(kUnseenInside), std::end(kUnseenInside), c); }

// The zero-width joiner and non-joiner, and the Mongolian vowel separator, join or part the letters
// on their sides: they change the look between two letters of Arabic, the scripts of India and
// Mongolia and the like, and between two pictures of an emoji sequence (a family, a flag of a
// rainbow), all of which Unicode places from U+0600 on. Beside one such letter they still change
// its form (an Arabic letter, a joiner, then a full stop shows the letter's joined form).
// Between Latin, Greek or Cyrillic letters, which no font joins, or beside a name's end, they show nothing.
bool IsJoiner(char32_t c) { return c == 0x200C || c == 0x200D || c == 0x180E; }
bool ChangesTheLook(char32_t before, char32_t after) { return before >= 0x0600 || after >= 0x0600; }

// The code points of a valid UTF-8 text.
std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> out;
  while (!text.empty()) {
    const size_t length = std::min(LeadLength(static_cast<unsigned char>(text.front())), text.size());
    out.push_back(CodePoint(text.substr(0, length)));
    text.remove_prefix(length);
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The valid UTF-8 text without the characters that show nothing inside it, so that "Ma" + U+200B +
// "sk" is "Mask". A joiner stays where the characters it stands between, passing over what shows
// nothing, change their look by it.
std::string WithoutUnseenInside(std::string_view text) {
  const std::vector<char32_t> codes = CodePoints(text);
  const auto shown = [&](size_t i) { return !UnseenInside(codes[i]) && !IsJoiner(codes[i]); };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    const char32_t c = codes[i];
    if (UnseenInside(c)) continue;
    if (IsJoiner(c)) {
      size_t before = i, after = i + 1;
      while (before > 0 && !shown(before - 1)) --before;
      while (after < codes.size() && !shown(after)) ++after;
      if (before == 0 || after == codes.size() || !ChangesTheLook(codes[before - 1], codes[after])) continue;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// The composition that names are held in (see SetNameComposition); none until the program sets it.
TComposeName gCompose = nullptr;

// The text in the composed form names are held in. Plain ASCII is composed already, and a text with
// stray bytes is left as it is, so that no byte of it is lost or replaced.
std::string Composed(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!gCompose || ascii || !IsUtf8(text)) return std::string(text);
  return gCompose(text);
}

// The text as it shows, in the form names are held in: without what shows nothing inside it (first,
// so that marks a combining grapheme joiner kept apart compose), composed. A text with stray bytes is
// left as it is, as it is not composed.
std::string Shown(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || !IsUtf8(text)) return std::string(text);
  return Composed(WithoutUnseenInside(text));
}

}  // namespace

void SetNameComposition(TComposeName compose) { gCompose = compose; }

bool IsNameSpace(char32_t c) { return InRanges(std::begin(kNameSpaces), std::end(kNameSpaces), c); }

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
  return TSimpleString(Shown(text));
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
      // A name only composed, or rid of what showed nothing inside it, reads as it did: held so,
      // but no rename to tell of.
      if (name != Shown(names[i]->view())) ++changed;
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
    const std::string shown = Shown(read[i].view());
    if (joining[i]->str() == shown) continue;
    const bool fileFault = trimmed.IsEmpty() || trimmed.str() != shown || repeat;
    ++(fileFault ? inFile : taken);
  }
}

std::string RenamedNamesMessage(const std::string& items, const std::string& one, const std::string& many,
                                int32_t renamed) {
  return "Some " + items + " shared a name, had none or had spaces around it. " + std::to_string(renamed) + " " +
         (renamed == 1 ? one + " was" : many + " were") + " renamed so that each has a name of its own";
}
