#include "platform/MemoryStatus.h"

#include <fstream>
#include <sstream>
#include <string>

int64_t AvailableMemoryBytes() {
  std::ifstream in("/proc/meminfo");
  if (!in) return -1;
  int64_t available = -1, swapFree = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    int64_t kib = 0;
    if (!(fields >> key >> kib)) continue;
    if (key == "MemAvailable:") available = kib * 1024;
    if (key == "SwapFree:") swapFree = kib * 1024;
  }
  return available < 0 ? -1 : available + swapFree;
}
