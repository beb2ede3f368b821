#include "objects/UserDataTemplate.h"

#include <algorithm>
#include <utility>

TUserDataTemplate& TUserDataTemplate::operator=(const TUserDataTemplate& other) {
  if (&other == this) return *this;
  Assign(other);
  Name = other.Name;
  Description = other.Description;
  return *this;
}

void TUserDataTemplate::Write(TOStreamBase& s) const {
  TUserDataList::Write(s);
  s << int32_t(0) << Name << Description;
}

void TUserDataTemplate::Read(TIStreamBase& s) {
  TUserDataList::Read(s);
  ReadVersion(s, 0);
  s >> Name >> Description;
}

TUserDataTemplate* TUserDataTemplateList::AddSorted(TUserDataTemplate* item) {
  TSimpleString base = item->Name;
  for (uint32_t counter = 1; Find(item->Name); ++counter)
    item->Name = base + TSimpleString("_") + TSimpleString(counter);
  int32_t at = Count();
  for (int32_t i = 0; i < Count(); ++i)
    if (item->Name < (*this)[i]->Name) {
      at = i;
      break;
    }
  Insert(at, item);
  return item;
}

TUserDataTemplate* TUserDataTemplateList::Extract(TUserDataTemplate* item) {
  int32_t index = IndexOf(item);
  if (index < 0) return nullptr;
  RemoveAt(index);
  return item;
}

std::vector<TTemplateRename> TUserDataTemplateList::Rename(const std::vector<TTemplateRename>& renames) {
  std::vector<TTemplateRename> holding;
  std::vector<std::pair<TUserDataTemplate*, TSimpleString>> moving;
  for (const TTemplateRename& r : renames) {
    TUserDataTemplate* t = FindByKey(r.Key);
    if (!t || !(t->Name == r.From || t->Name == r.To)) continue;
    holding.push_back(r);
    if (!(t->Name == r.To)) moving.emplace_back(t, r.To);
  }
  // A new name held by a template that keeps its own stays with it: that rename is left out, and
  // its template then keeps its name too, which may hold up another.
  const auto moves = [&moving](const TUserDataTemplate* t) {
    return std::any_of(moving.begin(), moving.end(), [t](const auto& m) { return m.first == t; });
  };
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (auto m = moving.begin(); m != moving.end(); ++m) {
      const TUserDataTemplate* holder = Find(m->second);
      if (!holder || moves(holder)) continue;
      const uint64_t key = m->first->Key;
      std::erase_if(holding, [key](const TTemplateRename& r) { return r.Key == key; });
      moving.erase(m);
      dropped = true;
      break;
    }
  }
  for (auto& [t, name] : moving) Extract(t);
  for (auto& [t, name] : moving) {
    t->Name = name;
    AddSorted(t);
  }
  if (!moving.empty()) Changed = true;
  return holding;
}

bool TUserDataTemplateList::SaveToFile(const char* path) const {
  TUserDataTemplatesFileHeader header(const_cast<TUserDataTemplateList*>(this));
  return SaveCompressedFile(path, header, [this](TOStreamBase& s) { Write(s); });
}

bool TUserDataTemplateList::LoadFromFile(const char* path, int32_t* renamed, std::vector<TNameChange>* changes) {
  TUserDataTemplateList fresh;
  TUserDataTemplatesFileHeader header(&fresh);
  if (!LoadCompressedFile(path, header, [&fresh](TIStreamBase& s) { fresh.Read(s); })) return false;
  int32_t changed = fresh.RenamedOnRead();
  // Only the file's own renames: one made as a template joins shares a name held already.
  if (changes) *changes = fresh.NameChangesOnRead();
  for (int32_t i = 0; i < fresh.Count(); ++i) {
    const TSimpleString read = fresh[i]->Name;
    if (!(AddUnique(fresh[i])->Name == read)) ++changed;
  }
  fresh.TSimpleList::Clear();
  if (renamed) *renamed = changed;
  return true;
}
