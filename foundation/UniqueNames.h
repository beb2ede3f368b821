#pragma once
// Names read from a file, made fit for a list whose items are found by name: each is taken
// without its leading and trailing spaces (as a typed name is), an empty one gets the list's
// default name, and one that an earlier item holds gets "_" and the first counter no item holds.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/SimpleString.h"

// The name without its leading and trailing spaces, as a typed name is taken.
TSimpleString WithoutOuterSpaces(const TSimpleString& name);

// Names read from a file one after another into a list whose names are `held` (kept up to date):
// each made fit (without outer spaces; an empty one becomes emptyName), then, while taken, given
// "_" and the first counter no name holds, exactly as adding the items one by one would name them,
// in time proportional to their number. Answers how many names changed.
int32_t MakeNamesFitAsAdded(std::unordered_set<std::string>& held, const std::vector<TSimpleString*>& names,
                            const TSimpleString& emptyName);

// The names are the list's, in its order; the first item of a name keeps it. Answers how many
// names changed.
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
