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
// QString::trimmed takes) and the control characters (Cc, which a name loses anywhere), plus the
// interlinear annotation marks U+FFF9..U+FFFB and the blank Braille pattern U+2800, which show
// nothing either. Variation selectors and tag letters are not in it: at a name's end they follow
// what they may change (a heart drawn as a picture, a flag), and the rule for what shows nothing
// (Shows) decides them there as inside. Made from the Unicode character database's three
// properties, merged into ranges in code point order; NameRules' test walks every code point
// against the database ICU carries.
struct TCodeRange {
  char32_t First, Last;
};
constexpr TCodeRange kNameSpaces[] = {
    {0x0000, 0x0020}, {0x007F, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},
    {0x115F, 0x1160}, {0x1680, 0x1680}, {0x17B4, 0x17B5}, {0x180E, 0x180E}, {0x2000, 0x200F},
    {0x2028, 0x202F}, {0x205F, 0x206F}, {0x2800, 0x2800}, {0x3000, 0x3000}, {0x3164, 0x3164},
    {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE001F}, {0xE0080, 0xE00FF}, {0xE01F0, 0xE0FFF}};

// What shows nothing wherever it stands, whatever the font and the letters around it: the
// default-ignorable code points of the table above (zero-width space, word joiner, soft hyphen, byte
// order mark, the combining grapheme joiner, the language tag, ...) and the interlinear annotation
// marks, which no text drawing shows. Not in it: the Hangul fillers (U+115F, U+1160, U+3164, U+FFA0),
// which stand in a syllable for a missing letter or are drawn as a blank, and the characters whose
// effect depends on what stands beside them (Shows decides those).
constexpr TCodeRange kUnseenInside[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x17B4, 0x17B5},   {0x200B, 0x200B},   {0x2060, 0x2065},
    {0x206A, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF0, 0xFFFB},   {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE001F}, {0xE0080, 0xE00FF}, {0xE01F0, 0xE0FFF}};

// The kinds of space (Unicode's White_Space: the tab and the line breaks, the no-break, en, em,
// thin and ideographic spaces, ...), each one plain space inside a name. They part words as a space
// does and differ from it only in width, which a list's row shows no one as another name; and the
// tab and the line breaks cannot do in a name of one line what they do elsewhere, nor be typed in
// a name's field (the tab key leaves it), so a name holding one could never be typed again. A run
// of them stays a run: two spaces draw wider than one.
constexpr TCodeRange kSpaceKinds[] = {{0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0},
                                      {0x1680, 0x1680}, {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F},
                                      {0x205F, 0x205F}, {0x3000, 0x3000}};

// The characters that have emoji variation sequences, each with both U+FE0E (drawn as text) and
// U+FE0F (drawn as a picture): every emoji drawn as text unless asked (Emoji and not
// Emoji_Presentation, the keycap bases among them), and the emoji drawn as a picture by default
// that Unicode also gives a text form (a watch, a coffee, the zodiac signs, ...). Both selectors
// stay after all of them: which way the bare character is drawn rests with the font that has it,
// while with a selector it is drawn one way whatever the font. ICU carries no such list; this one
// is Unicode's emoji-variation-sequences.txt (of the Unicode version ICU has) merged into ranges,
// and NameRules' test checks it against that file and ICU's emoji properties.
constexpr TCodeRange kEmojiVariationBases[] = {
    {0x0023, 0x0023}, {0x002A, 0x002A}, {0x0030, 0x0039}, {0x00A9, 0x00A9}, {0x00AE, 0x00AE},
    {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122}, {0x2139, 0x2139}, {0x2194, 0x2199},
    {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x2328, 0x2328}, {0x23CF, 0x23CF}, {0x23E9, 0x23EA},
    {0x23ED, 0x23EF}, {0x23F1, 0x23F3}, {0x23F8, 0x23FA}, {0x24C2, 0x24C2}, {0x25AA, 0x25AB},
    {0x25B6, 0x25B6}, {0x25C0, 0x25C0}, {0x25FB, 0x25FE}, {0x2600, 0x2604}, {0x260E, 0x260E},
    {0x2611, 0x2611}, {0x2614, 0x2615}, {0x2618, 0x2618}, {0x261D, 0x261D}, {0x2620, 0x2620},
    {0x2622, 0x2623}, {0x2626, 0x2626}, {0x262A, 0x262A}, {0x262E, 0x262F}, {0x2638, 0x263A},
    {0x2640, 0x2640}, {0x2642, 0x2642}, {0x2648, 0x2653}, {0x265F, 0x2660}, {0x2663, 0x2663},
    {0x2665, 0x2666}, {0x2668, 0x2668}, {0x267B, 0x267B}, {0x267E, 0x267F}, {0x2692, 0x2697},
    {0x2699, 0x2699}, {0x269B, 0x269C}, {0x26A0, 0x26A1}, {0x26A7, 0x26A7}, {0x26AA, 0x26AB},
    {0x26B0, 0x26B1}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26C8, 0x26C8}, {0x26CF, 0x26CF},
    {0x26D1, 0x26D1}, {0x26D3, 0x26D4}, {0x26E9, 0x26EA}, {0x26F0, 0x26F5}, {0x26F7, 0x26FA},
    {0x26FD, 0x26FD}, {0x2702, 0x2702}, {0x2708, 0x2709}, {0x270C, 0x270D}, {0x270F, 0x270F},
    {0x2712, 0x2712}, {0x2714, 0x2714}, {0x2716, 0x2716}, {0x271D, 0x271D}, {0x2721, 0x2721},
    {0x2733, 0x2734}, {0x2744, 0x2744}, {0x2747, 0x2747}, {0x2753, 0x2753}, {0x2757, 0x2757},
    {0x2763, 0x2764}, {0x27A1, 0x27A1}, {0x2934, 0x2935}, {0x2B05, 0x2B07}, {0x2B1B, 0x2B1C},
    {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297},
    {0x3299, 0x3299}, {0x1F004, 0x1F004}, {0x1F170, 0x1F171}, {0x1F17E, 0x1F17F}, {0x1F202, 0x1F202},
    {0x1F21A, 0x1F21A}, {0x1F22F, 0x1F22F}, {0x1F237, 0x1F237}, {0x1F30D, 0x1F30F}, {0x1F315, 0x1F315},
    {0x1F31C, 0x1F31C}, {0x1F321, 0x1F321}, {0x1F324, 0x1F32C}, {0x1F336, 0x1F336}, {0x1F378, 0x1F378},
    {0x1F37D, 0x1F37D}, {0x1F393, 0x1F393}, {0x1F396, 0x1F397}, {0x1F399, 0x1F39B}, {0x1F39E, 0x1F39F},
    {0x1F3A7, 0x1F3A7}, {0x1F3AC, 0x1F3AE}, {0x1F3C2, 0x1F3C2}, {0x1F3C4, 0x1F3C4}, {0x1F3C6, 0x1F3C6},
    {0x1F3CA, 0x1F3CE}, {0x1F3D4, 0x1F3E0}, {0x1F3ED, 0x1F3ED}, {0x1F3F3, 0x1F3F3}, {0x1F3F5, 0x1F3F5},
    {0x1F3F7, 0x1F3F7}, {0x1F408, 0x1F408}, {0x1F415, 0x1F415}, {0x1F41F, 0x1F41F}, {0x1F426, 0x1F426},
    {0x1F43F, 0x1F43F}, {0x1F441, 0x1F442}, {0x1F446, 0x1F449}, {0x1F44D, 0x1F44E}, {0x1F453, 0x1F453},
    {0x1F46A, 0x1F46A}, {0x1F47D, 0x1F47D}, {0x1F4A3, 0x1F4A3}, {0x1F4B0, 0x1F4B0}, {0x1F4B3, 0x1F4B3},
    {0x1F4BB, 0x1F4BB}, {0x1F4BF, 0x1F4BF}, {0x1F4CB, 0x1F4CB}, {0x1F4DA, 0x1F4DA}, {0x1F4DF, 0x1F4DF},
    {0x1F4E4, 0x1F4E6}, {0x1F4EA, 0x1F4ED}, {0x1F4F7, 0x1F4F7}, {0x1F4F9, 0x1F4FB}, {0x1F4FD, 0x1F4FD},
    {0x1F508, 0x1F508}, {0x1F50D, 0x1F50D}, {0x1F512, 0x1F513}, {0x1F549, 0x1F54A}, {0x1F550, 0x1F567},
    {0x1F56F, 0x1F570}, {0x1F573, 0x1F579}, {0x1F587, 0x1F587}, {0x1F58A, 0x1F58D}, {0x1F590, 0x1F590},
    {0x1F5A5, 0x1F5A5}, {0x1F5A8, 0x1F5A8}, {0x1F5B1, 0x1F5B2}, {0x1F5BC, 0x1F5BC}, {0x1F5C2, 0x1F5C4},
    {0x1F5D1, 0x1F5D3}, {0x1F5DC, 0x1F5DE}, {0x1F5E1, 0x1F5E1}, {0x1F5E3, 0x1F5E3}, {0x1F5E8, 0x1F5E8},
    {0x1F5EF, 0x1F5EF}, {0x1F5F3, 0x1F5F3}, {0x1F5FA, 0x1F5FA}, {0x1F610, 0x1F610}, {0x1F687, 0x1F687},
    {0x1F68D, 0x1F68D}, {0x1F691, 0x1F691}, {0x1F694, 0x1F694}, {0x1F698, 0x1F698}, {0x1F6AD, 0x1F6AD},
    {0x1F6B2, 0x1F6B2}, {0x1F6B9, 0x1F6BA}, {0x1F6BC, 0x1F6BC}, {0x1F6CB, 0x1F6CB}, {0x1F6CD, 0x1F6CF},
    {0x1F6E0, 0x1F6E5}, {0x1F6E9, 0x1F6E9}, {0x1F6F0, 0x1F6F0}, {0x1F6F3, 0x1F6F3}};

// The characters that have standardized variation sequences with U+FE00..U+FE0D: the digit zero,
// mathematical operators, Myanmar, Phags-pa, CJK punctuation and ideographs (their compatibility
// forms), Manichaean and Egyptian hieroglyphs, by block.
constexpr TCodeRange kStandardVariationBases[] = {
    {0x0030, 0x0030},   {0x1000, 0x109F},   {0x2200, 0x22FF},   {0x2A00, 0x2AFF},   {0x3000, 0x303F},
    {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA840, 0xA87F},   {0xA9E0, 0xA9FF},   {0xAA60, 0xAA7F},
    {0xF900, 0xFAFF},   {0xFF00, 0xFF60},   {0x10AC0, 0x10AFF}, {0x13000, 0x1345F}, {0x20000, 0x323AF}};

// The ideographs the ideographic variation sequences (U+E0100..U+E01EF) are registered for.
constexpr TCodeRange kIdeographs[] = {
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x323AF}};

bool InRanges(const TCodeRange* first, const TCodeRange* last, char32_t c) {
  const TCodeRange* range =
      std::lower_bound(first, last, c, [](const TCodeRange& r, char32_t code) { return r.Last < code; });
  return range != last && range->First <= c;
}
template <size_t N>
bool InRanges(const TCodeRange (&ranges)[N], char32_t c) {
  return InRanges(std::begin(ranges), std::end(ranges), c);
}

bool UnseenInside(char32_t c) { return InRanges(kUnseenInside, c); }

// The control characters (Cc): a name read from a file may hold one, though none can be typed and
// none draws a letter.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The characters with each kind of space a plain space and without the control characters.
std::vector<char32_t> WithPlainSpaces(const std::vector<char32_t>& codes) {
  std::vector<char32_t> out;
  out.reserve(codes.size());
  for (const char32_t c : codes) {
    if (InRanges(kSpaceKinds, c))
      out.push_back(U' ');
    else if (!IsControl(c))
      out.push_back(c);
  }
  return out;
}

// Whether the text is printable ASCII only, as the usual name is: no character of it is one the
// rules change inside a name.
bool PrintableAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b < 0x7F;
  });
}

constexpr char32_t kZeroWidthNonJoiner = 0x200C, kZeroWidthJoiner = 0x200D, kMongolianVowelSeparator = 0x180E;
constexpr char32_t kLeftToRightMark = 0x200E, kWavingBlackFlag = 0x1F3F4, kCancelTag = 0xE007F;

bool IsJoiner(char32_t c) { return c == kZeroWidthNonJoiner || c == kZeroWidthJoiner; }
bool IsImplicitMark(char32_t c) { return c == kLeftToRightMark || c == 0x200F || c == 0x061C; }
// Embeddings, overrides and isolates that set left to right, the first-strong isolate and the two
// terminators; and those that set right to left.
bool IsLeftToRightControl(char32_t c) {
  return c == 0x202A || c == 0x202C || c == 0x202D || c == 0x2066 || c == 0x2068 || c == 0x2069;
}
bool IsRightToLeftControl(char32_t c) { return c == 0x202B || c == 0x202E || c == 0x2067; }
bool IsDirectionControl(char32_t c) {
  return IsImplicitMark(c) || IsLeftToRightControl(c) || IsRightToLeftControl(c);
}
bool IsMongolianLetter(char32_t c) { return c >= 0x1800 && c <= 0x18AF && !(c >= 0x180B && c <= 0x180F); }
bool IsTagLetter(char32_t c) { return c >= 0xE0020 && c <= 0xE007F; }

// The letters' traits the program handed in (SetNameLetters); plain ASCII letters are known to be
// left to right without them.
TNameLetterOf gLetters = nullptr;
TNameLetter LetterOf(char32_t c) {
  if (gLetters) return gLetters(c);
  TNameLetter letter;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letter.Direction = TLetterDirection::LeftToRight;
  return letter;
}
bool IsStrong(char32_t c) {
  const TLetterDirection d = LetterOf(c).Direction;
  return d == TLetterDirection::LeftToRight || d == TLetterDirection::RightToLeft;
}

// Between two letters, the zero-width joiner and non-joiner join or part them: they change the look
// between two letters of Arabic, the scripts of India and the like, and between two pictures of an
// emoji sequence (a family, a flag of a rainbow), all of which Unicode places from U+0600 on.
// Between Latin, Greek or Cyrillic letters, which no font joins, they show nothing.
bool ChangesTheLook(char32_t before, char32_t after) { return before >= 0x0600 || after >= 0x0600; }

// The one rule for the characters that show nothing by themselves: one is part of a name only where
// it changes what the name draws, so that two names drawn alike are one name, and one that does is
// kept, so that two names drawn otherwise stay two. Asked of each character of a name in turn.
class TShowRule {
public:
  explicit TShowRule(const std::vector<char32_t>& codes) : FCodes(codes) {
    // Left-to-right controls change nothing in a name with nothing right to left: every character
    // then stands left to right at an even level, in its order and unmirrored.
    for (size_t i = 0; i < codes.size() && !FRightToLeft; ++i) {
      const TLetterDirection d = LetterOf(codes[i]).Direction;
      FRightToLeft = d == TLetterDirection::RightToLeft || d == TLetterDirection::ArabicNumber ||
                     IsRightToLeftControl(codes[i]) ||
                     (IsImplicitMark(codes[i]) && codes[i] != kLeftToRightMark && !BetweenStrongLetters(i));
    }
  }

  bool Shows(size_t at) const {
    const char32_t c = FCodes[at];
    const char32_t previous = at > 0 ? FCodes[at - 1] : kNoCharacter;
    if (UnseenInside(c)) return false;
    if (IsJoiner(c)) {
      const char32_t before = ShownBefore(at), after = ShownAfter(at);
      if (before != kNoCharacter && after != kNoCharacter) return ChangesTheLook(before, after);
      // At an end only the joiner joins, and only a letter that takes a joined form towards it: an
      // Arabic letter that joins on that side is drawn in its initial, medial or final form instead
      // of its own, and a consonant with a virama before a joiner in its half form. A non-joiner
      // there parts nothing, and a joiner beside a letter that never joins that way joins nothing.
      if (c != kZeroWidthJoiner) return false;
      if (before != kNoCharacter) return LetterOf(before).JoinsAfter || LetterOf(before).Virama;
      return after != kNoCharacter && LetterOf(after).JoinsBefore;
    }
    // The Mongolian vowel separator and free variation selectors choose the forms of Mongolian
    // letters beside them; elsewhere they choose nothing.
    if (c == kMongolianVowelSeparator) return IsMongolianLetter(ShownBefore(at)) || IsMongolianLetter(ShownAfter(at));
    if ((c >= 0x180B && c <= 0x180D) || c == 0x180F) return IsMongolianLetter(previous);
    // A variation selector draws the character before it otherwise only where a variation sequence
    // of the two exists: text or picture for an emoji, a glyph variant for the bases registered.
    if (c == 0xFE0E || c == 0xFE0F) return InRanges(kEmojiVariationBases, previous);
    if (c >= 0xFE00 && c <= 0xFE0D) return InRanges(kStandardVariationBases, previous);
    if (c >= 0xE0100 && c <= 0xE01EF) return InRanges(kIdeographs, previous);
    // Tag letters are drawn only as a flag's subdivision: after the black flag, ended by the cancel tag.
    if (IsTagLetter(c)) return InFlagTags(at);
    // A direction mark is a strong letter that shows nothing: between two strong letters it sets
    // the direction of nothing. The left-to-right controls change nothing in left-to-right text;
    // the right-to-left ones reorder even Latin letters around them.
    if (IsImplicitMark(c)) return !BetweenStrongLetters(at) && (c != kLeftToRightMark || FRightToLeft);
    if (IsLeftToRightControl(c)) return FRightToLeft;
    return true;
  }

private:
  // What the character shows beside: the next character before or after it, passing over those
  // that show nothing by themselves.
  static bool PassedOver(char32_t c) {
    return UnseenInside(c) || IsJoiner(c) || IsDirectionControl(c) || c == kMongolianVowelSeparator;
  }
  char32_t ShownBefore(size_t at) const {
    while (at > 0 && PassedOver(FCodes[at - 1])) --at;
    return at > 0 ? FCodes[at - 1] : kNoCharacter;
  }
  char32_t ShownAfter(size_t at) const {
    ++at;
    while (at < FCodes.size() && PassedOver(FCodes[at])) ++at;
    return at < FCodes.size() ? FCodes[at] : kNoCharacter;
  }
  bool BetweenStrongLetters(size_t at) const {
    const char32_t before = ShownBefore(at), after = ShownAfter(at);
    return before != kNoCharacter && after != kNoCharacter && IsStrong(before) && IsStrong(after);
  }
  // Whether the tag letter at `at` is one of a run of them after the black flag, ended by the
  // cancel tag, with at least one tag before the cancel.
  bool InFlagTags(size_t at) const {
    size_t first = at;
    while (first > 0 && IsTagLetter(FCodes[first - 1]) && FCodes[first - 1] != kCancelTag) --first;
    size_t end = at;
    while (end < FCodes.size() && IsTagLetter(FCodes[end]) && FCodes[end] != kCancelTag) ++end;
    return first > 0 && FCodes[first - 1] == kWavingBlackFlag && end < FCodes.size() && FCodes[end] == kCancelTag &&
           end > first;
  }

  const std::vector<char32_t>& FCodes;
  bool FRightToLeft = false;
};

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

// The valid UTF-8 text without the characters that show nothing where they stand (TShowRule), so
// that "Ma" + U+200B + "sk" is "Mask".
std::string WithoutUnseenInside(const std::vector<char32_t>& codes) {
  const TShowRule rule(codes);
  std::string out;
  out.reserve(codes.size() * 2);
  for (size_t i = 0; i < codes.size(); ++i)
    if (rule.Shows(i)) AppendUtf8(out, codes[i]);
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

// The text as it shows, in the form names are held in: each kind of space a plain space and no
// control character, without what shows nothing inside it (after the spaces, so that a joiner is
// judged beside the space it stands by; before composing, so that marks a combining grapheme joiner
// kept apart compose), composed. A text with stray bytes is left as it is, as it is not composed.
std::string Shown(std::string_view text) {
  if (PrintableAscii(text) || !IsUtf8(text)) return std::string(text);
  return Composed(WithoutUnseenInside(WithPlainSpaces(CodePoints(text))));
}

}  // namespace

void SetNameComposition(TComposeName compose) { gCompose = compose; }

void SetNameLetters(TNameLetterOf letters) { gLetters = letters; }

bool IsNameSpace(char32_t c) { return InRanges(kNameSpaces, c); }

namespace {

// One pass of the rule: the ends trimmed, then what shows nothing taken from inside.
std::string HeldOnce(std::string_view given) {
  // Spaces made plain and control characters gone first, so that the ends trimmed are those that
  // stand there without them ("Mask" + U+001F + " " is "Mask").
  std::string plain;
  std::string_view whole = given;
  if (!PrintableAscii(given) && IsUtf8(given)) {
    for (const char32_t c : WithPlainSpaces(CodePoints(given))) AppendUtf8(plain, c);
    whole = plain;
  }
  std::string_view text = whole;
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
  // A joiner at an end went with the spaces; the one beside the name (past what shows nothing)
  // comes back for the rule to decide, as it stays where it draws the letter beside it joined.
  if (!text.empty() && IsUtf8(whole)) {
    size_t begin = size_t(text.data() - whole.data()), end = begin + text.size();
    for (size_t at = end; at < whole.size();) {
      const size_t length = LeadLength(static_cast<unsigned char>(whole[at]));
      const char32_t c = CodePoint(whole.substr(at, length));
      at += length;
      if (c == kZeroWidthJoiner) end = at;
      if (!UnseenInside(c)) break;
    }
    for (size_t at = begin; at > 0;) {
      const size_t length = TrailLength(whole.substr(0, at));
      at -= length;
      const char32_t c = CodePoint(whole.substr(at, length));
      if (c == kZeroWidthJoiner) begin = at;
      if (!UnseenInside(c)) break;
    }
    text = whole.substr(begin, end - begin);
  }
  return Shown(text);
}

}  // namespace

TSimpleString WithoutOuterSpaces(const TSimpleString& name) {
  // Taking out what shows nothing can bare a space at an end ("Mask " + a selector after the
  // space) or leave a joiner beside other letters than it was judged by: the rule runs again until
  // the name stands still, so a name held is held again unchanged when it is read back. Each pass
  // that changes it takes something out, so it stands still within as many passes as it has bytes.
  std::string held = HeldOnce(name.view());
  for (size_t pass = 0; pass <= name.view().size(); ++pass) {
    std::string again = HeldOnce(held);
    if (again == held) break;
    held = std::move(again);
  }
  return TSimpleString(held);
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
