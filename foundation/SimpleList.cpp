#include "foundation/SimpleList.h"

#include <cstdlib>
#include <cstring>
#include <new>

TSimpleList::~TSimpleList() { std::free(FItems); }

void TSimpleList::Grow() {
  int32_t capacity = FCapacity == 0 ? 10 : FCapacity * 2;
  void** items = static_cast<void**>(std::realloc(FItems, sizeof(void*) * static_cast<size_t>(capacity)));
  if (!items) throw std::bad_alloc();
  FItems = items;
  FCapacity = capacity;
}

void* TSimpleList::Add(void* pointer) {
  if (FCount == FCapacity) Grow();
  FItems[FCount++] = pointer;
  return pointer;
}

void TSimpleList::Insert(int32_t index, void* pointer) {
  if (index < 0 || index > FCount) return;
  if (FCount == FCapacity) Grow();
  std::memmove(FItems + index + 1, FItems + index, sizeof(void*) * static_cast<size_t>(FCount - index));
  FItems[index] = pointer;
  ++FCount;
}

void TSimpleList::RemoveAt(int32_t index) {
  if (index < 0 || index >= FCount) return;
  std::memmove(FItems + index, FItems + index + 1, sizeof(void*) * static_cast<size_t>(FCount - index - 1));
  --FCount;
}

int32_t TSimpleList::IndexOf(const void* pointer) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (FItems[i] == pointer) return i;
  return -1;
}

void TSimpleList::Remove(const void* pointer) { RemoveAt(IndexOf(pointer)); }

void TSimpleList::Clear() {
  std::free(FItems);
  FItems = nullptr;
  FCount = 0;
  FCapacity = 0;
}

void TSimpleList::Pack() {
  int32_t j = 0;
  for (int32_t i = 0; i < FCount; ++i)
    if (FItems[i]) FItems[j++] = FItems[i];
  FCount = j;
}
