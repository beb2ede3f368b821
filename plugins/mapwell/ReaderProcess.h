#pragma once
// A reader that may crash in a library below us runs in a short-lived child process of its own: a
// crash, a runaway allocation or a loop there ends the child, never the editor and its document.
// The child is a copy of this process made for the one read, so it shares nothing with it
// afterwards but the pipe it writes its answer into.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where a reader writes its answer.
class TReaderOutput {
public:
  virtual ~TReaderOutput() = default;
  // False once nobody listens any more.
  virtual bool Write(const void* data, size_t bytes) = 0;
};

// Where the answer is read: exactly what is asked, or false.
class TReaderInput {
public:
  virtual ~TReaderInput() = default;
  virtual bool Read(void* data, size_t bytes) = 0;
  // Called every few hundredths of a second while a reader process is silent (a progress window's
  // chance to move and to let the editor's events through); false ends the read at once.
  std::function<bool()> Waiting;
  // Set when a read failed because the reader said nothing for the idle time.
  bool Silent = false;
};

// The child's end of the pipe.
class TPipeOutput : public TReaderOutput {
public:
  explicit TPipeOutput(int fd) : Fd(fd) {}
  bool Write(const void* data, size_t bytes) override;

private:
  int Fd;
};

// The parent's end: false at the child's end (a crash included) and when the child has said
// nothing for the idle time (a child stuck where it cannot even use the processor, on a lock a
// thread of the editor held as it was copied, say).
class TPipeInput : public TReaderInput {
public:
  TPipeInput(int fd, int idleMilliseconds) : Fd(fd), IdleMilliseconds(idleMilliseconds) {}
  bool Read(void* data, size_t bytes) override;

private:
  int Fd;
  int IdleMilliseconds;
};

// The limits a child runs under, beyond what this process already holds.
struct TReaderLimits {
  uint64_t AddressSpaceBytes = uint64_t(1) << 30;  // what the child may map beyond what it was born with
  uint64_t CpuSeconds = 300;                       // a loop ends here
  int IdleSeconds = 60;                            // a child silent this long is ended
};

// A folder of a reader's own for the working files the libraries below it write (a copy of a
// picture a driver goes back over): made fresh, empty, before the reader starts, and removed with
// whatever it holds when the object goes, once the reader has ended however it ended. A reader
// killed mid-read (a cancel) removes nothing of its own; whoever made the folder does.
// It is made in the folder TMPDIR names, or in the system's when TMPDIR names none that takes a
// folder: a missing one made a driver that could not write its copy decode a picture again for
// every row.
class TScratchFolder {
public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  // Empty when no folder could be made anywhere.
  const std::string& Path() const { return FPath; }
  // The start of the name of every folder this process makes, in whichever temporary folder: it
  // holds the process's pid, so a folder whose owner no longer runs is known.
  static std::string NamePrefix();
  // Removes, directly under the folder place, the folders of readers whose owning process no
  // longer runs (one killed mid-import); every making of a folder does so first.
  static void RemoveStale(const std::string& place);

private:
  std::string FPath;
};

// Runs work in a child process with output to its pipe, while listen reads that pipe here. True
// when listen accepted what it read and the child then ended normally; false when the child could
// not start, crashed, was killed or ended without the answer listen waited for. A child that
// listen stops listening to is ended at once. crashSignal, when given, is set to the signal that
// ended the child by itself (a crash, its processor time spent), 0 when it ended otherwise.
bool RunReaderProcess(const std::function<void(TReaderOutput&)>& work,
                      const std::function<bool(TReaderInput&)>& listen, const TReaderLimits& limits = {},
                      int* crashSignal = nullptr);

// Runs the same work and listener in this process, one after the other, the answer kept in memory
// between them: for a caller that wants to see the reader itself (a fuzzer, whose coverage and
// sanitizers see no child). True when listen accepted the answer and read all of it.
bool RunReaderInProcess(const std::function<void(TReaderOutput&)>& work,
                        const std::function<bool(TReaderInput&)>& listen);
