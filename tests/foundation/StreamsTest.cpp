#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/FileProbe.h"
#include "foundation/NamedItemList.h"
#include "foundation/Streams.h"
#include "foundation/image/ImageFileIO.h"
#include "support/NotFiles.h"
#include "support/TestSupport.h"

namespace {
std::vector<uint8_t> Bytes(const TSimpleByteArray& a) { return std::vector<uint8_t>(a.Data, a.Data + a.Size); }
}  // namespace

TEST(Streams, NumbersAndStringsHaveTheirByteLayout) {
  TSimpleByteArray a;
  TOMemStream s(a);
  s << int32_t(258);
  EXPECT_EQ(Bytes(a), (std::vector<uint8_t>{2, 1, 0, 0}));

  TSimpleByteArray e;
  TOMemStream se(e);
  se << TSimpleString();
  EXPECT_EQ(Bytes(e), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0}));

  TSimpleByteArray ab;
  TOMemStream sab(ab);
  sab << TSimpleString("ab");
  EXPECT_EQ(Bytes(ab), (std::vector<uint8_t>{3, 0, 0, 0, 'a', 0, 'b', 0, 0, 0}));

  TSimpleByteArray m;
  TOMemStream sm(m);
  sm << true << int16_t(-2) << 1.0f << uint8_t(7);
  EXPECT_EQ(Bytes(m), (std::vector<uint8_t>{1, 0xFE, 0xFF, 0, 0, 0x80, 0x3F, 7}));
}

TEST(Streams, EveryValueRoundTrips) {
  TSimpleByteArray a;
  TOMemStream out(a);
  TBlock16 block;
  for (int i = 0; i < 16; ++i) block.Bytes[i] = static_cast<uint8_t>(i * 3);
  out << true << char('x') << int16_t(-300) << uint16_t(65000) << int32_t(-7) << uint32_t(4000000000u) << -2.5f
      << TSimpleString("caf\xC3\xA9") << block;
  TIMemStream in(a.Data, a.Size);
  bool b = false;
  char c = 0;
  int16_t i16 = 0;
  uint16_t u16 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  float f = 0;
  TSimpleString str;
  TBlock16 blk;
  in >> b >> c >> i16 >> u16 >> i32 >> u32 >> f >> str >> blk;
  EXPECT_TRUE(b);
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(i16, -300);
  EXPECT_EQ(u16, 65000);
  EXPECT_EQ(i32, -7);
  EXPECT_EQ(u32, 4000000000u);
  EXPECT_EQ(f, -2.5f);
  EXPECT_STREQ(str.c_str(), "caf\xC3\xA9");
  EXPECT_EQ(std::memcmp(blk.Bytes, block.Bytes, 16), 0);
  EXPECT_FALSE(in.ShortRead());
}

TEST(Streams, MemoryStreamSizes) {
  TSimpleByteArray big;
  big.Resize(100);
  std::memset(big.Data, 0xAA, 100);
  TOMemStream over(big);
  for (int i = 0; i < 10; ++i) over.WriteChar(1);
  EXPECT_EQ(big.Size, 100);
  EXPECT_EQ(big.Data[9], 1);
  EXPECT_EQ(big.Data[10], 0xAA);

  TSimpleByteArray empty;
  TOMemStream fresh(empty);
  uint8_t ten[10] = {};
  fresh.WriteData(ten, 10);
  EXPECT_EQ(empty.Size, 10);
}

TEST(Streams, ShortMemoryReadKeepsTheRest) {
  const uint8_t three[3] = {1, 2, 3};
  TIMemStream in(three, 3);
  int32_t value = 0x7F000000;
  in >> value;
  EXPECT_EQ(value, 0x7F030201);
  EXPECT_TRUE(in.ShortRead());
  uint8_t c = 9;
  in.ReadChar(c);
  EXPECT_EQ(c, 9);
}

TEST(Streams, FileReadReturnsWhatIsLeft) {
  TTempDir dir;
  std::string path = dir.File("f.bin");
  WriteFileBytes(path, std::vector<unsigned char>(40000, 5));
  TIFileStream in(path.c_str());
  ASSERT_FALSE(in.Fail());
  EXPECT_EQ(in.Size(), 40000);
  std::vector<uint8_t> buf(32768);
  EXPECT_EQ(in.Read(buf.data(), 32768), 32768);
  EXPECT_EQ(in.Read(buf.data(), 32768), 7232);
  EXPECT_EQ(in.Read(buf.data(), 32768), 0);

  TIFileStream missing(dir.File("none").c_str());
  EXPECT_TRUE(missing.Fail());
  TIFileStream folder(dir.Path().c_str());
  EXPECT_TRUE(folder.Fail());
  EXPECT_EQ(folder.Size(), 0);
  TOFileStream bad((dir.File("no/such/folder/x")).c_str());
  EXPECT_TRUE(bad.Fail());
  EXPECT_FALSE(bad.Close());
}

TEST(Streams, WriteFailureIsReported) {
  // /dev/full accepts the open and fails every write: the stream must say so on Close.
  TOFileStream full("/dev/full");
  if (full.Fail()) GTEST_SKIP() << "/dev/full not available";
  std::vector<uint8_t> block(1 << 16, 1);
  full.Write(block.data(), static_cast<int32_t>(block.size()));
  EXPECT_FALSE(full.Close());
}

TEST(Streams, VersionAboveTheKnownOneThrows) {
  TSimpleByteArray a;
  TOMemStream out(a);
  out << int32_t(1);
  TIMemStream in(a.Data, a.Size);
  EXPECT_THROW(ReadVersion(in, 0), EStreamVersionError);
}

TEST(Streams, StringCountsAreChecked) {
  struct Case {
    int32_t count;
    bool throws;
  } cases[] = {{-1, true}, {1000, true}, {0, false}, {2, false}};
  for (const Case& c : cases) {
    TSimpleByteArray a;
    TOMemStream out(a);
    out << c.count << uint16_t('x') << uint16_t(0);
    TIMemStream in(a.Data, a.Size);
    TSimpleString s("keep");
    if (c.throws) {
      EXPECT_THROW(in >> s, EStreamFormatError) << c.count;
    } else {
      in >> s;
      EXPECT_STREQ(s.c_str(), c.count == 2 ? "x" : "") << c.count;
    }
  }
}

// A name that is no regular file is refused before it is opened, with what it is: opening a FIFO
// waits for a writer and /dev/zero never ends, so a reader that opened them would never return.
TEST(Streams, ReadersRefuseWhatIsNoFileBeforeOpeningIt) {
  const TNotFiles notFiles;
  for (const TNotFiles::TEntry& entry : notFiles.Entries()) {
    SCOPED_TRACE(entry.What);
    const std::string why = WhyNotAFileToRead(entry.Path);
    EXPECT_NE(why.find(entry.What.substr(2)), std::string::npos) << why;
    TIFileStream stream(nullptr);
    EXPECT_FALSE(stream.Open(entry.Path.c_str(), 0));
    EXPECT_FALSE(OpenImageFile(entry.Path));
  }
  TTempDir dir;
  WriteFileBytes(dir.File("plain"), {1, 2, 3});
  EXPECT_EQ(WhyNotAFileToRead(dir.File("plain")), "");
  EXPECT_EQ(WhyNotAFileToRead(dir.File("missing")), "No such file or directory");
}
