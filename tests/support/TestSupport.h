#pragma once
// Helpers every test executable shares.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QApplication;

// Makes the application object that every test runs under (a QApplication unless a test executable
// defines its own).
std::unique_ptr<QApplication> MakeTestApplication(int& argc, char** argv);

// How long a test waits for what must come (a window shown or active, a focus taken, a frame
// painted, a timer's work done): long enough for a machine loaded at four times its cores. The
// waits return as soon as their condition holds, so a passing test spends none of it; only waits
// for what must NOT come stay short.
inline constexpr int kMustComeMs = 60000;

// Turns the event loop until `reading` has given the same text for `turns` turns and at least
// `stillMs` (a late configure, a docked bar's layout, a pending paint have had their say), at most
// `deadlineMs`; false if it never stood still that long.
bool WaitUntilSteady(const std::function<std::string()>& reading, int stillMs = 150, int turns = 3,
                     int deadlineMs = kMustComeMs);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::filesystem::path& Path() const { return FPath; }
  std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
  std::filesystem::path FPath;
};

// Puts back a piece of the process's shared state (a factory, the program folder, the settings
// path, the working folder) when the scope ends, however the test leaves it: made with a function
// that holds what was there at the start and restores it.
class TRestoreAtEnd {
public:
  explicit TRestoreAtEnd(std::function<void()> restore) : FRestore(std::move(restore)) {}
  ~TRestoreAtEnd() {
    if (FRestore) FRestore();
  }
  TRestoreAtEnd(const TRestoreAtEnd&) = delete;
  TRestoreAtEnd& operator=(const TRestoreAtEnd&) = delete;

private:
  std::function<void()> FRestore;
};

// A variable of the process (a static hook, a path) given back its present value at the end of the
// scope: auto keep = RestoreAtEnd(TSomeForm::Hook);
template <class T>
TRestoreAtEnd RestoreAtEnd(T& variable) {
  return TRestoreAtEnd([&variable, old = variable] { variable = old; });
}

// Sets an environment variable for the scope (a null value removes it), then puts back its earlier
// value or absence.
class TScopedEnv {
public:
  TScopedEnv(const char* name, const char* value);
  ~TScopedEnv();
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
  std::string FName;
  std::optional<std::string> FOld;
};

// Works in another folder for the scope, then goes back to the one it came from.
class TScopedCurrentFolder {
public:
  explicit TScopedCurrentFolder(const std::filesystem::path& folder);
  ~TScopedCurrentFolder();
  TScopedCurrentFolder(const TScopedCurrentFolder&) = delete;
  TScopedCurrentFolder& operator=(const TScopedCurrentFolder&) = delete;

private:
  std::filesystem::path FOld;
};

std::vector<unsigned char> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);
// The source folder of the tests (tests/), for scripts that the tests run.
std::string TestSourceDir();
// Runs a command through the shell; returns its exit status.
int RunCommand(const std::string& command);

// A program folder of a test's own made from the build's (LW_RUNTIME_DIR): the program itself is
// copied, so that it takes the new folder for its own and writes its data files there; folders
// are made anew and every other file is linked. The build's folder stays a fresh install.
void CopyProgramFolder(const std::filesystem::path& from, const std::filesystem::path& to);

// While it lives, the file permissions hold for this thread even when the tests run as root:
// the capabilities that override them are taken out of the thread's effective set (and put back
// at the end), so an unreadable file or an unwritable folder fails as it would for a user.
class TFilePermissionsHold {
public:
  TFilePermissionsHold();
  ~TFilePermissionsHold();
  TFilePermissionsHold(const TFilePermissionsHold&) = delete;
  TFilePermissionsHold& operator=(const TFilePermissionsHold&) = delete;

private:
  bool FDropped = false;
};
