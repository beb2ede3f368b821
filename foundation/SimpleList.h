#pragma once
// Growable array of untyped pointers (0, 10, 20, 40, ... slots) that never frees what it points to,
// and the typed owning lists built on it.
#include <cstdint>

class TSimpleList {
public:
  TSimpleList() = default;
  TSimpleList(const TSimpleList&) = delete;
  TSimpleList& operator=(const TSimpleList&) = delete;
  virtual ~TSimpleList();

  void* Add(void* pointer);
  void Insert(int32_t index, void* pointer);
  void RemoveAt(int32_t index);
  int32_t IndexOf(const void* pointer) const;
  void Remove(const void* pointer);
  void Clear();
  void Pack();

  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  // Unchecked direct access, as every reader of the list relies on.
  void*& operator[](int32_t index) { return FItems[index]; }
  void* operator[](int32_t index) const { return FItems[index]; }

protected:
  void Grow();
  int32_t FCount = 0;
  void** FItems = nullptr;
  int32_t FCapacity = 0;
};

// Typed list; while Owns is set it deletes its items when cleared and when destroyed.
template <class T>
class TTemplateList : public TSimpleList {
public:
  TTemplateList() = default;
  ~TTemplateList() override { DeleteOwned(); }

  T* Items(int32_t index) const {
    return (index >= 0 && index < FCount) ? static_cast<T*>(FItems[index]) : nullptr;
  }
  T* operator[](int32_t index) const { return static_cast<T*>(FItems[index]); }
  T* Add(T* item) { return static_cast<T*>(TSimpleList::Add(item)); }
  T* Extract(int32_t index) {
    if (index < 0 || index >= FCount) return nullptr;
    T* item = static_cast<T*>(FItems[index]);
    RemoveAt(index);
    return item;
  }
  void Clear() {
    DeleteOwned();
    TSimpleList::Clear();
  }

  bool Owns = true;

private:
  void DeleteOwned() {
    if (!Owns) return;
    // Deleting through a pointer to an incomplete type silently skips the destructor; make the
    // unit that instantiates this deleter include the item's header instead.
    static_assert(sizeof(T) > 0, "TTemplateList needs the complete item type where it deletes items");
    for (int32_t i = 0; i < FCount; ++i) {
      delete static_cast<T*>(FItems[i]);
      FItems[i] = nullptr;
    }
  }
};
