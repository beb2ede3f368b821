#pragma once
// What a shell command (an independent reader such as ImageMagick or Python) printed, for the
// plug-in tests to compare with what they expect.
#include <string>
#include <vector>

#include "support/TestSupport.h"

// The command's standard output, or "<failed>" when it exits with other than 0.
inline std::string CommandOutput(const std::string& command) {
  TTempDir tmp;
  if (RunCommand(command + " > " + tmp.File("out")) != 0) return "<failed>";
  const std::vector<unsigned char> b = ReadFileBytes(tmp.File("out"));
  return std::string(b.begin(), b.end());
}
