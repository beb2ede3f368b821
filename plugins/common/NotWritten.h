#pragma once
// The words of an export whose file could not be written. Header-only so that the format libraries,
// which do not link the plug-in frame, say the same as the modules.
#include <string>

#include "foundation/FileProbe.h"
#include "foundation/Paths.h"

namespace lwplugin {

// Why nothing could be written at path, in the system's words ("Permission denied", "No such file
// or directory"): the reason a file cannot be made there, or else that the write itself failed.
inline std::string WhyNotWritten(const std::string& path) { return WhySystemRefusedFile(NativePath(path)); }

// "the file could not be written: <path>: <why>", the error of an export that wrote nothing.
inline std::string NotWrittenMessage(const std::string& path) {
  return "the file could not be written: " + path + ": " + WhyNotWritten(path);
}

}  // namespace lwplugin
