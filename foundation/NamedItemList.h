#pragma once
// Owning list of named items whose names stay unique inside the list; itself a stream record.
// The item type has a public TSimpleString Name, a default and a copy constructor, and
// Write(TOStreamBase&) / Read(TIStreamBase&) for its own record.
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"
#include "foundation/Streams.h"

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
  // least its own int32 version in the stream, which bounds the count. Names are made unique as
  // Add makes them, but through a set of the names held and, per name, the last counter given:
  // a file of many equal names then reads in time proportional to its items, not to their cube.
  virtual void Read(TIStreamBase& s) {
    int32_t version = 0;
    s >> version;
    int32_t count = ReadCount(s, 4);
    std::unordered_set<std::string> names;
    for (int32_t i = 0; i < FCount; ++i) names.insert((*this)[i]->Name.str());
    std::unordered_map<std::string, uint32_t> lastCounter;
    for (int32_t i = 0; i < count; ++i) {
      T* item = new T();
      try {
        item->Read(s);
      } catch (...) {
        delete item;
        throw;
      }
      std::string name = item->Name.str();
      if (names.count(name) != 0) {
        // Every counter up to the last one given for this name is taken: the set only grows.
        const std::string base = name;
        uint32_t& counter = lastCounter[base];
        do {
          name = base + "_" + std::to_string(++counter);
        } while (names.count(name) != 0);
        item->Name = TSimpleString(name.data(), int32_t(name.size()));
      }
      names.insert(name);
      TSimpleList::Add(item);
    }
  }
};
