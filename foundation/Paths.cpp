#include "foundation/Paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

}  // namespace

std::string NativePath(const std::string& stored) {
  std::string path = stored;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::error_code ec;
  if (path.empty() || fs::exists(path, ec)) return path;

  // Walk the components, taking the exact name where it exists and a case-insensitive match
  // where it does not.
  fs::path input(path);
  fs::path built;
  bool first = true;
  for (const fs::path& part : input) {
    fs::path candidate = first ? part : built / part;
    first = false;
    if (part == "/" || part == "." || part == ".." || fs::exists(candidate, ec)) {
      built = candidate;
      continue;
    }
    // Of several names that differ only in case, the byte-wise first wins, whatever order the
    // folder lists them in.
    fs::path folder = built.empty() ? fs::path(".") : built;
    std::string match;
    if (fs::is_directory(folder, ec)) {
      for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (EqualNoCase(name, part.string()) && (match.empty() || name < match)) match = name;
      }
    }
    if (match.empty()) return path;
    built = built.empty() ? fs::path(match) : built / match;
  }
  return built.string();
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return name;
  std::string result = folder;
  if (result.back() != '/' && result.back() != '\\') result += '/';
  return result + name;
}

std::string BaseName(const std::string& path) {
  size_t at = LastSeparator(path);
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string FolderOf(const std::string& path) {
  size_t at = LastSeparator(path);
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string ExtensionOf(const std::string& path) {
  std::string base = BaseName(path);
  size_t dot = base.find_last_of('.');
  return dot == std::string::npos ? std::string() : base.substr(dot);
}

bool HasExtension(const std::string& path, const std::string& extension) {
  return EqualNoCase(ExtensionOf(path), extension);
}

std::string ChangeExtension(const std::string& path, const std::string& extension) {
  std::string ext = ExtensionOf(path);
  return path.substr(0, path.size() - ext.size()) + extension;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(NativePath(path), ec);
}

namespace {
std::string gProgramFolder;
}

void SetProgramFolder(const std::string& folder) { gProgramFolder = folder; }

std::string ProgramFolder() {
  if (!gProgramFolder.empty()) return gProgramFolder;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec).string();
  return exe.parent_path().string();
}
