#include "foundation/FileProbe.h"

#include "foundation/Paths.h"
#include "foundation/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

std::string WhyNoFileCanBeMade(const std::string& path) {
  // A name of its own beside the target, as a save's temporary file is (a name near the limit
  // would be refused with one added to it, which the save's temporary is not).
  std::filesystem::path probe;
  int fd = -1;
  do {
    probe = NameBeside(path);
    fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  } while (fd < 0 && errno == EEXIST);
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

std::string WhyNotWritten(const std::string& path, int error) {
  const std::string native = NativePath(path);
  const std::filesystem::path target(native);
  std::error_code ec;
  if (target.filename().empty() || std::filesystem::is_directory(target, ec)) return std::strerror(EISDIR);
  // The folder is asked first: an errno kept by a writer may be one its clean-up left behind.
  if (std::string why = WhyNoFileCanBeMade(native); !why.empty()) return why;
  if (error != 0) return std::strerror(error);
  return "the write failed (the disk may be full)";
}

std::string WhyNotAFileToRead(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::strerror(errno);
  if (S_ISREG(info.st_mode)) return {};
  if (S_ISDIR(info.st_mode)) return "it is a folder, not a file";
  if (S_ISFIFO(info.st_mode)) return "it is a pipe (FIFO), not a file";
  if (S_ISSOCK(info.st_mode)) return "it is a socket, not a file";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "it is a device, not a file";
  return "it is not a regular file";
}
