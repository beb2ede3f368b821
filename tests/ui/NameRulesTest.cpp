// One rule for a name's outer spaces, whether a person typed it or a file held it: each code point
// Qt's QString::trimmed takes, and each that shows nothing, are taken from a name read and a name
// typed alike, and names are held composed, so a name read can be typed unchanged and never stands
// beside a copy of itself that only an unseen character or another spelling of an accent tells apart.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <QChar>
#include <QString>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/UniqueNames.h"
#include "ui/NameRules.h"

namespace {

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Unicode's own list of emoji variation sequences, from Debian's unicode-data (the Unicode version
// of the ICU the program is built with): the characters each sequence starts with.
constexpr const char* kEmojiVariationSequences = "/usr/share/unicode/emoji/emoji-variation-sequences.txt";
std::set<char32_t> EmojiVariationBases() {
  std::set<char32_t> bases;
  std::ifstream file(kEmojiVariationSequences);
  for (std::string line; std::getline(file, line);) {
    std::istringstream fields(line.substr(0, line.find('#')));
    std::string base, selector;
    if (fields >> base >> selector) bases.insert(char32_t(std::stoul(base, nullptr, 16)));
  }
  return bases;
}

TEST(NameRules, NamesReadAndTypedLoseTheSameSpaces) {
  // The table of spaces, as Qt has them: every code point that QString::trimmed removes.
  std::vector<char32_t> spaces;
  for (char32_t c = 1; c <= 0x10FFFF; ++c) {  // a name is a C string: no NUL
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    // Not QString::fromUcs4, which drops a byte order mark.
    const QString one = QStringView(QChar::fromUcs4(c)).toString();
    const QString around = one + "Mask" + one;
    const std::string typed = TrimmedName(around).str();
    const std::string read = WithoutOuterSpaces(TSimpleString(Utf8(around))).str();
    ASSERT_EQ(read, typed) << "U+" << std::hex << uint32_t(c);
    // Variation selectors and tag letters are no spaces, but beside "Mask" they change nothing drawn.
    const bool shaping = u_hasBinaryProperty(UChar32(c), UCHAR_VARIATION_SELECTOR) || (c >= 0xE0020 && c <= 0xE007F);
    ASSERT_EQ(IsNameSpace(c) || shaping, read == "Mask") << "U+" << std::hex << uint32_t(c);
    // Every space Qt trims goes (the rest held composed, as Qt composes it); beyond those exactly what Unicode's database (as ICU has it) calls
    // default-ignorable or a control character, and the marks that show nothing all the same.
    const bool qtTrims = Utf8(around.trimmed()) == "Mask";
    if (read != "Mask") {
      ASSERT_EQ(read, Utf8(around.trimmed().normalized(QString::NormalizationForm_C))) << "U+" << std::hex << uint32_t(c);
    }
    const bool blank = c == 0x2800 || (c >= 0xFFF9 && c <= 0xFFFB);
    const bool unseen = u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
                        u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE) || u_charType(UChar32(c)) == U_CONTROL_CHAR ||
                        blank;
    ASSERT_EQ(read == "Mask", qtTrims || unseen) << "U+" << std::hex << uint32_t(c);
    if (IsNameSpace(c)) spaces.push_back(c);
  }
  // Beyond ASCII: next line, no-break, Ogham, the en quad to the hair space, line and paragraph
  // separators, narrow no-break, medium mathematical and ideographic spaces; and the invisible ones
  // that made "Mask" rows no one could tell apart: zero-width space and joiners, word joiner, byte
  // order mark, Mongolian vowel separator, the combining grapheme joiner, the language tag, Khmer
  // inherent vowels, Hangul fillers, the blank Braille pattern, interlinear annotation marks.
  for (char32_t c : {0x85u, 0xA0u, 0x2007u, 0x3000u, 0x200Bu, 0x200Cu, 0x200Du, 0x2060u, 0xFEFFu, 0x180Eu, 0x034Fu,
                     0xE0001u, 0x17B4u, 0x17B5u, 0x115Fu, 0x1160u, 0x3164u, 0xFFA0u, 0x2800u, 0xFFF9u, 0xFFFBu})
    EXPECT_NE(std::find(spaces.begin(), spaces.end(), c), spaces.end()) << "U+" << std::hex << uint32_t(c);
  // Variation selectors and tag letters are no spaces: "Heart" with the red heart drawn as a
  // picture, and England's flag, keep them at the end.
  for (char32_t c : {0xFE0Fu, 0xFE0Eu, 0xE0100u, 0x180Bu, 0xE0020u, 0xE0067u, 0xE007Fu})
    EXPECT_EQ(std::find(spaces.begin(), spaces.end(), c), spaces.end()) << "U+" << std::hex << uint32_t(c);
  EXPECT_EQ(WithoutOuterSpaces(TSimpleString("Heart ❤️")).str(), "Heart ❤️");
  EXPECT_EQ(WithoutOuterSpaces(TSimpleString("Flag 🏴󠁧󠁢󠁥󠁮󠁧󠁿")).str(),
            "Flag 🏴󠁧󠁢󠁥󠁮󠁧󠁿");

  // Several at each end, and stray bytes, which are no spaces.
  EXPECT_EQ(WithoutOuterSpaces(TSimpleString("\u00A0 \u3000Snow line\u2028\t\u00A0")).str(), "Snow line");
  EXPECT_EQ(WithoutOuterSpaces(TSimpleString("\xC0\xA0Mask\xA0")).str(), "\xC0\xA0Mask\xA0");
  EXPECT_EQ(WithoutOuterSpaces(TSimpleString("\u00A0\u00A0")).str(), "");
  EXPECT_EQ(WithoutOuterSpaces(TSimpleString("\uFEFF \u200BSnow line\u2060\u00A0\u200D")).str(), "Snow line");
  EXPECT_EQ(WithoutOuterSpaces(TSimpleString("\u3164\u2800Mask\U000E0001\u034F\u17B4")).str(), "Mask");
}

// Inside a name, what shows nothing there is no part of it: "Ma" + U+200B + "sk" is "Mask", typed or
// read. What changes the look stays: a space or blank is a gap, the direction marks reorder
// right-to-left text, Hangul fillers stand in a syllable, variation selectors and tag letters draw
// the character before them otherwise, and a joiner stays between the letters it joins (Arabic, the
// scripts of India, an emoji sequence) while one between Latin letters joins nothing.
TEST(NameRules, WhatShowsNothingInsideANameIsNoPartOfIt) {
  // Every default-ignorable code point, as ICU has them, between two Latin letters: dropped unless it
  // changes the look there (a Hangul filler, drawn as a blank). No joining, no right-to-left text,
  // no variation of an "a" or a flag: joiners, direction marks, selectors and tags draw nothing.
  for (char32_t c = 1; c <= 0xE0FFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (!u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) continue;
    const bool filler = c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0;
    const bool rightToLeftOverride = c == 0x202B || c == 0x202E || c == 0x2067;
    const QString one = QStringView(QChar::fromUcs4(c)).toString();
    const std::string typed = TrimmedName("Ma" + one + "sk").str();
    const std::string read = WithoutOuterSpaces(TSimpleString(Utf8("Ma" + one + "sk"))).str();
    ASSERT_EQ(read, typed) << "U+" << std::hex << uint32_t(c);
    const bool kept = filler || rightToLeftOverride;
    ASSERT_EQ(read == "Mask", !kept) << "U+" << std::hex << uint32_t(c);
  }
  // A picture or text selector stays after exactly the emoji Unicode gives both a text and a picture
  // form, as its list has them; after any other character it changes nothing. Those drawn as text
  // unless asked are all in the list, as ICU has them, and nothing else than an emoji is.
  const std::set<char32_t> bases = EmojiVariationBases();
  ASSERT_FALSE(bases.empty()) << "no emoji variation sequences read from " << kEmojiVariationSequences;
  for (char32_t c = 0x20; c <= 0x1FFFF; ++c) {
    const bool emoji = u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI);
    const bool either = bases.count(c) > 0;
    if (!emoji) {
      ASSERT_FALSE(either) << "U+" << std::hex << uint32_t(c);
      continue;
    }
    if (!u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_PRESENTATION)) {
      ASSERT_TRUE(either) << "U+" << std::hex << uint32_t(c);
    }
    const QString one = QStringView(QChar::fromUcs4(c)).toString();
    for (const char* selector : {"\uFE0F", "\uFE0E"}) {
      const std::string read = WithoutOuterSpaces(TSimpleString(Utf8("Go " + one + selector))).str();
      ASSERT_EQ(read, Utf8("Go " + one + (either ? QString::fromUtf8(selector) : QString())))
          << "U+" << std::hex << uint32_t(c);
    }
  }
  const struct {
    const char* Case;
    const char* Name;
    const char* Held;
  } cases[] = {
      {"a zero-width space", "Ma\u200Bsk", "Mask"},
      {"a soft hyphen and a word joiner", "Ro\u00ADc\u2060k", "Rock"},
      {"a joiner between Latin letters", "Ma\u200Dsk", "Mask"},
      {"a non-joiner between Latin letters", "Ma\u200Csk", "Mask"},
      {"a joiner after a Latin accent", "Cafe\u0301\u200Dx", "Caf\u00E9x"},
      {"a grapheme joiner before a combining mark", "e\u034F\u0301", "\u00E9"},
      {"a family drawn as one picture", "\U0001F468\u200D\U0001F469\u200D\U0001F467", nullptr},
      {"a heart on fire", "\u2764\uFE0F\u200D\U0001F525", nullptr},
      {"a Persian word parted by a non-joiner", "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645", nullptr},
      {"a Devanagari half form", "\u0915\u094D\u200D\u0937", nullptr},
      {"an Arabic letter held joined before a full stop", "\u0647\u200D.\u0634", nullptr},
      {"a joiner before an Arabic letter after a Latin one", "A\u200D\u0628", nullptr},
      {"a joiner with a zero-width space beside it", "Ma\u200B\u200Dsk", "Mask"},
      {"a space inside", "Snow line", nullptr},
      {"a run of spaces inside", "Snow  line", nullptr},
      {"a no-break space inside", "Snow\u00A0line", "Snow line"},
      {"an en space inside", "Snow\u2002line", "Snow line"},
      {"an ideographic space inside", "Snow\u3000line", "Snow line"},
      {"a narrow no-break space inside", "Snow\u202Fline", "Snow line"},
      {"a line separator inside", "Snow\u2028line", "Snow line"},
      {"a tab inside", "Snow\tline", "Snow line"},
      {"a no-break space beside a space", "Snow \u00A0line", "Snow  line"},
      {"a unit separator inside", "Snow\x1Fline", "Snowline"},
      {"a delete inside", "Snow\x7Fline", "Snowline"},
      {"a control character from beyond ASCII inside", "Snow\u0090line", "Snowline"},
      {"a control character baring a space at the end", "Snow line \x1F", "Snow line"},
      {"a control character between a letter and its accent", "Cafe\x01\u0301", "Caf\u00E9"},
      {"a joiner after a no-break space between Latin letters", "Ma\u00A0\u200Dsk", "Ma sk"},
      {"a blank Braille pattern inside", "Snow\u2800line", nullptr},
      {"a right-to-left mark before a digit", "Mask\u200F1", nullptr},
      {"a left-to-right mark between Latin letters", "Ro\u200Eck", "Rock"},
      {"a right-to-left mark between Latin letters", "Ro\u200Fck", "Rock"},
      {"an Arabic letter mark between Arabic letters", "\u0628\u061C\u0628", "\u0628\u0628"},
      {"a left-to-right mark before a digit after Hebrew", "\u05D0\u200E1", nullptr},
      {"a left-to-right embedding of Latin letters", "Ro\u202Ack\u202C", "Rock"},
      {"a left-to-right isolate of Latin letters", "Ro\u2066ck\u2069", "Rock"},
      {"a left-to-right embedding beside Hebrew", "\u05D0\u202Ab\u202Cc", nullptr},
      {"a right-to-left override of Latin letters", "Ro\u202Ec\u202Ck", nullptr},
      {"a picture selector after a Latin letter", "Ro\uFE0Fck", "Rock"},
      {"a text selector after a Latin letter", "Ro\uFE0Eck", "Rock"},
      {"a picture selector after a heart", "Heart \u2764\uFE0F", nullptr},
      {"a picture selector after a face drawn as a picture anyway", "Smile \U0001F600\uFE0F", "Smile \U0001F600"},
      {"a text selector after a face drawn as a picture anyway", "Smile \U0001F600\uFE0E", "Smile \U0001F600"},
      {"a text selector after a watch drawn as a picture by default", "Time \u231A\uFE0E", nullptr},
      {"a picture selector after a watch drawn as a picture by default", "Time \u231A\uFE0F", nullptr},
      {"a text selector after a copyright sign", "Mine \u00A9\uFE0E", nullptr},
      {"a glyph variant selector after a Latin letter", "Ro\uFE00ck", "Rock"},
      {"a glyph variant of a mathematical sign", "Less \u2268\uFE00", nullptr},
      {"an ideographic variation selector after a Latin letter", "Ro\U000E0100ck", "Rock"},
      {"an ideographic variation of an ideograph", "\u845B\U000E0100", nullptr},
      {"a Mongolian selector after a Latin letter", "Ro\u180Bck", "Rock"},
      {"a Mongolian selector after a Mongolian letter", "\u1820\u180B\u1821", nullptr},
      {"the Mongolian vowel separator between Latin letters", "Ro\u180Eck", "Rock"},
      {"the Mongolian vowel separator before a final a", "\u1828\u180E\u1820", nullptr},
      {"tag letters after a Latin letter", "Rock\U000E0067\U000E0062\U000E007F", "Rock"},
      {"tag letters of a flag", "Flag \U0001F3F4\U000E0067\U000E0062\U000E0077\U000E006C\U000E0073\U000E007F", nullptr},
      {"tag letters after a flag with no cancel tag", "Flag \U0001F3F4\U000E0067\U000E0062", "Flag \U0001F3F4"},
      {"interlinear annotation marks inside", "Ro\uFFF9c\uFFFAk\uFFFB", "Rock"},
      {"a joiner ending a name after an Arabic letter joining onward", "\u0628\u200D", nullptr},
      {"a joiner ending a name after an Arabic letter joining backward only", "\u0627\u200D", "\u0627"},
      {"a joiner starting a name before an Arabic letter joining backward", "\u200D\u0627", nullptr},
      {"a non-joiner ending a name after an Arabic letter", "\u0628\u200C", "\u0628"},
      {"a joiner ending a name after a virama", "\u0915\u094D\u200D", nullptr},
      {"a joiner ending a name after an Arabic letter and a space", "\u0628 \u200D", "\u0628"},
      {"a joiner ending a name after a zero-width space", "\u0628\u200B\u200D", "\u0628\u200D"},
      {"a joiner ending a name after a Latin letter", "Mask\u200D", "Mask"},
      {"a space bared by a selector that changes nothing", "Mask \uFE0F", "Mask"},
      {"spaces and selectors that change nothing", "\uFE0F \uFE0F", ""},
      {"a joiner beside a selector that changes nothing", "a\uFE0F\u200Db", "ab"},
      {"a joiner beside a tag letter outside a flag", "a\U000E0041\u200Db", "ab"},
      {"stray bytes", "Ma\u200Bsk\xFF", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    const std::string held = c.Held ? c.Held : c.Name;
    EXPECT_EQ(WithoutOuterSpaces(TSimpleString(c.Name)).str(), held);
    if (!std::string(c.Name).ends_with("\xFF")) {
      EXPECT_EQ(TrimmedName(QString::fromUtf8(c.Name)).str(), held);
    }
  }

  // Names read from one file that differ only so are one name; being rid of it alone renames
  // nothing a person could see, so it is not counted.
  TSimpleString a("Mask"), b("Ma\u200Bsk"), c("Ro\u200Bck"), d("e\u034F\u0301"), e("Ro\u200Eck"),
      f("\u0628\u200D"), g("\u0628");
  EXPECT_EQ(MakeNamesUnique({&a, &b, &c, &d, &e, &f, &g}, TSimpleString("Layer")), 2);
  EXPECT_EQ(a.str(), "Mask");
  EXPECT_EQ(b.str(), "Mask_1");
  EXPECT_EQ(c.str(), "Rock");
  EXPECT_EQ(d.str(), "\u00E9");
  EXPECT_EQ(e.str(), "Rock_1");
  EXPECT_EQ(f.str(), "\u0628\u200D") << "drawn joined, another name than the letter alone";
  EXPECT_EQ(g.str(), "\u0628");
  TSimpleString joiningTaken("Ma\u2060sk"), joiningFree("Ro\u200Bck");
  int32_t inFile = 0, taken = 0;
  MakeJoiningNamesUnique({TSimpleString("Mask")}, {&joiningTaken, &joiningFree}, TSimpleString("Layer"), inFile,
                         taken);
  EXPECT_EQ(joiningTaken.str(), "Mask_1");
  EXPECT_EQ(joiningFree.str(), "Rock");
  EXPECT_EQ(inFile, 0);
  EXPECT_EQ(taken, 1);
}

// A name held is held again unchanged: what the rule takes out never bares a space at an end or
// leaves a joiner judged by letters that have gone. Every name of up to four characters drawn from
// those the rule decides by their neighbours, beside letters of each kind.
TEST(NameRules, ANameHeldIsHeldAgainUnchanged) {
  const std::vector<char32_t> alphabet = {
      U'a', U' ', 0x00A0, 0x2002, 0x3000, U'\t', 0x001F, 0x007F, 0x0628, 0x0627, 0x0915, 0x094D, 0x1820, 0x2764, 0x1F3F4, 0x200B, 0x200C, 0x200D,
      0x200E, 0x200F, 0x202A, 0x180B, 0x180E, 0xFE0E, 0xFE0F, 0xE0041, 0xE007F, 0xFFF9};
  const size_t n = alphabet.size();
  for (size_t length = 1; length <= 4; ++length) {
    size_t count = 1;
    for (size_t i = 0; i < length; ++i) count *= n;
    for (size_t k = 0; k < count; ++k) {
      QString name;
      for (size_t i = 0, rest = k; i < length; ++i, rest /= n) name += QString::fromUcs4(&alphabet[rest % n], 1);
      const TSimpleString held = WithoutOuterSpaces(TSimpleString(Utf8(name)));
      ASSERT_EQ(WithoutOuterSpaces(held).str(), held.str()) << Utf8(name);
      ASSERT_EQ(TrimmedName(name).str(), held.str()) << Utf8(name);
    }
  }
}

// Inside a name every kind of space is a plain one and a control character goes, typed or read: a
// no-break or ideographic space, or a tab read from a file, no longer keeps apart two names drawn
// alike, and a name read can be typed again. Each as Unicode's database (as ICU has it) holds them.
TEST(NameRules, EveryKindOfSpaceInsideANameIsAPlainSpaceAndControlsGo) {
  for (char32_t c = 1; c <= 0x10FFFF; ++c) {
    const bool space = u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
    const bool control = u_charType(UChar32(c)) == U_CONTROL_CHAR;
    if (!space && !control) continue;
    const QString name = "Snow" + QStringView(QChar::fromUcs4(c)).toString() + "line";
    const std::string held = space ? "Snow line" : "Snowline";
    ASSERT_EQ(WithoutOuterSpaces(TSimpleString(Utf8(name))).str(), held) << "U+" << std::hex << uint32_t(c);
    ASSERT_EQ(TrimmedName(name).str(), held) << "U+" << std::hex << uint32_t(c);
  }
  // Read from one file, names that differ only so are one name; a kind of space made plain or a
  // control character gone renames nothing a person could see, so it is not counted.
  TSimpleString a("Ma sk"), b("Ma\u00A0sk"), c("Ma\u3000sk"), d("Ro\tck"), e("Snow\x7F line"), f("Ro ck");
  EXPECT_EQ(MakeNamesUnique({&a, &b, &c, &d, &e, &f}, TSimpleString("Layer")), 3);
  EXPECT_EQ(a.str(), "Ma sk");
  EXPECT_EQ(b.str(), "Ma sk_1");
  EXPECT_EQ(c.str(), "Ma sk_2");
  EXPECT_EQ(d.str(), "Ro ck");
  EXPECT_EQ(e.str(), "Snow line");
  EXPECT_EQ(f.str(), "Ro ck_1");
}

// "Mask" and "Mask" with a no-break space read from one file: the second is the first's repeat and
// takes the counter, so neither stands with a name that can no longer be typed.
TEST(NameRules, ANameReadWithAUnicodeSpaceIsTheSameName) {
  TSimpleString a("Mask"), b("Mask\u00A0"), c("\u2003Rock"), d("Mask\u200B"), e("\uFEFFMask"), f("Mask\u2060");
  EXPECT_EQ(MakeNamesUnique({&a, &b, &c, &d, &e, &f}, TSimpleString("Layer")), 5);
  EXPECT_EQ(a.str(), "Mask");
  EXPECT_EQ(b.str(), "Mask_1");
  EXPECT_EQ(c.str(), "Rock");
  EXPECT_EQ(d.str(), "Mask_2");
  EXPECT_EQ(e.str(), "Mask_3");
  EXPECT_EQ(f.str(), "Mask_4");
}

// "Café" written with U+00E9 and with "e" and a combining acute look the same: held composed, they
// are one name, typed or read, whether in one file or joining a list. Composing alone renames
// nothing a person could see, so it is not counted; a name with stray bytes is kept byte for byte.
TEST(NameRules, ComposedAndDecomposedNamesAreOneName) {
  EXPECT_EQ(TrimmedName(QString::fromUtf8("Cafe\u0301 ")).str(), "Caf\u00E9");
  EXPECT_EQ(WithoutOuterSpaces(TSimpleString("\u1100\u1161")).str(), "\uAC00");  // Hangul jamo to a syllable
  EXPECT_EQ(WithoutOuterSpaces(TSimpleString("Cafe\u0301\xFF")).str(), "Cafe\u0301\xFF");

  TSimpleString a("Caf\u00E9"), b("Cafe\u0301"), c("Rocke\u0301"), d("\u00C5ngstr\u00F6m"), e("A\u030Angstro\u0308m");
  EXPECT_EQ(MakeNamesUnique({&a, &b, &c, &d, &e}, TSimpleString("Layer")), 2);
  EXPECT_EQ(a.str(), "Caf\u00E9");
  EXPECT_EQ(b.str(), "Caf\u00E9_1");
  EXPECT_EQ(c.str(), "Rock\u00E9");
  EXPECT_EQ(e.str(), "\u00C5ngstr\u00F6m_1");

  TSimpleString joiningTaken("Cafe\u0301"), joiningComposed("Rocke\u0301");
  int32_t inFile = 0, taken = 0;
  MakeJoiningNamesUnique({TSimpleString("Caf\u00E9")}, {&joiningTaken, &joiningComposed}, TSimpleString("Layer"),
                         inFile, taken);
  EXPECT_EQ(joiningTaken.str(), "Caf\u00E9_1");
  EXPECT_EQ(joiningComposed.str(), "Rock\u00E9");
  EXPECT_EQ(inFile, 0);
  EXPECT_EQ(taken, 1);
}

}  // namespace
