#pragma once
// Names read from a file, made fit for a list whose items are found by name: each is taken
// without its leading and trailing spaces (as a typed name is), an empty one gets the list's
// default name, and a repeat gets "_" and the first counter that no item holds.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/SimpleString.h"

// Whether a code point is one that a name loses at its ends: a space (the ASCII controls tab to
// carriage return, the space, next line U+0085 and Unicode's separators: the set Qt's
// QString::trimmed takes) or an invisible format character (zero-width space and joiners, word
// joiner, byte order mark, direction marks and the like), so that two names that look the same
// are the same name, whether typed or read from a file.
bool IsNameSpace(char32_t c);

// The UTF-8 name without its leading and trailing spaces and invisible characters (IsNameSpace),
// as a typed name is taken.
TSimpleString WithoutOuterSpaces(const TSimpleString& name);

// Names read from a file into a list whose names are `held` (kept up to date): each is taken
// without outer spaces, and the first item of a name keeps it unless `held` had it before; each
// repeat, and each nameless item whose default name (emptyName) is taken, gets "_" and the first
// counter that no name holds, before, kept by the file or given so far. So a file's own unique
// name never moves to another item. Linear in the names. Answers how many names changed.
int32_t MakeNamesFitAsAdded(std::unordered_set<std::string>& held, const std::vector<TSimpleString*>& names,
                            const TSimpleString& emptyName);

// The same rule for the names of one list, in its order, with nothing held before.
int32_t MakeNamesUnique(const std::vector<TSimpleString*>& names, const TSimpleString& emptyName);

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
