#pragma once
// The words of an export whose file could not be written. Header-only so that the format libraries,
// which do not link the plug-in frame, say the same as the modules.
#include <string>

#include "foundation/FileProbe.h"

namespace lwplugin {

// "the file could not be written: <path>: <why>", the error of an export that wrote nothing; error
// is the errno of the call that failed, when the writer kept it (WhyNotWritten).
inline std::string NotWrittenMessage(const std::string& path, int error = 0) {
  return "the file could not be written: " + path + ": " + WhyNotWritten(path, error);
}

}  // namespace lwplugin
