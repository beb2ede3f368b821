#include "plugins/corekit/IniFile.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "foundation/Paths.h"
#include "plugins/common/ByteFile.h"

namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// "[name]" gives name; anything else is not a section header.
bool SectionName(const std::string& line, std::string& name) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = Trim(t.substr(1, t.size() - 2));
  return true;
}

bool KeyName(const std::string& line, std::string& key) {
  const std::string t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return false;
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(line.substr(0, eq));
  return true;
}

void SetValue(std::vector<std::string>& lines, const std::string& section, const std::string& key,
              const std::string& value) {
  const std::string entry = key + "=" + value;
  size_t header = lines.size();
  std::string name;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (SectionName(lines[i], name) && SameName(name, section)) {
      header = i;
      break;
    }
  }
  if (header == lines.size()) {
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
    return;
  }
  size_t insertAt = header + 1;
  for (size_t i = header + 1; i < lines.size(); ++i) {
    if (SectionName(lines[i], name)) break;
    std::string existing;
    if (KeyName(lines[i], existing)) {
      if (SameName(existing, key)) {
        lines[i] = entry;
        return;
      }
      insertAt = i + 1;
    }
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
}

}  // namespace

std::string UpdateIniText(const std::string& text, const std::string& section, const TIniValues& values) {
  std::vector<std::string> lines = SplitLines(text);
  for (const auto& [key, value] : values) SetValue(lines, section, key, value);
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

bool WriteIniValues(const std::string& path, const std::string& section, const TIniValues& values) {
  std::vector<uint8_t> bytes;
  std::error_code ec;
  if (std::filesystem::is_regular_file(NativePath(path), ec) && !lwplugin::LoadFile(path, bytes)) return false;
  const std::string text = UpdateIniText(std::string(bytes.begin(), bytes.end()), section, values);
  return lwplugin::SaveFileSafely(path, std::vector<uint8_t>(text.begin(), text.end()));
}
