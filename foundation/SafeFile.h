#pragma once
// Saving that never destroys the previous file: everything is written to a temporary file in the
// same folder, which replaces the target only once every write succeeded.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TProgress;

// A name for a file of this process's own in path's folder (so a rename moves it into place),
// unique in the process and short whatever path's own name: the target's name with something added
// would be too long for a name near the file system's limit.
std::string NameBeside(const std::string& path);

class TSafeFileWriter {
public:
  explicit TSafeFileWriter(std::string targetPath);
  ~TSafeFileWriter();  // removes the temporary file unless committed
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  const char* TempPath() const { return FTempPath.c_str(); }
  // Brings the finished temporary file's bytes to the disk (Commit does, unless done); false when
  // that fails. A long flush calls waiting (when given) as FlushAside does, and false from it
  // gives false.
  bool Sync(const std::function<bool()>& waiting = nullptr);
  // Renames the finished temporary file over the target; false (and the target untouched) when
  // that fails.
  bool Commit();
  // The system's error (errno) of the Sync or Commit that failed; 0 before any failed.
  int Error() const { return FError; }

private:
  std::string FTargetPath;
  std::string FTempPath;
  bool FSynced = false;
  bool FCommitted = false;
  int FError = 0;
};

// The head start a large file's writer gives the disk: each call starts the bytes written since
// the last one for the disk and waits for those started the call before (mostly there by then),
// so the flush before the file is put in place finds little left. Only a head start: the final
// flush still checks everything. The caller has flushed its own buffer up to `written`.
class TWriteBack {
public:
  void Advance(int fd, int64_t written);
  int64_t Started() const { return FStarted; }

private:
  int64_t FStarted = 0;
  int64_t FWaited = 0;
};

// Flushes the file to the disk aside while `waiting` is called every 50 ms, so a long flush never
// stops a progress bar; once waiting answers false it is not called again. False when the flush
// failed or waiting answered false.
bool FlushAside(int fd, const std::function<bool()>& waiting);

// A file an export writes: its native path and its whole contents.
struct TFileBytes {
  std::string Path;
  std::vector<uint8_t> Bytes;
};

// A file that could not be written and the system's error (errno) of the call that failed; 0 when
// the system gave none.
struct TFileNotWritten {
  std::string Path;
  int Error = 0;
};

// What SaveFilesTogether did: the paths that could not be written, or that it was stopped.
struct TFilesSaved {
  std::vector<std::string> Failed;
  std::vector<int> Errors;  // for each of Failed, the system's error of its failed call (0: none given)
  bool Stopped = false;
  bool AllWritten() const { return Failed.empty() && !Stopped; }
};

// Writes the files of one export together: each to a temporary beside it, and only once every one
// was written and on the disk are they put in place, so a failure leaves no file of the export
// changed or half-written. progress (may be null) is stepped file by file; when it answers false
// the export stops with nothing changed.
TFilesSaved SaveFilesTogether(const std::vector<TFileBytes>& files, TProgress* progress = nullptr);

// The same for an export whose files are made one at a time (too large to hold them all): each is
// written beside its place as it is made, and Finish puts them all in place, or none. Temporaries
// not put in place go with this.
class TFilesTogether {
public:
  TFilesTogether();
  ~TFilesTogether();
  TFilesTogether(const TFilesTogether&) = delete;
  TFilesTogether& operator=(const TFilesTogether&) = delete;

  // Writes the file for path through write, given the temporary's path to write (false when it
  // could not). False when the file could not be written; path is then among the failed.
  bool Write(const std::string& path, const std::function<bool(const std::string& temporary)>& write);
  bool Write(const TFileBytes& file);
  // The files that could not be written so far, each with its error.
  const TFilesSaved& Failures() const { return FFailed; }
  // Brings every file written to the disk and puts them all in place; nothing is put in place when
  // a file failed. progress (may be null) is stepped file by file (a long flush repeats its step);
  // when it answers false nothing is put in place and the result says it was stopped. The files
  // already there are kept aside while the new ones go in, so when one cannot be put in place those
  // put before it are taken back and every file is as it was. No temporary outlives the call.
  TFilesSaved Finish(TProgress* progress = nullptr);

private:
  std::vector<std::pair<std::string, std::unique_ptr<TSafeFileWriter>>> FTemps;
  TFilesSaved FFailed;
};

// The files a long export may replace, kept under a second name while it runs (a link, so the
// bytes are not copied), so that an export that fails or is cancelled part way puts every one of
// them back as it was. The second names go when this goes.
class TFilesKeptAside {
public:
  explicit TFilesKeptAside(const std::vector<std::string>& paths);
  ~TFilesKeptAside();
  TFilesKeptAside(const TFilesKeptAside&) = delete;
  TFilesKeptAside& operator=(const TFilesKeptAside&) = delete;

  // Removes the given files the export made and puts the kept ones back in their place.
  void PutBack(const std::vector<std::string>& made);
  // A file that was there but could not be kept (its error then); empty Path when every one was.
  const TFileNotWritten& NotKept() const { return FNotKept; }

private:
  std::vector<std::pair<std::string, std::string>> FKept;  // the file, its second name
  TFileNotWritten FNotKept;
};
