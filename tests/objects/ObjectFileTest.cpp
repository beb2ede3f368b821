// The object file: its header, the byte 0 and the raw stream; reading it merges into the world,
// and a file of another kind or a damaged one leaves the world as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "ObjectFixtures.h"
#include "support/TestSupport.h"
#include "objects/ObjectFile.h"

TEST(ObjectFile, WrittenAsHeaderByteZeroAndRawStream) {
  TTempDir dir;
  TTestWorld world;
  FillEveryKind(world);
  std::string path = dir.File("scene.kof");
  ASSERT_TRUE(SaveObjectFile(path.c_str(), world));
  std::vector<unsigned char> file = ReadFileBytes(path);
  std::vector<uint8_t> stream = SaveBytes(world);
  ASSERT_EQ(file.size(), 53 + stream.size());
  EXPECT_EQ(std::memcmp(file.data(), "KVObjects\0", 10), 0);
  auto int32At = [&](size_t at) {
    return static_cast<uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24);
  };
  EXPECT_EQ(int32At(20), 0u);  // header record version
  EXPECT_EQ(int32At(24), 1u);
  EXPECT_EQ(int32At(28), 0u);
  EXPECT_EQ(int32At(48), 0u);  // the object header's own version
  EXPECT_EQ(file[52], 0);      // raw, no checksum
  EXPECT_TRUE(std::equal(stream.begin(), stream.end(), file.begin() + 53));

  // An independent reader agrees on the layout.
  std::string check = "python3 -c \"import struct,sys;d=open(sys.argv[1],'rb').read();"
                      "n=d[:20].split(b'\\\\0')[0];v,a,b=struct.unpack_from('<iII',d,20);o,=struct.unpack_from('<i',d,48);"
                      "sys.exit(0 if (n,v,a,b,o,d[52])==(b'KVObjects',0,1,0,0,0) and struct.unpack_from('<i',d,53)[0]==0 else 1)\" " +
                      path;
  EXPECT_EQ(RunCommand(check), 0);
}

TEST(ObjectFile, ReadMergesAndRefusesOtherFilesWithoutTouchingTheWorld) {
  TTempDir dir;
  TTestWorld source;
  FillEveryKind(source);
  std::string path = dir.File("scene.kof");
  ASSERT_TRUE(SaveObjectFile(path.c_str(), source));

  TTestWorld world;
  FillEveryKind(world);
  ASSERT_TRUE(LoadObjectFile(path.c_str(), world));
  EXPECT_EQ(world.GetMeshCount(), 10);
  EXPECT_NE(world.FindObject(1, "Rock_1", nullptr), nullptr);
  EXPECT_NE(world.Terrain().Named("Group_1"), nullptr);
  const std::vector<uint8_t> merged = SaveBytes(world);

  // Another container name: refused, nothing read.
  std::vector<unsigned char> bytes = ReadFileBytes(path);
  std::vector<unsigned char> other = bytes;
  std::memcpy(other.data(), "KVTextures\0", 11);
  WriteFileBytes(dir.File("other.kof"), other);
  EXPECT_FALSE(LoadObjectFile(dir.File("other.kof").c_str(), world));
  // A file cut in its stream: refused.
  std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 7);
  WriteFileBytes(dir.File("cut.kof"), cut);
  EXPECT_FALSE(LoadObjectFile(dir.File("cut.kof").c_str(), world));
  EXPECT_FALSE(LoadObjectFile(dir.File("missing.kof").c_str(), world));
  EXPECT_EQ(SaveBytes(world), merged);
}
