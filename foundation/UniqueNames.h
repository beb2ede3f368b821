#pragma once
// Names read from a file, made fit for a list whose items are found by name: each is taken
// without its leading and trailing spaces (as a typed name is), an empty one gets the list's
// default name, and a repeat gets "_" and the first counter that no item holds.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/SimpleString.h"

// Whether a code point is one that a name loses at its ends: a space (White_Space, the set Qt's
// QString::trimmed takes), a control character, or a character that shows nothing (Unicode's
// Default_Ignorable_Code_Point: zero-width space and joiners, direction marks, the language tag,
// Hangul fillers, ...; and the blank Braille pattern and the interlinear annotation marks), so that
// two names that look the same are the same name, whether typed or read from a file. A joiner that
// draws the letter beside it joined stays all the same (see WithoutOuterSpaces). Variation
// selectors and tag letters are no spaces: they are kept or not as inside a name.
bool IsNameSpace(char32_t c);

// Names are held in Unicode's composed form (NFC): "Café" typed with U+00E9 and "Cafe" with a
// combining acute read from a file are one name, so they are compared, and made unique, as one.
// Foundation has no normalisation tables; the program hands in the composition it has (Qt's) at
// start, with SetNameComposition. It is given valid UTF-8 only and answers it composed.
using TComposeName = std::string (*)(std::string_view utf8);
void SetNameComposition(TComposeName compose);

// What the names' rules ask of the character beside one that may show nothing: its direction
// (a strong left-to-right or right-to-left letter, an Arabic digit, or none of these), whether it
// joins the character before or after it (an Arabic letter that takes another form when joined), and
// whether it is a virama (whose consonant a following joiner draws in its half form). Like the
// composition, handed in by the program (SetNameLetters); without it only plain ASCII letters are
// known, as left to right.
enum class TLetterDirection : uint8_t { Neutral, LeftToRight, RightToLeft, ArabicNumber };
struct TNameLetter {
  TLetterDirection Direction = TLetterDirection::Neutral;
  bool JoinsBefore = false;
  bool JoinsAfter = false;
  bool Virama = false;
};
using TNameLetterOf = TNameLetter (*)(char32_t c);
void SetNameLetters(TNameLetterOf letters);

// The UTF-8 name as names are held, typed or read: without its leading and trailing spaces and
// invisible characters (IsNameSpace); inside it, each kind of space (a no-break, en, ideographic
// space, a tab) a plain space, no control character, and none of the characters that change
// nothing it draws where they stand (a zero-width space anywhere; a joiner that joins nothing, a
// direction mark that orders nothing, a variation selector after a character without that
// variation, a tag letter outside a flag); composed. What does change the drawing stays: an emoji
// family's joiners, an Arabic letter's joined form, a heart drawn as a picture, a right-to-left
// override, a run of spaces. Names that differ only by what shows nothing, by the kind of a space
// or by how an accent is spelt, are then one name, compared byte for byte. A name with stray bytes
// loses only its outer spaces.
TSimpleString WithoutOuterSpaces(const TSimpleString& name);

// A name that changed in a list whose entries windows remember by name: To is the new name, or
// empty when the entry was deleted. Where names are unique only within a named category, the
// change says the category of the entry (Category), or is the change of a category itself
// (OfCategory): a renamed category moves the category remembered beside an entry's name, and a
// deleted one forgets that entry as well.
struct TNameChange {
  TSimpleString From;
  TSimpleString To;
  TSimpleString Category;
  bool OfCategory = false;
};

// Names read from a file into a list whose names are `held` (kept up to date): each is taken
// without outer spaces, and the first item of a name keeps it unless `held` had it before; each
// repeat, and each nameless item whose default name (emptyName) is taken, gets "_" and the first
// counter that no name holds, before, kept by the file or given so far. So a file's own unique
// name never moves to another item. Linear in the names. Answers how many names changed (a name
// only composed reads as it did and is not counted). Each name changed, composed ones too, is added
// to `changes` when given (From as the file held it), unless another item keeps that very name or
// the list held it before: a window that remembers an entry by the name the file gave it then
// follows the entry, not the name it now shares.
int32_t MakeNamesFitAsAdded(std::unordered_set<std::string>& held, const std::vector<TSimpleString*>& names,
                            const TSimpleString& emptyName, std::vector<TNameChange>* changes = nullptr);

// The same rule for the names of one list, in its order, with nothing held before.
int32_t MakeNamesUnique(const std::vector<TSimpleString*>& names, const TSimpleString& emptyName,
                        std::vector<TNameChange>* changes = nullptr);

// Names read from a file joining a list whose own names (`kept`, already fit) stay as they are:
// each read name made fit as above, one that a kept name holds renamed too, every new name free
// among both. Each name changed counts once: in `inFile` when the file was at fault (a name it
// held twice, none, or one with spaces around it), else in `taken`.
void MakeJoiningNamesUnique(const std::vector<TSimpleString>& kept, const std::vector<TSimpleString*>& joining,
                            const TSimpleString& emptyName, int32_t& inFile, int32_t& taken);

// What a person is told after names read from a file were changed so: "Some <items> shared a
// name, had none or had spaces around it. <renamed> <one or many> renamed so that each has a
// name of its own" (no full stop: the caller may go on).
std::string RenamedNamesMessage(const std::string& items, const std::string& one, const std::string& many,
                                int32_t renamed);
