#include "project/MRUList.h"

#include <algorithm>
#include <cctype>

namespace {
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

void TMRUList::Add(const std::string& name) {
  auto found = std::find_if(FItems.begin(), FItems.end(), [&](const std::string& s) { return SameName(s, name); });
  if (found != FItems.end()) {
    std::rotate(FItems.begin(), found, found + 1);
    return;
  }
  FItems.insert(FItems.begin(), name);
  if (int32_t(FItems.size()) > FMaximum) FItems.pop_back();
}

std::string TMRUList::GetItem(int32_t index) const {
  return index >= 0 && index < Count() ? FItems[size_t(index)] : std::string();
}
