#include "support/TestSupport.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include "platform/NameComposition.h"
#include "platform/SanitizerSupport.h"
#include "foundation/Paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string_view>

namespace fs = std::filesystem;

TTempDir::TTempDir() {
  std::random_device rd;
  for (;;) {
    fs::path p = fs::temp_directory_path() / ("lwtest-" + std::to_string(rd()));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      FPath = p;
      break;
    }
  }
}

TTempDir::~TTempDir() {
  std::error_code ec;
  fs::remove_all(FPath, ec);
}

TScopedEnv::TScopedEnv(const char* name, const char* value) : FName(name) {
  if (const char* old = std::getenv(name)) FOld = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

TScopedEnv::~TScopedEnv() {
  if (FOld)
    setenv(FName.c_str(), FOld->c_str(), 1);
  else
    unsetenv(FName.c_str());
}

TScopedCurrentFolder::TScopedCurrentFolder(const fs::path& folder) : FOld(fs::current_path()) {
  fs::current_path(folder);
}

TScopedCurrentFolder::~TScopedCurrentFolder() {
  std::error_code ec;
  fs::current_path(FOld, ec);
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string TestSourceDir() { return LW_TEST_SOURCE_DIR; }

int RunCommand(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The application object of the tests; a test executable that needs the program's own defines
// this function again.
[[gnu::weak]] std::unique_ptr<QApplication> MakeTestApplication(int& argc, char** argv) {
  return std::make_unique<QApplication>(argc, argv);
}


namespace {

// A virtual display of the process's own: an Xvfb started with the run and ended with it, so that
// no other test process can take this one's focus or activation, and nothing one test process
// leaves on a display (windows, grabs, the focus) reaches another. The server is started first
// thing and waited for only when the application object needs it, so that its start overlaps the
// rest of the set-up.
class TOwnDisplay {
public:
  TOwnDisplay() = default;
  ~TOwnDisplay() {
    // Not waited for: the server goes away on its own, and its output is not the test's.
    if (FPid > 0) kill(FPid, SIGTERM);
    if (FReady >= 0) close(FReady);
  }
  TOwnDisplay(const TOwnDisplay&) = delete;
  TOwnDisplay& operator=(const TOwnDisplay&) = delete;

  // Starts the server, its messages going to the log file.
  void Start(const fs::path& log) {
    FLog = log;
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    const pid_t parent = getpid();
    FPid = fork();
    if (FPid == 0) {
      // The server ends with the test process, however that ends (a crash, a timeout's kill).
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(1);
      const int quiet = open("/dev/null", O_RDWR);
      const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // Nothing of the test's own output stays open in the server, so that whoever reads it sees
      // its end when the test ends.
      dup2(quiet, 0);
      dup2(quiet, 1);
      dup2(logFd >= 0 ? logFd : quiet, 2);
      if (ready[1] == 3) fcntl(3, F_SETFD, 0);
      else dup2(ready[1], 3);
      close_range(4, ~0U, 0);
      // Keys do not repeat: on a loaded machine a synthetic key's release can come after the
      // repeat delay, and the key would then count twice.
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
             "-r", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    if (FPid < 0) {
      close(ready[0]);
      return;
    }
    FReady = ready[0];
  }

  // Waits until the server takes connections and names it in DISPLAY; false, with the server's
  // messages on stderr, when it does not come up.
  bool WaitReady() {
    std::string number;
    char c = 0;
    while (FReady >= 0 && read(FReady, &c, 1) == 1 && c != '\n') number += c;
    if (number.empty()) {
      std::ifstream log(FLog);
      std::cerr << "The test's own display (Xvfb) did not start:\n" << log.rdbuf() << std::endl;
      return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
  }

private:
  pid_t FPid = -1;
  int FReady = -1;
  fs::path FLog;
};

}  // namespace

// Every test executable starts here: the settings file lives in a temporary folder, numbers are
// printed with ".", and a QApplication exists for the widget tests (offscreen when no display).
// CTest asks for a display of the process's own (LW_TEST_DISPLAY=own) or for none (=none: Qt's
// offscreen platform); run by hand, a test executable uses the display it is given, or none.
int main(int argc, char** argv) {
  TTempDir displayDir;
  TOwnDisplay display;
  const char* wish = std::getenv("LW_TEST_DISPLAY");
  const std::string_view displayWish = wish ? wish : "";
  const bool ownDisplay = displayWish == "own";
  if (displayWish == "none") {
    unsetenv("DISPLAY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  if (ownDisplay) display.Start(displayDir.Path() / "xvfb.log");
  TTempDir settingsDir;
  setenv("LANDWEAVER_SETTINGS", (settingsDir.Path() / "settings.ini").c_str(), 1);
  // ctest runs the cases of one program side by side: each process gets a program folder of its
  // own, showing the real one's entries through links, so that the files the editor keeps beside
  // itself (presets, paint settings) are never written by two processes at once.
  TTempDir programDir;
  {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(ProgramFolder(), ec))
      fs::create_symlink(entry.path(), programDir.Path() / entry.path().filename(), ec);
    SetProgramFolder(programDir.Path().string());
  }
  if (ownDisplay && !display.WaitReady()) return 1;
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::unique_ptr<QApplication> app = MakeTestApplication(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  // Names composed as in the program.
  InstallNameComposition();
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  KeepGLDriversLoaded();
  return result;
}

namespace {
// The capabilities that let root read, write and search past a file's mode bits.
constexpr unsigned OverrideCapabilities =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool SetEffectiveOverride(bool on) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  if (on)
    data[0].effective |= OverrideCapabilities & data[0].permitted;
  else
    data[0].effective &= ~OverrideCapabilities;
  return syscall(SYS_capset, &header, data) == 0;
}
}  // namespace

TFilePermissionsHold::TFilePermissionsHold() { FDropped = geteuid() == 0 && SetEffectiveOverride(false); }

TFilePermissionsHold::~TFilePermissionsHold() {
  if (FDropped) SetEffectiveOverride(true);
}

void CopyProgramFolder(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(entry.path(), from);
    if (entry.is_directory())
      fs::create_directories(target);
    else if (entry.path() == from / "landweaver")
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    else
      fs::create_symlink(entry.path(), target);
  }
}

bool WaitUntilSteady(const std::function<std::string()>& reading, int stillMs, int turns, int deadlineMs) {
  QElapsedTimer total, still;
  total.start();
  still.start();
  std::string last = reading();
  int same = 0;
  while (total.elapsed() < deadlineMs) {
    // One turn: whatever is posted or arrives within 10 ms is handled, as the running program would.
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
    std::string now = reading();
    if (now != last) {
      last = std::move(now);
      same = 0;
      still.restart();
    } else if (++same >= turns && still.elapsed() >= stillMs) {
      return true;
    }
  }
  return false;
}
