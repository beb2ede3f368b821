#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/FileContainer.h"
#include "foundation/NamedItemList.h"
#include "foundation/Random.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

namespace {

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

// Runs the independent Python reader or writer; the body travels in a file of its own.
int Python(const std::string& mode, const std::string& path, const char* name, const std::vector<uint8_t>& body,
           uint32_t number2, const std::string& extra = "") {
  std::string bodyFile = path + ".body";
  WriteFileBytes(bodyFile, body);
  return RunCommand("python3 '" + TestSourceDir() + "/foundation/container_check.py' " + mode + " '" + path + "' " +
                    name + " '" + bodyFile + "' " + std::to_string(number2) + " " + extra);
}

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
  struct Kind {
    const char* name;
    uint32_t number2;
  } kinds[] = {{"KorvalenTexLayers", 0}, {"TerrainProjectFile", 1}};
  // Empty, one chunk, and several 32 KB chunks each ended with its own sync flush.
  for (size_t size : {size_t(0), size_t(10), size_t(100000)}) {
    for (const Kind& kind : kinds) {
      std::vector<uint8_t> body = SampleBody(size);
      std::string path = dir.File(std::string(kind.name) + std::to_string(size));
      TDataFileHeader header(TSimpleString(kind.name), kind.number2);
      ASSERT_TRUE(SaveCompressedFile(path.c_str(), header, WriteBytes(body)));
      if (size == 0) {
        EXPECT_EQ(std::filesystem::file_size(path), 57u);  // nothing after the byte 1
      }
      EXPECT_EQ(Python("check", path, kind.name, body, kind.number2), 0) << kind.name << " " << size;

      std::vector<uint8_t> back;
      TDataFileHeader reader(TSimpleString(kind.name), kind.number2);
      ASSERT_TRUE(LoadCompressedFile(path.c_str(), reader, ReadAll(back)));
      EXPECT_EQ(back, body);
      EXPECT_EQ(reader.Number2, kind.number2);
    }
  }
}

// Files written by another program load: a finished zlib stream as well as one left open after
// sync flushes or after partial flushes (no flush marker at its end), empty or of several chunks.
TEST(FileContainer, LoadsAFileWrittenByAnotherProgram) {
  TTempDir dir;
  for (const char* mode : {"finished", "sync", "partial"}) {
    for (size_t size : {size_t(0), size_t(300), size_t(100000)}) {
      std::vector<uint8_t> body = SampleBody(size);
      std::string path = dir.File(std::string("other_") + mode + std::to_string(size) + ".kpj");
      ASSERT_EQ(Python("write", path, "TerrainProjectFile", body, 1, mode), 0);
      std::vector<uint8_t> back;
      TDataFileHeader header(TSimpleString("TerrainProjectFile"), 1);
      ASSERT_TRUE(LoadCompressedFile(path.c_str(), header, ReadAll(back))) << mode << " " << size;
      EXPECT_EQ(back, body) << mode << " " << size;
      EXPECT_EQ(header.Number2, 1u);
    }
  }
}

// One rule for every stream: it loads when it inflates whole and the body's checksum matches,
// whatever its last bytes are; damage, bytes after a finished stream, or a body short of its
// checksum are refused.
TEST(FileContainer, OnlyAWholeStreamLoads) {
  TTempDir dir;
  const std::vector<uint8_t> body = SampleBody(70000);
  struct TCase {
    const char* Mode;           // how the stream was written
    std::vector<uint8_t> Tail;  // bytes appended after it
    int Cut;                    // bytes taken off its end first
    bool Loads;
  };
  const std::vector<TCase> cases = {
      {"program", {}, 0, true},
      {"program", {}, 2, true},  // cut inside the last flush marker: the body is whole
      {"program", {}, 40, false},
      {"program", {0xDE, 0xAD, 0xBE, 0xEF}, 0, false},
      {"program", {0x07}, 0, false},
      {"finished", {}, 0, true},
      {"finished", {0x00}, 0, false},
      {"finished", {0xDE, 0xAD, 0xBE, 0xEF}, 0, false},
      {"finished", {}, 30, false},
      {"sync", {}, 0, true},
      {"sync", {0xDE, 0xAD}, 0, false},
      {"partial", {}, 0, true},  // no flush marker at the end at all
  };
  for (const TCase& c : cases) {
    const std::string path = dir.File(std::string("rule_") + c.Mode + ".kpj");
    TDataFileHeader header(TSimpleString("TerrainProjectFile"), 1);
    if (std::string(c.Mode) == "program")
      ASSERT_TRUE(SaveCompressedFile(path.c_str(), header, WriteBytes(body)));
    else
      ASSERT_EQ(Python("write", path, "TerrainProjectFile", body, 1, c.Mode), 0);
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    bytes.resize(bytes.size() - size_t(c.Cut));
    bytes.insert(bytes.end(), c.Tail.begin(), c.Tail.end());
    WriteFileBytes(path, bytes);
    std::vector<uint8_t> back;
    const bool loaded = LoadCompressedFile(path.c_str(), header, ReadAll(back));
    EXPECT_EQ(loaded, c.Loads) << c.Mode << " +" << c.Tail.size() << " -" << c.Cut;
    if (loaded) {
      EXPECT_EQ(back, body) << c.Mode;
    }
    // The same rule when the body is inflated as the reader takes it.
    std::vector<uint8_t> streamed(body.size());
    const bool streamedLoads = LoadCompressedFile(
        path.c_str(), header, [&](TIStreamBase& s) { s.ReadData(streamed.data(), int32_t(streamed.size())); },
        nullptr, TBodyReading::AsRead);
    EXPECT_EQ(streamedLoads, c.Loads) << "as read: " << c.Mode << " +" << c.Tail.size() << " -" << c.Cut;
    if (streamedLoads) {
      EXPECT_EQ(streamed, body) << c.Mode;
    }
  }
}

// A body written in pieces of every size is deflated in the same 32 KB chunks as one written
// whole, so the file is the same byte for byte. Read back as it is inflated, in pieces of every
// size, it gives the same bytes; a cut or damaged file is named as such even when the reader
// fails first on what it got, and ConfirmWhole refuses it before the reader goes on.
TEST(FileContainer, BodiesStreamInAnyPieces) {
  TTempDir dir;
  const std::vector<uint8_t> body = SampleBody(300000);
  const std::vector<size_t> pieces = {1, 3, 4, 70000, 2, 32768, 5, 65536, 100001, 16};
  TDataFileHeader header(TSimpleString("TerrainProjectFile"), 1);
  const std::string whole = dir.File("whole.kpj"), pieced = dir.File("pieced.kpj");
  ASSERT_TRUE(SaveCompressedFile(whole.c_str(), header, WriteBytes(body)));
  ASSERT_TRUE(SaveCompressedFile(pieced.c_str(), header, [&](TOStreamBase& s) {
    for (size_t at = 0, k = 0; at < body.size(); ++k) {
      const size_t n = std::min(pieces[k % pieces.size()], body.size() - at);
      s.WriteData(body.data() + at, int32_t(n));
      at += n;
    }
  }));
  const std::vector<unsigned char> file = ReadFileBytes(whole);
  EXPECT_EQ(ReadFileBytes(pieced), file);

  auto readInPieces = [&](std::vector<uint8_t>& into, bool confirmFirst) {
    return [&into, &pieces, confirmFirst, size = body.size()](TIStreamBase& s) {
      if (confirmFirst) s.ConfirmWhole();
      into.assign(size, 0);
      for (size_t at = 0, k = 0; at < size; ++k) {
        const size_t n = std::min(pieces[k % pieces.size()], size - at);
        s.ReadData(into.data() + at, int32_t(n));
        if (s.ShortRead()) throw EStreamFormatError("record cut short");
        at += n;
      }
    };
  };
  std::vector<uint8_t> back;
  ASSERT_TRUE(LoadCompressedFile(whole.c_str(), header, readInPieces(back, false), nullptr, TBodyReading::AsRead));
  EXPECT_EQ(back, body);

  struct TCase {
    const char* What;
    size_t Cut;     // bytes taken off the end
    size_t Flip;    // a byte changed at this offset (0: none)
    const char* Reason;
  };
  const TCase cases[] = {
      {"cut in the middle", file.size() / 2, 0, "the file is damaged or cut short"},
      {"cut near the end", 40, 0, "the file is damaged or cut short"},
      {"byte changed", 0, file.size() / 3, "the file is damaged"},
  };
  const std::string damaged = dir.File("damaged.kpj");
  for (const TCase& c : cases) {
    std::vector<unsigned char> bytes(file.begin(), file.end() - long(c.Cut));
    if (c.Flip) bytes[c.Flip] ^= 0x5A;
    WriteFileBytes(damaged, bytes);
    for (bool confirmFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.What) + (confirmFirst ? ", confirmed first" : ""));
      std::string failure;
      bool readerWentOn = false;
      auto reader = readInPieces(back, confirmFirst);
      EXPECT_FALSE(LoadCompressedFile(damaged.c_str(), header, [&](TIStreamBase& s) {
        reader(s);
        readerWentOn = true;
      }, &failure, TBodyReading::AsRead));
      EXPECT_EQ(failure.rfind(c.Reason, 0), 0u) << failure;
      if (confirmFirst) {
        EXPECT_FALSE(readerWentOn);
      }
    }
  }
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

// A write that fails half-way (disk full) fails the save and leaves the previous file as it was.
TEST(FileContainer, AFailedWriteKeepsThePreviousFile) {
  TTempDir dir;
  std::vector<uint8_t> small = SampleBody(100);
  // Bytes that do not compress, so the file must grow past the limit.
  std::vector<uint8_t> large(200000);
  TRandom random(7);
  for (uint8_t& b : large) b = static_cast<uint8_t>(random.Next());
  TDataFileHeader header(TSimpleString("TerrainProjectFile"), 1);
  std::string compressed = dir.File("full.kpj"), raw = dir.File("full.kof");
  ASSERT_TRUE(SaveCompressedFile(compressed.c_str(), header, WriteBytes(small)));
  ASSERT_TRUE(SaveRawFile(raw.c_str(), header, WriteBytes(small)));
  auto compressedBefore = ReadFileBytes(compressed), rawBefore = ReadFileBytes(raw);
  {
    TFileSizeLimit limit(65536);
    EXPECT_FALSE(SaveCompressedFile(compressed.c_str(), header, WriteBytes(large)));
    EXPECT_FALSE(SaveRawFile(raw.c_str(), header, WriteBytes(large)));
  }
  EXPECT_EQ(ReadFileBytes(compressed), compressedBefore);
  EXPECT_EQ(ReadFileBytes(raw), rawBefore);
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 2);  // nothing temporary left behind
  // Without the limit the same save succeeds.
  EXPECT_TRUE(SaveCompressedFile(compressed.c_str(), header, WriteBytes(large)));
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
  EXPECT_EQ(Python("checkraw", path, "KVObjects", body, 0), 0);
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

// One value of every kind the streams carry, inside and after a list of versioned records.
void WriteEveryKind(TOStreamBase& s) {
  TNamedItemList<TNamed> list;
  list.Add(new TNamed("Grass"));
  list.Add(new TNamed("Rock"));
  list.Write(s);
  TBlock16 block;
  for (int i = 0; i < 16; ++i) block.Bytes[i] = static_cast<uint8_t>(i + 1);
  s << TSimpleString("tail") << int16_t(5) << true << char('c') << static_cast<unsigned char>(200)
    << uint16_t(60000) << int32_t(-70000) << uint32_t(3000000000u) << 0.75f << block << TSimpleString();
}

// Returns a digest of what was read, to tell a complete body from a partial one.
std::string ReadEveryKindDigest(TIStreamBase& s) {
  TNamedItemList<TNamed> list;
  list.Read(s);
  TSimpleString tail, empty("x");
  int16_t i = 0;
  bool b = false;
  char c = 0;
  unsigned char uc = 0;
  uint16_t u16 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  float f = 0;
  TBlock16 block;
  s >> tail >> i >> b >> c >> uc >> u16 >> i32 >> u32 >> f >> block >> empty;
  std::string digest;
  for (int32_t k = 0; k < list.Count(); ++k) digest += list[k]->Name.str() + std::to_string(list[k]->Weight) + ",";
  digest += tail.str() + std::to_string(i) + (b ? "t" : "f") + c + std::to_string(uc) + std::to_string(u16) +
            std::to_string(i32) + std::to_string(u32) + std::to_string(f) + std::to_string(block.Bytes[15]) + "[" +
            empty.str() + "]";
  return digest;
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
  EXPECT_EQ(complete, "Grass1.500000,Rock1.500000,tail5tc20060000-7000030000000000.75000016[]");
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

  // The raw form of the object file: every prefix fails, as no flush marker can end it early.
  std::string raw = dir.File("full.kof");
  TDataFileHeader objects(TSimpleString("KVObjects"));
  ASSERT_TRUE(SaveRawFile(raw.c_str(), objects, WriteEveryKind));
  auto rawBytes = ReadFileBytes(raw);
  for (size_t n = 0; n < rawBytes.size(); ++n) {
    WriteFileBytes(cut, std::vector<unsigned char>(rawBytes.begin(), rawBytes.begin() + static_cast<long>(n)));
    TDataFileHeader h(TSimpleString("KVObjects"));
    EXPECT_FALSE(LoadRawFile(cut.c_str(), h, ReadEveryKind)) << n;
  }
  std::string rawDigest;
  ASSERT_TRUE(LoadRawFile(raw.c_str(), objects, [&](TIStreamBase& s) { rawDigest = ReadEveryKindDigest(s); }));
  EXPECT_EQ(rawDigest, complete);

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

// A body read as it inflates goes into its reader's own blocks, so it may pass what one array
// holds (an int32 size): the project of an eroded largest map, with its layers, does.
TEST(FileContainer, ABodyReadAsItInflatesMayPassTwoGiB) {
  TTempDir dir;
  const std::string path = dir.File("large.kpj");
  const int64_t size = int64_t(INT32_MAX) + (int64_t(3) << 20);
  constexpr int32_t kPiece = 16 << 20;
  std::vector<uint8_t> piece(kPiece, 0);
  for (int32_t i = 0; i < kPiece; i += 4096) piece[size_t(i)] = uint8_t(i >> 12);
  TDataFileHeader header(TSimpleString("TerrainProjectFile"), 1);
  ASSERT_TRUE(SaveCompressedFile(path.c_str(), header, [&](TOStreamBase& s) {
    for (int64_t at = 0; at < size; at += kPiece) s.WriteData(piece.data(), int32_t(std::min<int64_t>(kPiece, size - at)));
  }));
  int64_t read = 0;
  bool same = true;
  std::vector<uint8_t> back(kPiece);
  std::string failure;
  EXPECT_TRUE(LoadCompressedFile(path.c_str(), header, [&](TIStreamBase& s) {
    while (read < size) {
      const int32_t n = int32_t(std::min<int64_t>(kPiece, size - read));
      s.ReadData(back.data(), n);
      if (s.ShortRead()) return;
      same = same && std::memcmp(back.data(), piece.data(), size_t(n)) == 0;
      read += n;
    }
  }, &failure, TBodyReading::AsRead)) << failure;
  EXPECT_EQ(read, size);
  EXPECT_TRUE(same);
}
