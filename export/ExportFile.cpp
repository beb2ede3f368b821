#include "export/ExportFile.h"

#include <algorithm>
#include <cstdio>

#include "foundation/SafeFile.h"

bool WriteExportFile(const std::string& path, const std::string& bytes,
                     const std::function<bool(size_t written)>& step) {
  TSafeFileWriter safe(path);
  std::FILE* file = std::fopen(safe.TempPath(), "wb");
  if (!file) return false;
  constexpr size_t kSlice = size_t(16) << 20;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const size_t n = std::min(kSlice, bytes.size() - done);
    ok = std::fwrite(bytes.data() + done, 1, n, file) == n;
    done += n;
    if (ok && step && !step(done)) {
      // The temporary file goes with the writer; the target stays as it was.
      std::fclose(file);
      return false;
    }
  }
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  return ok && safe.Commit();
}
