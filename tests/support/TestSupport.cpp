#include "support/TestSupport.h"
#include "platform/SanitizerSupport.h"
#include "foundation/Paths.h"

#include <QApplication>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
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

// Holds a connection to the X server for the whole run. An X server left without clients resets
// itself, and a connection attempted during that reset fails; with many test processes starting
// and ending in parallel on one virtual display, some would then fail to start at random. While
// this connection is open the server never resets; the first connection is retried until the
// server takes it.
class TDisplayHold {
public:
  TDisplayHold() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    for (int attempt = 0; attempt < 200; ++attempt) {
      FConnection = xcb_connect(nullptr, nullptr);
      if (!xcb_connection_has_error(FConnection)) return;
      xcb_disconnect(FConnection);
      FConnection = nullptr;
      usleep(25000);
    }
  }
  ~TDisplayHold() {
    if (FConnection) xcb_disconnect(FConnection);
  }
  TDisplayHold(const TDisplayHold&) = delete;
  TDisplayHold& operator=(const TDisplayHold&) = delete;

private:
  xcb_connection_t* FConnection = nullptr;
};

}  // namespace

// Every test executable starts here: the settings file lives in a temporary folder, numbers are
// printed with ".", and a QApplication exists for the widget tests (offscreen when no display).
int main(int argc, char** argv) {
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
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TDisplayHold display;
  std::unique_ptr<QApplication> app = MakeTestApplication(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  KeepGLDriversLoaded();
  return result;
}
