#include "plugins/common/ByteFile.h"

#include <cerrno>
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
  errno = 0;
  if (!SaveFileSafely(path, bytes)) throw std::runtime_error(NotWrittenMessage(NativePath(path), errno));
}

bool SaveFilesOrSay(std::vector<TFileBytes> files, TProgress* progress) {
  for (TFileBytes& file : files) file.Path = NativePath(file.Path);
  // Stepped as the window's work: the program keeps answering, and Abort leaves every file as it was.
  TWindowWorkSteps steps;
  return FilesSavedOrSay(SaveFilesTogether(files, progress ? progress : &steps));
}

bool SaveFileSafely(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string target = NativePath(path);
  if (std::filesystem::path(target).filename().empty()) return false;
  TFilesTogether file;
  return file.Write({target, bytes}) && file.Finish().AllWritten();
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
