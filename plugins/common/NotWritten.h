#pragma once
// The words of an export whose file could not be written. Header-only so that the format libraries,
// which do not link the plug-in frame, say the same as the modules.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/FileProbe.h"
#include "foundation/Paths.h"

namespace lwplugin {

// Why nothing could be written at path, in the system's words ("Permission denied", "No such file
// or directory"): the reason a file cannot be made there, or else that the write itself failed.
inline std::string WhyNotWritten(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(NativePath(path));
  std::error_code ec;
  if (target.filename().empty() || fs::is_directory(target, ec)) return std::strerror(EISDIR);
  const std::string why = WhyNoFileCanBeMade(target.string());
  return why.empty() ? "the write failed (the disk may be full)" : why;
}

// "the file could not be written: <path>: <why>", the error of an export that wrote nothing.
inline std::string NotWrittenMessage(const std::string& path) {
  return "the file could not be written: " + path + ": " + WhyNotWritten(path);
}

}  // namespace lwplugin
