#include "shell/LinksFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {
bool SameNameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

std::string ReadLinkValue(const std::string& path, const std::string& name) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    if (SameNameNoCase(line.substr(0, equals), name)) return line.substr(equals + 1);
  }
  return {};
}
