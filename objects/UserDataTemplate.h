#pragma once
// User-data templates: named, described user-data lists that prepare the keys and default values
// new inserts of a kind carry. The program keeps one list of them in its templates data file.
#include <vector>

#include "foundation/FileContainer.h"
#include "foundation/ItemKey.h"
#include "foundation/NamedItemList.h"
#include "foundation/SimpleString.h"
#include "objects/UserData.h"

class TUserDataTemplate : public TUserDataList {
public:
  TUserDataTemplate() = default;
  // Clones of the items, the name and the description; the copy is the same template (its key).
  TUserDataTemplate(const TUserDataTemplate& other)
      : TUserDataList(other), Name(other.Name), Description(other.Description), Key(other.Key) {}
  // Takes the other's items, name and description but stays a template of its own (keeps its key).
  TUserDataTemplate& operator=(const TUserDataTemplate& other);

  // The user-data list record, int32 0, name, description.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

  TSimpleString Name;
  TSimpleString Description;
  uint64_t Key = NewItemKey();
};

// A template that took another name; objects keep their template's name, so they follow it.
struct TTemplateRename {
  TSimpleString From;
  TSimpleString To;
  uint64_t Key = 0;  // the template renamed
};

class TUserDataTemplateList : public TNamedItemList<TUserDataTemplate> {
public:
  TUserDataTemplateList() = default;

  // Both take ownership and first make the name unique ("_1", "_2", ... on the name it came with).
  TUserDataTemplate* AddUnique(TUserDataTemplate* item) { return Add(item); }
  // Inserts before the first template whose name sorts after it byte by byte, else appends.
  TUserDataTemplate* AddSorted(TUserDataTemplate* item);
  TUserDataTemplate* FindByName(const TSimpleString& name) const { return Find(name); }
  // Takes the template out of the list without deleting it; the caller owns it again.
  TUserDataTemplate* Extract(TUserDataTemplate* item);
  // Gives each template named by a rename's key its new name, all at once (two may trade names),
  // each moving to its sorted place. A rename whose template is gone, or holds neither name, or
  // whose new name another template took since, is left out. Returns the renames that hold now,
  // one already made included, for what keeps template names to follow.
  std::vector<TTemplateRename> Rename(const std::vector<TTemplateRename>& renames);

  // Written through a temporary file: a failed save leaves an existing file untouched.
  bool SaveToFile(const char* path) const;
  // Reads into a fresh list and takes it only when the whole file read cleanly, so a missing
  // file, another kind of file, a CRC mismatch or a broken record leaves the list as it was.
  // Objects find their template by name: a name read with spaces around it, none, or one another
  // template holds is made fit and unique, and `renamed` told how many were; `changes` (when given)
  // takes how the file's names changed (NameChangesOnRead).
  bool LoadFromFile(const char* path, int32_t* renamed = nullptr, std::vector<TNameChange>* changes = nullptr);

  bool Changed = false;

protected:
  TSimpleString NamelessName() const override { return TSimpleString("Template"); }
};

// The templates file's header, "KVDataTemplates".
class TUserDataTemplatesFileHeader : public TDataFileHeader {
public:
  explicit TUserDataTemplatesFileHeader(TUserDataTemplateList* list)
      : TDataFileHeader("KVDataTemplates"), List(list) {}
  TUserDataTemplateList* List;
};

// The templates file's name inside the repository folder.
inline constexpr const char* UserDataTemplatesFileName = "userDataTemplates.kdt";
