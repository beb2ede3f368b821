#include "project/MRUList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {
// The same file: the same absolute name, or (through links or another spelling of a folder)
// the same file on disk. Letter case counts, as it does for the file system.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}
}  // namespace

void TMRUList::Add(const std::string& name) {
  if (name.empty()) return;
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(name, ec);
  const std::string full = ec ? name : path.lexically_normal().string();
  auto found = std::find_if(FItems.begin(), FItems.end(), [&](const std::string& s) { return SameFile(s, full); });
  if (found != FItems.end()) {
    // The newest spelling is kept: it is the one that was just opened.
    *found = full;
    std::rotate(FItems.begin(), found, found + 1);
    return;
  }
  FItems.insert(FItems.begin(), full);
  if (int32_t(FItems.size()) > FMaximum) FItems.pop_back();
}

std::string TMRUList::GetItem(int32_t index) const {
  return index >= 0 && index < Count() ? FItems[size_t(index)] : std::string();
}
