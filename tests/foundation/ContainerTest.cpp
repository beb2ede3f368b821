#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/FileContainer.h"
#include "foundation/NamedItemList.h"
#include "support/TestSupport.h"

namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s.empty() ? "\"\"" : s;
}

std::vector<uint8_t> SampleBody(size_t n) {
  std::vector<uint8_t> body(n);
  for (size_t i = 0; i < n; ++i) body[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
  return body;
}

TBodyWriter WriteBytes(const std::vector<uint8_t>& body) {
  return [&body](TOStreamBase& s) {
    if (!body.empty()) s.WriteData(body.data(), static_cast<int32_t>(body.size()));
  };
}

TBodyReader ReadAll(std::vector<uint8_t>& into) {
  return [&into](TIStreamBase& s) {
    into.resize(static_cast<size_t>(s.Remaining()));
    if (!into.empty()) s.ReadData(into.data(), static_cast<int32_t>(into.size()));
  };
}

std::string Python() { return "python3 " + TestSourceDir() + "/foundation/container_check.py"; }

}  // namespace

TEST(FileHeader, NameFieldKeepsAtMostNineteenCharacters) {
  TFileHeader header(TSimpleString("ABCDEFGHIJKLMNOPQRSTUVWXY"));  // 25 characters
  char field[20];
  std::memset(field, 'z', sizeof field);
  header.GetNameField(field, 20);
  EXPECT_EQ(std::string(field), "ABCDEFGHIJKLMNOPQRS");

  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  header.Write(out);
  TFileHeader back(TSimpleString("ABCDEFGHIJKLMNOPQRSTUVWXY"));
  TIMemStream in(bytes.Data, bytes.Size);
  back.Read(in);
  EXPECT_FALSE(back.Valid);  // 19 stored characters never equal the full name
}

TEST(FileContainer, LayoutIsReadByAnIndependentReader) {
  TTempDir dir;
  for (size_t size : {size_t(0), size_t(10), size_t(100000)}) {
    std::vector<uint8_t> body = SampleBody(size);
    std::string path = dir.File("c" + std::to_string(size) + ".kts");
    ASSERT_TRUE(SaveCompressedFile(path.c_str(), TDataFileHeader(TSimpleString("KorvalenTexLayers")), WriteBytes(body)));
    if (size == 0) {
      EXPECT_EQ(std::filesystem::file_size(path), 57u);  // nothing after the byte 1
    }
    if (size <= 100) {
      EXPECT_EQ(RunCommand(Python() + " check " + path + " KorvalenTexLayers " + Hex(body)), 0);
    }

    std::vector<uint8_t> back;
    TDataFileHeader header(TSimpleString("KorvalenTexLayers"));
    ASSERT_TRUE(LoadCompressedFile(path.c_str(), header, ReadAll(back)));
    EXPECT_EQ(back, body);
  }
}

TEST(FileContainer, LoadsAFileWrittenByAnotherProgram) {
  TTempDir dir;
  std::vector<uint8_t> body = SampleBody(5000);
  std::string path = dir.File("other.kdt");
  std::vector<uint8_t> small(body.begin(), body.begin() + 300);
  ASSERT_EQ(RunCommand(Python() + " write " + path + " KVDataTemplates " + Hex(small)), 0);
  std::vector<uint8_t> back;
  TDataFileHeader header(TSimpleString("KVDataTemplates"));
  ASSERT_TRUE(LoadCompressedFile(path.c_str(), header, ReadAll(back)));
  EXPECT_EQ(back, small);
}

TEST(FileContainer, WrongNameDamageAndTooNewRecordsFail) {
  TTempDir dir;
  std::vector<uint8_t> body = SampleBody(2000);
  std::string path = dir.File("p.kpj");
  ASSERT_TRUE(SaveCompressedFile(path.c_str(), TDataFileHeader(TSimpleString("KVObjects")), WriteBytes(body)));
  std::vector<uint8_t> back;
  bool bodyRead = false;
  TDataFileHeader project(TSimpleString("TerrainProjectFile"), 1);
  EXPECT_FALSE(LoadCompressedFile(path.c_str(), project, [&](TIStreamBase&) { bodyRead = true; }));
  EXPECT_FALSE(project.Valid);
  EXPECT_FALSE(bodyRead);

  // A flipped byte inside the deflate stream fails the CRC test.
  auto bytes = ReadFileBytes(path);
  bytes[bytes.size() / 2] ^= 0x5A;
  WriteFileBytes(path, bytes);
  TDataFileHeader objects(TSimpleString("KVObjects"));
  EXPECT_FALSE(LoadCompressedFile(path.c_str(), objects, ReadAll(back)));

  // A body record newer than the reader knows fails the load.
  ASSERT_TRUE(SaveCompressedFile(path.c_str(), objects, [](TOStreamBase& s) { s << int32_t(3); }));
  EXPECT_FALSE(LoadCompressedFile(path.c_str(), objects, [](TIStreamBase& s) { ReadVersion(s, 0); }));
  // A body shorter than its records fails too.
  EXPECT_FALSE(LoadCompressedFile(path.c_str(), objects, [](TIStreamBase& s) {
    int32_t a = 0, b = 0;
    s >> a >> b;
  }));
}

TEST(FileContainer, FailedSaveKeepsThePreviousFile) {
  TTempDir dir;
  std::string path = dir.File("keep.kpj");
  std::vector<uint8_t> body = SampleBody(100);
  TDataFileHeader header(TSimpleString("TerrainProjectFile"), 1);
  ASSERT_TRUE(SaveCompressedFile(path.c_str(), header, WriteBytes(body)));
  auto before = ReadFileBytes(path);
  // A folder in the way of the temporary file's rename makes the save fail.
  std::filesystem::path blocked = dir.Path() / "blocked.kpj";
  std::filesystem::create_directory(blocked);
  std::filesystem::create_directory(blocked / "x");
  EXPECT_FALSE(SaveCompressedFile(blocked.c_str(), header, WriteBytes(body)));
  EXPECT_FALSE(SaveCompressedFile(dir.File("missing/folder/x.kpj").c_str(), header, WriteBytes(body)));
  EXPECT_EQ(ReadFileBytes(path), before);
  // Nothing temporary is left behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(FileContainer, RawFormRoundTrips) {
  TTempDir dir;
  std::string path = dir.File("o.kof");
  std::vector<uint8_t> body = SampleBody(321);
  TDataFileHeader header(TSimpleString("KVObjects"));
  ASSERT_TRUE(SaveRawFile(path.c_str(), header, WriteBytes(body)));
  auto bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 53u + body.size());
  EXPECT_EQ(bytes[52], 0);
  std::vector<uint8_t> back;
  ASSERT_TRUE(LoadRawFile(path.c_str(), header, ReadAll(back)));
  EXPECT_EQ(back, body);
}

namespace {
struct TNamed {
  TNamed() = default;
  explicit TNamed(const char* n) : Name(n) {}
  TSimpleString Name;
  float Weight = 1.5f;
  void Write(TOStreamBase& s) const { s << int32_t(0) << Name << Weight; }
  void Read(TIStreamBase& s) {
    ReadVersion(s, 0);
    s >> Name >> Weight;
  }
};

void WriteEveryKind(TOStreamBase& s) {
  TNamedItemList<TNamed> list;
  list.Add(new TNamed("Grass"));
  list.Add(new TNamed("Rock"));
  list.Write(s);
  s << TSimpleString("tail") << int16_t(5) << true;
}

// Returns a digest of what was read, to tell a complete body from a partial one.
std::string ReadEveryKindDigest(TIStreamBase& s) {
  TNamedItemList<TNamed> list;
  list.Read(s);
  TSimpleString tail;
  int16_t i = 0;
  bool b = false;
  s >> tail >> i >> b;
  std::string digest;
  for (int32_t k = 0; k < list.Count(); ++k) digest += list[k]->Name.str() + ",";
  return digest + tail.str() + std::to_string(i) + (b ? "t" : "f");
}

void ReadEveryKind(TIStreamBase& s) { ReadEveryKindDigest(s); }
}  // namespace

// Every prefix of a valid file fails cleanly: false, never a crash.
TEST(FileContainer, EveryTruncatedPrefixFailsCleanly) {
  TTempDir dir;
  std::string path = dir.File("full.kts");
  TDataFileHeader header(TSimpleString("KorvalenTexLayers"));
  ASSERT_TRUE(SaveCompressedFile(path.c_str(), header, WriteEveryKind));
  ASSERT_TRUE(LoadCompressedFile(path.c_str(), header, ReadEveryKind));
  auto bytes = ReadFileBytes(path);
  std::string cut = dir.File("cut.kts");
  std::string complete;
  ASSERT_TRUE(LoadCompressedFile(path.c_str(), header, [&](TIStreamBase& s) { complete = ReadEveryKindDigest(s); }));
  for (size_t n = 0; n < bytes.size(); ++n) {
    WriteFileBytes(cut, std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
    TDataFileHeader h(TSimpleString("KorvalenTexLayers"));
    std::string digest;
    bool loaded = LoadCompressedFile(cut.c_str(), h, [&](TIStreamBase& s) { digest = ReadEveryKindDigest(s); });
    // A cut inside the final sync-flush marker (an empty stored block) loses no data: such a
    // prefix may load, but only with the complete body.
    if (loaded) {
      EXPECT_EQ(digest, complete) << n;
      EXPECT_GE(n, bytes.size() - 5) << n;
    }
  }

  // The same for the body stream on its own.
  TSimpleByteArray body;
  TOMemStream out(body);
  WriteEveryKind(out);
  for (int32_t n = 0; n < body.Size; ++n) {
    TIMemStream in(body.Data, n);
    bool failed = false;
    try {
      ReadEveryKind(in);
      failed = in.ShortRead();
    } catch (const EStreamError&) {
      failed = true;
    }
    EXPECT_TRUE(failed) << n;
  }
}

TEST(FileContainer, InflationStopsAtItsBound) {
  std::vector<uint8_t> zeros(1 << 20, 0);
  TSimpleByteArray packed;
  {
    TOMemStream out(packed);
    TIMemStream in(zeros.data(), static_cast<int64_t>(zeros.size()));
    ASSERT_EQ(CompressStream(out, in), 0);
  }
  TSimpleByteArray unpacked;
  TOMemStream out(unpacked);
  TIMemStream in(packed.Data, packed.Size);
  EXPECT_NE(DecompressStream(out, in, nullptr, 1000), 0);
  EXPECT_LE(unpacked.Size, 1000);
}
