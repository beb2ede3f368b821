// One rule for a name's outer spaces, whether a person typed it or a file held it: each code point
// Qt's QString::trimmed takes, and the invisible format characters, are taken from a name read and a
// name typed alike, so a name read can be typed unchanged and never stands beside a copy of itself
// that only an unseen character tells apart.
#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/UniqueNames.h"
#include "ui/NameRules.h"

namespace {

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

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
    ASSERT_EQ(IsNameSpace(c), read == "Mask") << "U+" << std::hex << uint32_t(c);
    // Every space Qt trims goes; beyond those only invisible format characters (Unicode's Cf) do.
    const bool qtTrims = Utf8(around.trimmed()) == "Mask";
    if (read != "Mask") {
      ASSERT_EQ(read, Utf8(around.trimmed())) << "U+" << std::hex << uint32_t(c);
    } else if (!qtTrims) {
      ASSERT_EQ(QChar::category(c), QChar::Other_Format) << "U+" << std::hex << uint32_t(c);
    }
    if (read == "Mask") spaces.push_back(c);
  }
  // Beyond ASCII: next line, no-break, Ogham, the en quad to the hair space, line and paragraph
  // separators, narrow no-break, medium mathematical and ideographic spaces; and the invisible ones
  // that made "Mask" rows no one could tell apart: zero-width space and joiners, word joiner, byte
  // order mark, Mongolian vowel separator.
  for (char32_t c : {0x85u, 0xA0u, 0x2007u, 0x3000u, 0x200Bu, 0x200Cu, 0x200Du, 0x2060u, 0xFEFFu, 0x180Eu})
    EXPECT_NE(std::find(spaces.begin(), spaces.end(), c), spaces.end()) << "U+" << std::hex << uint32_t(c);
  // Variation selectors and tags change the look of what comes before them (an emoji, a flag): kept.
  for (char32_t c : {0xFE0Fu, 0xE007Fu}) EXPECT_EQ(std::find(spaces.begin(), spaces.end(), c), spaces.end());

  // Several at each end, and stray bytes, which are no spaces.
  EXPECT_EQ(WithoutOuterSpaces(TSimpleString("\u00A0 \u3000Snow line\u2028\t\u00A0")).str(), "Snow line");
  EXPECT_EQ(WithoutOuterSpaces(TSimpleString("\xC0\xA0Mask\xA0")).str(), "\xC0\xA0Mask\xA0");
  EXPECT_EQ(WithoutOuterSpaces(TSimpleString("\u00A0\u00A0")).str(), "");
  EXPECT_EQ(WithoutOuterSpaces(TSimpleString("\uFEFF \u200BSnow line\u2060\u00A0\u200D")).str(), "Snow line");
  EXPECT_EQ(WithoutOuterSpaces(TSimpleString("Ma\u200Bsk")).str(), "Ma\u200Bsk");  // only the ends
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

}  // namespace
