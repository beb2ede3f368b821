#include "foundation/FileProbe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

std::string WhyNoFileCanBeMade(const std::string& path) {
  // A name of its own beside the target, as a save's temporary file would be.
  std::filesystem::path probe(path);
  probe += ".tmp" + std::to_string(::getpid());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  std::error_code ec;
  std::filesystem::remove(probe, ec);
  return {};
}
