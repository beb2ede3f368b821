#pragma once
// A recently used list of file names, the most recent first, at most `maximum` entries; names
// are compared without regard to letter case.
#include <cstdint>
#include <string>
#include <vector>

class TMRUList {
public:
  explicit TMRUList(int32_t maximum) : FMaximum(maximum) {}
  void Add(const std::string& name);
  // The entry, or "" for an index outside the list.
  std::string GetItem(int32_t index) const;
  int32_t Count() const { return int32_t(FItems.size()); }
  int32_t Maximum() const { return FMaximum; }
  void Clear() { FItems.clear(); }

private:
  int32_t FMaximum;
  std::vector<std::string> FItems;
};
