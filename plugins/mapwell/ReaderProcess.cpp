#include "plugins/mapwell/ReaderProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// The address space this process maps now, from /proc; 0 when unknown.
uint64_t MappedBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long pages = 0;
  const int read = std::fscanf(f, "%llu", &pages);
  std::fclose(f);
  return read == 1 ? uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

// The child's first steps: it dies with its parent, a crash ends it quietly (the handlers it was
// born with are the editor's, or a test harness's, which would report the crash as their own),
// and it runs within its limits.
void BecomeReader(pid_t parent, const TReaderLimits& limits) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGPIPE, SIGXCPU})
    signal(s, SIG_DFL);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (const uint64_t mapped = MappedBytes(); mapped > 0) {
    const rlimit space{rlim_t(mapped + limits.AddressSpaceBytes), rlim_t(mapped + limits.AddressSpaceBytes)};
    setrlimit(RLIMIT_AS, &space);
  }
  const rlimit cpu{rlim_t(limits.CpuSeconds), rlim_t(limits.CpuSeconds + 1)};
  setrlimit(RLIMIT_CPU, &cpu);
}

}  // namespace

std::string TScratchFolder::NamePrefix() { return "landweaver-reader-" + std::to_string(getpid()) + "-"; }

void TScratchFolder::RemoveStale(const std::string& place) {
  constexpr std::string_view kStart = "landweaver-reader-";
  std::error_code error;
  for (auto i = std::filesystem::directory_iterator(place, error); !error && i != std::filesystem::directory_iterator();
       i.increment(error)) {
    const std::string name = i->path().filename().string();
    if (!name.starts_with(kStart)) continue;
    // The owner's pid follows the start; a folder of a process that still runs (or that this user
    // may not signal, so cannot tell) is left alone.
    // Digits only: strtol would also take leading spaces and a sign, names no reader makes.
    const char* digits = name.c_str() + kStart.size();
    if (!std::isdigit(static_cast<unsigned char>(*digits))) continue;
    char* after = nullptr;
    const long pid = std::strtol(digits, &after, 10);
    if (pid <= 0 || *after != '-' || pid == long(getpid())) continue;
    if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat owner {};
    if (lstat(i->path().c_str(), &owner) != 0 || !S_ISDIR(owner.st_mode) || owner.st_uid != getuid()) continue;
    std::error_code ignored;
    std::filesystem::remove_all(i->path(), ignored);
  }
}

TScratchFolder::TScratchFolder() {
  std::vector<std::string> places;
  if (const char* named = std::getenv("TMPDIR"); named && named[0] == '/') places.emplace_back(named);
  places.insert(places.end(), {"/tmp", "/var/tmp"});
  // A program killed in the middle of an import (SIGKILL) left its reader's folder behind.
  for (const std::string& place : places) RemoveStale(place);
  for (const std::string& place : places) {
    std::string name = place + "/" + NamePrefix() + "XXXXXX";
    if (mkdtemp(name.data())) {
      FPath = name;
      return;
    }
  }
}

TScratchFolder::~TScratchFolder() {
  if (FPath.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

bool TPipeOutput::Write(const void* data, size_t bytes) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = write(Fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= size_t(n);
  }
  return true;
}

bool TPipeInput::Read(void* data, size_t bytes) {
  constexpr int kWaitSlice = 40;
  char* p = static_cast<char*>(data);
  int silent = 0;
  while (bytes > 0) {
    pollfd ready{Fd, POLLIN, 0};
    const int polled = poll(&ready, 1, Waiting ? std::min(kWaitSlice, IdleMilliseconds) : IdleMilliseconds);
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) {
      silent += Waiting ? std::min(kWaitSlice, IdleMilliseconds) : IdleMilliseconds;
      if (silent >= IdleMilliseconds) {
        Silent = true;
        return false;
      }
      if (!Waiting()) return false;
      continue;
    }
    silent = 0;
    const ssize_t n = read(Fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= size_t(n);
  }
  return true;
}

bool RunReaderProcess(const std::function<void(TReaderOutput&)>& work,
                      const std::function<bool(TReaderInput&)>& listen, const TReaderLimits& limits,
                      int* crashSignal) {
  if (crashSignal) *crashSignal = 0;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (child == 0) {
    close(fds[0]);
    BecomeReader(parent, limits);
    TPipeOutput output(fds[1]);
    // Straight out, whatever happens: nothing of the parent's (its streams, its exit handlers, the
    // frames an exception would unwind into) runs twice.
    try {
      work(output);
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  close(fds[1]);
  TPipeInput input(fds[0], limits.IdleSeconds * 1000);
  const bool accepted = listen(input);
  // A child still busy when the answer is complete or refused has nothing more to say.
  char extra;
  const bool ended = accepted && read(fds[0], &extra, 1) == 0;
  if (!ended) kill(child, SIGKILL);
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The kill sent here is not the child's own end.
  if (crashSignal && WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL) *crashSignal = WTERMSIG(status);
  return accepted && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// What the reader wrote, kept until it is read back.
class TMemoryChannel : public TReaderOutput, public TReaderInput {
public:
  bool Write(const void* data, size_t bytes) override {
    const char* p = static_cast<const char*>(data);
    Bytes.insert(Bytes.end(), p, p + bytes);
    return true;
  }
  bool Read(void* data, size_t bytes) override {
    if (bytes > Bytes.size() - At) return false;
    std::memcpy(data, Bytes.data() + At, bytes);
    At += bytes;
    return true;
  }
  bool AllRead() const { return At == Bytes.size(); }

private:
  std::vector<char> Bytes;
  size_t At = 0;
};

}  // namespace

bool RunReaderInProcess(const std::function<void(TReaderOutput&)>& work,
                        const std::function<bool(TReaderInput&)>& listen) {
  TMemoryChannel channel;
  work(channel);
  return listen(channel) && channel.AllRead();
}
