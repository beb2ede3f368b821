#include "objects/UserDataTemplate.h"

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

bool TUserDataTemplateList::SaveToFile(const char* path) const {
  TUserDataTemplatesFileHeader header(const_cast<TUserDataTemplateList*>(this));
  return SaveCompressedFile(path, header, [this](TOStreamBase& s) { Write(s); });
}

bool TUserDataTemplateList::LoadFromFile(const char* path) {
  TUserDataTemplateList fresh;
  TUserDataTemplatesFileHeader header(&fresh);
  if (!LoadCompressedFile(path, header, [&fresh](TIStreamBase& s) { fresh.Read(s); })) return false;
  for (int32_t i = 0; i < fresh.Count(); ++i) AddUnique(fresh[i]);
  fresh.TSimpleList::Clear();
  return true;
}
