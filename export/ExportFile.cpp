#include "export/ExportFile.h"

#include <cstdio>

#include "foundation/SafeFile.h"

bool WriteExportFile(const std::string& path, const std::string& bytes) {
  TSafeFileWriter safe(path);
  std::FILE* file = std::fopen(safe.TempPath(), "wb");
  if (!file) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  return ok && safe.Commit();
}
