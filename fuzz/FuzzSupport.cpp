#include "fuzz/FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace lwfuzz {

namespace {

// /dev/shm keeps the scratch files in memory where there is one: every run writes one.
std::filesystem::path ScratchFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path base = "/dev/shm";
    if (const char* tmp = std::getenv("LW_FUZZ_SCRATCH")) base = tmp;
    else if (!std::filesystem::is_directory(base)) base = std::filesystem::temp_directory_path();
    std::filesystem::path own = base / ("lw-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(own);
    // The folder goes with the process however the run ends normally.
    static const std::filesystem::path removeAtExit = own;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removeAtExit, ignored);
    });
    return own;
  }();
  return folder;
}

}  // namespace

// Plain system calls: the standard streams allocate a buffer for every file, which under the
// sanitizers costs more than the writing.
bool WriteFile(const std::string& path, const void* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* at = static_cast<const char*>(data);
  for (size_t left = size; left > 0;) {
    const ssize_t n = ::write(fd, at, left);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    at += n, left -= size_t(n);
  }
  return ::close(fd) == 0;
}

std::string WriteInput(const uint8_t* data, size_t size, const std::string& extension) {
  const std::string path = (ScratchFolder() / ("input" + extension)).string();
  if (!WriteFile(path, data, size)) std::abort();
  return path;
}

}  // namespace lwfuzz
