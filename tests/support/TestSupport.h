#pragma once
// Helpers every test executable shares.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QApplication;

// Makes the application object that every test runs under (a QApplication unless a test executable
// defines its own).
std::unique_ptr<QApplication> MakeTestApplication(int& argc, char** argv);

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

std::vector<unsigned char> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);
// The source folder of the tests (tests/), for scripts that the tests run.
std::string TestSourceDir();
// Runs a command through the shell; returns its exit status.
int RunCommand(const std::string& command);
