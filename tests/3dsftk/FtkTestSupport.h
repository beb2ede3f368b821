#pragma once
// Shared helpers of the toolkit tests: a clean process-wide state per test, writing a database
// to bytes, an independent walk over chunk bytes, and the tile scene the mesh exporter writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "export/3dsftk/Ftk3ds.h"
#include "support/TestSupport.h"

// Every test starts and ends with no open file and an empty error list.
class FtkTest : public ::testing::Test {
protected:
  void SetUp() override {
    CloseAllFiles3ds();
    ClearErrorList3ds();
  }
  void TearDown() override {
    CloseAllFiles3ds();
    ClearErrorList3ds();
  }

  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (int i = 0; i < ErrorCount3ds(); ++i) codes.push_back(GetErrorList3ds()[i].code);
    return codes;
  }

  // Writes the database to a file of the temporary folder and gives the file's bytes.
  std::vector<uint8_t> WriteBytes(database3ds* db, const std::string& name = "out.3ds") {
    std::string path = Dir.File(name);
    file3ds* f = OpenFile3ds(path.c_str(), "w");
    EXPECT_NE(f, nullptr);
    PutDatabase3ds(f, db);
    EXPECT_FALSE(ErrorPending3ds()) << ErrorText3ds(GetErrorList3ds()[0].code);
    CloseAllFiles3ds();
    auto bytes = ReadFileBytes(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }

  TTempDir Dir;
};

struct TChunkRow {
  int level;
  uint16_t tag;
  uint32_t size;
  bool operator==(const TChunkRow&) const = default;
};

inline uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// What the print function writes to a stream, as text (the toolkit's dump functions).
std::string Captured(const std::function<void(FILE*)>& print);

// Data length of the tags these tests put into files, measured from the bytes themselves.
size_t TestDataLength(const std::vector<uint8_t>& b, size_t at, uint16_t tag);

// Walks chunk bytes without the toolkit: every chunk with its depth, tag and stored size.
std::vector<TChunkRow> WalkChunks(const std::vector<uint8_t>& bytes);

// The scene the terrain exporter writes for one tile: its material and its mesh.
database3ds* MakeTileDatabase(int vertices, int triangles, const std::string& textureName);
