#include "plugins/common/ByteFile.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "foundation/FileProbe.h"
#include "foundation/Paths.h"
#include "platform/SaveContract.h"
#include "platform/WindowWork.h"
#include "plugins/common/NotWritten.h"

namespace lwplugin {

void SaveFileOrThrow(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (!SaveFileSafely(path, bytes)) throw std::runtime_error(NotWrittenMessage(NativePath(path)));
}

bool SaveFilesOrSay(std::vector<TFileBytes> files) {
  for (TFileBytes& file : files) file.Path = NativePath(file.Path);
  // Stepped as the window's work: the program keeps answering, and Abort leaves every file as it was.
  TWindowWorkSteps steps;
  const TFilesSaved saved = SaveFilesTogether(files, &steps);
  if (!saved.Failed.empty()) SayFilesNotWritten(saved.Failed);
  return saved.AllWritten();
}

bool SaveFileSafely(const std::string& path, const std::vector<uint8_t>& bytes) {
  namespace fs = std::filesystem;
  const fs::path target(NativePath(path));
  if (target.filename().empty()) return false;
  fs::path temp = target;
  temp += ".tmp" + std::to_string(::getpid());
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(temp, target, ec);
  if (!ok || ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool LoadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  // Never opened unless a regular file: a FIFO or a device named by the user would freeze the program.
  if (!WhyNotAFileToRead(NativePath(path)).empty()) return false;
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  bytes.assign(static_cast<size_t>(size), 0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
  return true;
}

}  // namespace lwplugin
