#pragma once
// Growable array of plain values in one contiguous block (10 slots on first use, then doubling),
// so that vertex, normal, texture-coordinate and colour arrays go to OpenGL as client arrays as
// they are. The array owns its block, never what pointer elements point to.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

struct TTexCoord {
  float u = 0;
  float v = 0;
  bool operator==(const TTexCoord& o) const { return u == o.u && v == o.v; }
};

template <class T>
class TTemplateArray {
public:
  TTemplateArray() = default;
  TTemplateArray(const TTemplateArray& other) { Assign(other); }
  TTemplateArray& operator=(const TTemplateArray& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  virtual ~TTemplateArray() { SetCapacity(0); }

  // Exactly n elements; the count is cut to n when it was larger. 0 frees the block.
  void SetCapacity(int32_t n) {
    if (n <= 0) {
      Release();
      FCount = 0;
      return;
    }
    // Value-initialised: zero for plain numbers, vectors and pointers.
    T* block = Allocate(n);
    if constexpr (kPlain) std::uninitialized_value_construct_n(block, static_cast<size_t>(n));
    const int32_t keep = std::min(FCount, n);
    std::copy_n(FItems, keep, block);
    Release();
    FItems = block;
    FCount = keep;
    FCapacity = n;
  }
  // Room for at least n elements, the items kept. The new room is left untouched until items are
  // added to it, so a large list filled a part at a time takes its memory as it goes (no long
  // pause for clearing it first) and never copies itself while it grows. Slots past the count
  // hold no set value: fill them with Add, not with SetCount.
  void Reserve(int32_t n)
    requires(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>)
  {
    if (n <= FCapacity) return;
    T* block = Allocate(n);
    std::uninitialized_copy_n(FItems, FCount, block);
    const int32_t count = FCount;
    Release();
    FItems = block;
    FCount = count;
    FCapacity = n;
  }
  // Grows to exactly n when needed (no doubling), then sets the count.
  void SetCount(int32_t n) {
    if (n > FCapacity) SetCapacity(n);
    FCount = n < 0 ? 0 : n;
  }
  // Returns the index the value received.
  int32_t Add(const T& value) {
    if (FCount == FCapacity) {
      T copy = value;  // the value may live in this array's own block
      SetCapacity(FCapacity == 0 ? 10 : 2 * FCapacity);
      FItems[FCount] = copy;
    } else {
      FItems[FCount] = value;
    }
    return FCount++;
  }
  // Unchecked: callers stay below Count(). Valid until the capacity changes.
  T* GetItem(int32_t i) { return FItems + i; }
  const T* GetItem(int32_t i) const { return FItems + i; }
  T& operator[](int32_t i) { return FItems[i]; }
  const T& operator[](int32_t i) const { return FItems[i]; }
  // Keeps the block.
  void Clear() { FCount = 0; }
  void Assign(const TTemplateArray& source) {
    if (this == &source) return;
    SetCapacity(source.FCapacity);
    for (int32_t i = 0; i < source.FCount; ++i) FItems[i] = source.FItems[i];
    FCount = source.FCount;
  }
  // First element equal to the value, -1 when none (linear, exact comparison).
  int32_t IndexOf(const T& value) const {
    for (int32_t i = 0; i < FCount; ++i)
      if (FItems[i] == value) return i;
    return -1;
  }
  void Reverse() {
    for (int32_t i = 0; i < FCount - 1 - i; ++i) std::swap(FItems[i], FItems[FCount - 1 - i]);
  }
  void Swap(int32_t i, int32_t j) { std::swap(FItems[i], FItems[j]); }

  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  T* Data() { return FItems; }
  const T* Data() const { return FItems; }

protected:
  T* FItems = nullptr;
  int32_t FCount = 0;
  int32_t FCapacity = 0;

private:
  // Values with no destructor to run are kept in raw memory, so that Reserve can leave its room
  // untouched; others are made and destroyed as whole blocks.
  static constexpr bool kPlain = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;
  static T* Allocate(int32_t n) {
    if constexpr (kPlain)
      return std::allocator<T>().allocate(static_cast<size_t>(n));
    else
      return new T[static_cast<size_t>(n)]();
  }
  void Release() {
    if constexpr (kPlain) {
      if (FItems) std::allocator<T>().deallocate(FItems, static_cast<size_t>(FCapacity));
    } else {
      delete[] FItems;
    }
    FItems = nullptr;
    FCapacity = 0;
  }
};
