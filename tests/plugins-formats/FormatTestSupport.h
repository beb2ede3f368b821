#pragma once
// Small helpers of the file-format tests: a little-endian packer for expected bytes, a temporary
// folder, whole-file reads and the independent readers run as commands.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Kept in a namespace of their own: the shared test support library has helpers of similar names.
namespace lwfmt {

struct TPack {
  std::vector<uint8_t> Bytes;
  TPack& Raw(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    Bytes.insert(Bytes.end(), p, p + n);
    return *this;
  }
  TPack& U8(uint8_t v) { return Raw(&v, 1); }
  TPack& U16(uint16_t v) { return Raw(&v, 2); }
  TPack& I16(int16_t v) { return Raw(&v, 2); }
  TPack& I32(int32_t v) { return Raw(&v, 4); }
  TPack& F32(float v) { return Raw(&v, 4); }
  // The text in a field of n bytes, zero-padded (n = the text's length: no terminator).
  TPack& Str(const std::string& s, size_t n) {
    std::vector<uint8_t> field(n, 0);
    std::memcpy(field.data(), s.data(), std::min(n, s.size()));
    return Raw(field.data(), n);
  }
};

template <class T>
T Le(const std::vector<uint8_t>& bytes, size_t at) {
  T v{};
  if (at + sizeof(T) <= bytes.size()) std::memcpy(&v, bytes.data() + at, sizeof(T));
  return v;
}

class TTempDir {
public:
  explicit TTempDir(const std::string& tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("lw-" + tag + "-XXXXXX")).string();
    Path = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  std::string File(const std::string& name) const { return Path + "/" + name; }
  std::string Path;
};

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

inline std::string ShellOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

}  // namespace lwfmt
