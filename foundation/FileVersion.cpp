#include "foundation/FileVersion.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#ifndef LW_VERSION_TEXT
#define LW_VERSION_TEXT "0.0.0.0"
#endif

namespace {
// Marker and value live in one array so that the linker keeps them together in the file.
[[gnu::used]] const char kVersionResource[] = "LWVERSIONINFO:FileVersion=" LW_VERSION_TEXT;
constexpr size_t kMarkerLength = sizeof("LWVERSIONINFO:FileVersion=") - 1;
// Assembled at run time so that the search text itself never appears whole in the file.
std::string Marker() { return std::string("LWVERSIONINFO") + ":" + "FileVersion="; }
}  // namespace

const char* BuildVersionText() { return kVersionResource + kMarkerLength; }

void TFileVersion::Parse(const char* text) {
  if (!text) return;
  uint32_t* parts[3] = {&Major, &Minor, &Release};
  const char* cursor = text;
  for (int i = 0; i < 3; ++i) {
    const char* dot = std::strchr(cursor, '.');
    if (!dot) return;
    *parts[i] = static_cast<uint32_t>(std::atol(std::string(cursor, dot).c_str()));
    cursor = dot + 1;
  }
  Build = static_cast<uint32_t>(std::atol(cursor));
}

bool TFileVersion::IsNewerThan(const TFileVersion& other) const {
  if (Major != other.Major) return Major > other.Major;
  if (Minor != other.Minor) return Minor > other.Minor;
  if (Release != other.Release) return Release > other.Release;
  return Build > other.Build;
}

TSimpleString TFileVersion::AsString() const {
  std::string s = std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Release) + "." +
                  std::to_string(Build);
  return TSimpleString(s);
}

// Scans the module file for the embedded marker, in bounded chunks.
TFileVersionInfo::TFileVersionInfo(const char* path) {
  if (!path) return;
  std::ifstream file(path, std::ios::binary);
  if (!file) return;
  const std::string marker = Marker();
  std::string window;
  std::vector<char> chunk(1 << 16);
  while (file) {
    file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    std::streamsize got = file.gcount();
    if (got <= 0) break;
    window.append(chunk.data(), static_cast<size_t>(got));
    size_t at = window.find(marker);
    // A marker followed by something other than a digit is not the version record.
    while (at != std::string::npos && at + marker.size() < window.size() &&
           !(window[at + marker.size()] >= '0' && window[at + marker.size()] <= '9'))
      at = window.find(marker, at + 1);
    if (at != std::string::npos && at + marker.size() < window.size()) {
      size_t start = at + marker.size();
      // The version text may straddle the chunk end: read a little more when needed.
      while (window.find('\0', start) == std::string::npos && file) {
        file.read(chunk.data(), 64);
        if (file.gcount() <= 0) break;
        window.append(chunk.data(), static_cast<size_t>(file.gcount()));
      }
      size_t end = window.find('\0', start);
      if (end == std::string::npos || end - start > 64) return;
      Version = TFileVersion(window.substr(start, end - start).c_str());
      Valid = true;
      return;
    }
    if (window.size() > marker.size()) window.erase(0, window.size() - marker.size());
  }
}

uint32_t ElapsedTicks(uint32_t start, uint32_t now) {
  uint32_t d = now - start;
  if (d < (1u << 28)) return d;
  return 0xFFFFFFFFu - d;
}

uint32_t TickCount() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(ms.count());
}
