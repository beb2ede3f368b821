#pragma once
// An identity for an item of a named list that outlives the copies of the list a settings dialog
// works on: a copy of the item made with its list keeps the key, an item made anew gets a fresh
// one. A tool that chose an item holds its key, so a rename of the item since changes nothing.
#include <atomic>
#include <cstdint>

// A key no other item of this run holds; never 0 (0 stands for no item).
inline uint64_t NewItemKey() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}
