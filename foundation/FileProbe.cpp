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
  if (fd < 0) {
    const int error = errno;
    // Some file systems (/proc) answer "No such file or directory" for a folder that is there but
    // makes no files: that would send the reader looking for a missing folder.
    std::error_code ec;
    const std::filesystem::path folder = probe.has_parent_path() ? probe.parent_path() : ".";
    if (error == ENOENT && std::filesystem::is_directory(folder, ec)) return "the file system makes no new files there";
    return std::strerror(error);
  }
  ::close(fd);
  std::error_code ec;
  std::filesystem::remove(probe, ec);
  return {};
}
