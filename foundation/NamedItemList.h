#pragma once
// Owning list of named items whose names stay unique inside the list; itself a stream record.
// The item type has a public TSimpleString Name, a default and a copy constructor, and
// Write(TOStreamBase&) / Read(TIStreamBase&) for its own record.
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"
#include "foundation/Streams.h"
#include "foundation/UniqueNames.h"

template <class T>
class TNamedItemList : public TSimpleList {
public:
  TNamedItemList() = default;
  TNamedItemList(const TNamedItemList& other) : TSimpleList() { Assign(other); }
  ~TNamedItemList() override { DeleteAll(); }

  T* operator[](int32_t index) const { return static_cast<T*>(FItems[index]); }
  T* Items(int32_t index) const { return (index >= 0 && index < FCount) ? (*this)[index] : nullptr; }

  // Takes ownership; a taken name gets "_" and a counter on the name the item came with.
  T* Add(T* item) {
    MakeUniqueName(item);
    TSimpleList::Add(item);
    return item;
  }

  // Takes ownership; the name is made unique as by Add, then the item goes before the first item
  // whose name sorts after it byte by byte (appended when none does).
  T* InsertSorted(T* item) {
    MakeUniqueName(item);
    int32_t at = 0;
    while (at < FCount && !(item->Name < (*this)[at]->Name)) ++at;
    TSimpleList::Insert(at, item);
    return item;
  }

  T* First() const { return FCount > 0 ? (*this)[0] : nullptr; }
  // By identity: the position (-1 when absent); taken out without deleting (nothing when absent);
  // taken out and deleted.
  int32_t IndexOf(const T* item) const { return TSimpleList::IndexOf(item); }
  void Remove(const T* item) { TSimpleList::Remove(item); }
  void Delete(T* item) {
    if (TSimpleList::IndexOf(item) < 0) return;
    TSimpleList::Remove(item);
    delete item;
  }

  // The first item of that name other than `except` (which may be in the list or not).
  T* Find(const TSimpleString& name, const T* except = nullptr) const {
    for (int32_t i = 0; i < FCount; ++i)
      if ((*this)[i] != except && (*this)[i]->Name == name) return (*this)[i];
    return nullptr;
  }

  // The item holding the key (see ItemKey.h); none for 0.
  T* FindByKey(uint64_t key) const {
    for (int32_t i = 0; key != 0 && i < FCount; ++i)
      if ((*this)[i]->Key == key) return (*this)[i];
    return nullptr;
  }

  // The item's name, or that name with "_" and the first counter no other item of the list holds.
  void MakeUniqueName(T* item) const {
    const TSimpleString base = item->Name;
    for (uint32_t counter = 1; Find(item->Name, item); ++counter)
      item->Name = base + TSimpleString("_") + TSimpleString(counter);
  }

  void DeleteAll() {
    for (int32_t i = 0; i < FCount; ++i) delete (*this)[i];
    TSimpleList::Clear();
  }

  void Assign(const TNamedItemList& other) {
    if (&other == this) return;
    DeleteAll();
    for (int32_t i = 0; i < other.Count(); ++i) Add(new T(*other[i]));
  }

  virtual void Write(TOStreamBase& s) const {
    s << int32_t(0) << FCount;
    for (int32_t i = 0; i < FCount; ++i) (*this)[i]->Write(s);
  }

  // The version is read and not tested. Items are read into fresh objects; every item takes at
  // least its own int32 version in the stream, which bounds the count. A name read is made fit as
  // a typed one is (without outer spaces; an empty one becomes NamelessName()): the first item of a
  // name keeps it unless the list held it, and each repeat gets a counter that no name holds, in time
  // proportional to the items (UniqueNames.h). RenamedOnRead() then tells how
  // many names that changed, for the reader's owner to say so.
  virtual void Read(TIStreamBase& s) {
    int32_t version = 0;
    s >> version;
    int32_t count = ReadCount(s, 4);
    std::unordered_set<std::string> names;
    for (int32_t i = 0; i < FCount; ++i) names.insert((*this)[i]->Name.str());
    std::vector<TSimpleString*> read;
    FRenamedOnRead = 0;
    FNameChangesOnRead.clear();
    for (int32_t i = 0; i < count; ++i) {
      T* item = new T();
      try {
        item->Read(s);
      } catch (...) {
        delete item;
        throw;
      }
      TSimpleList::Add(item);
      read.push_back(&item->Name);
    }
    FRenamedOnRead = MakeNamesFitAsAdded(names, read, NamelessName(), &FNameChangesOnRead);
  }

  // How many names the last Read changed (outer spaces, none, or one taken).
  int32_t RenamedOnRead() const { return FRenamedOnRead; }
  // Each name the last Read changed, from the file's to the list's, for the windows that remember
  // an entry by name to follow it.
  const std::vector<TNameChange>& NameChangesOnRead() const { return FNameChangesOnRead; }

protected:
  // The name an item read without one gets.
  virtual TSimpleString NamelessName() const { return TSimpleString("Unnamed"); }

private:
  int32_t FRenamedOnRead = 0;
  std::vector<TNameChange> FNameChangesOnRead;
};
