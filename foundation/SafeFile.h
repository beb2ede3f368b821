#pragma once
// Saving that never destroys the previous file: everything is written to a temporary file in the
// same folder, which replaces the target only once every write succeeded.
#include <string>

class TSafeFileWriter {
public:
  explicit TSafeFileWriter(std::string targetPath);
  ~TSafeFileWriter();  // removes the temporary file unless committed
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  const char* TempPath() const { return FTempPath.c_str(); }
  // Renames the finished temporary file over the target; false (and the target untouched) when
  // that fails.
  bool Commit();

private:
  std::string FTargetPath;
  std::string FTempPath;
  bool FCommitted = false;
};
