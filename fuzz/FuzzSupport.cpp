#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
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

std::string WriteInput(const uint8_t* data, size_t size, const std::string& extension) {
  const std::string path = (ScratchFolder() / ("input" + extension)).string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

}  // namespace lwfuzz
