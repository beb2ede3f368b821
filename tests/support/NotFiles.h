#pragma once
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

// Names a person may choose that are no files to read, each made in a folder of its own (a FIFO,
// a socket, a folder) or the system's (/dev/zero, a device whose read never ends): a reader that
// opens one of them blocks or runs for good. Named by what each is.
class TNotFiles {
public:
  TNotFiles();
  struct TEntry {
    std::string What, Path;
  };
  const std::vector<TEntry>& Entries() const { return FEntries; }

private:
  TTempDir FDir;
  std::vector<TEntry> FEntries;
};

inline TNotFiles::TNotFiles() {
  const std::string fifo = FDir.File("pipe.kpj"), socketPath = FDir.File("socket.kpj"), folder = FDir.File("folder.kpj");
  if (::mkfifo(fifo.c_str(), 0600) == 0) FEntries.push_back({"a pipe (FIFO)", fifo});
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd >= 0 && socketPath.size() < sizeof address.sun_path) {
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
      FEntries.push_back({"a socket", socketPath});
  }
  if (fd >= 0) ::close(fd);
  if (std::filesystem::create_directory(folder)) FEntries.push_back({"a folder", folder});
  FEntries.push_back({"a device", "/dev/zero"});
  EXPECT_EQ(FEntries.size(), 4u) << "the fixture could not make every kind of file";
}
