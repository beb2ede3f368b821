#pragma once
// What a shell command (an independent reader such as ImageMagick or Python) printed, for the
// plug-in tests to compare with what they expect.
#include <cstdio>
#include <string>
#include <sys/wait.h>

// The command's standard output, or "<failed>" when it exits with other than 0.
inline std::string CommandOutput(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "<failed>";
  std::string out;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "<failed>";
}
