#pragma once
// A recently used list of file names, the most recent first, at most `maximum` entries. Names are
// kept as absolute paths, so that an entry still opens its file when the program was started from
// another folder, and each file is listed once however it was named.
#include <cstdint>
#include <string>
#include <vector>

class TMRUList {
public:
  explicit TMRUList(int32_t maximum) : FMaximum(maximum) {}
  // Puts the file in front, as an absolute path; a file already listed moves there. An empty name
  // is ignored.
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
