// The heightmap block record with sizes near 2^31: the byte count must be refused as a format
// error before any arithmetic can overflow, and the block must stay as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "foundation/CheckedSize.h"
#include "foundation/Streams.h"
#include "foundation/heightmap/MemoryBlock.h"

namespace {

std::vector<uint8_t> BlockRecord(int32_t elementSize, int16_t type, int32_t width, int32_t height, size_t dataBytes) {
  TSimpleByteArray bytes;
  {
    TOMemStream out(bytes);
    out << int32_t(0) << elementSize << type << width << height;
    std::vector<uint8_t> data(dataBytes, 3);
    if (!data.empty()) out.WriteData(data.data(), int32_t(data.size()));
  }
  return std::vector<uint8_t>(bytes.Data, bytes.Data + bytes.Size);
}

TEST(MemoryBlockLimits, HugeSidesAreAFormatError) {
  const int32_t big = INT32_MAX, side = int32_t(kMaxMapSide) + 2;  // a tile map's block has a border
  struct Case {
    const char* what;
    int32_t elementSize;
    TElementType type;
    int32_t width, height;
    size_t dataBytes;
    bool reads;
  } cases[] = {
      // The product of these once overflowed 64 bits before it was compared with anything.
      {"2147483647 square of floats", 4, etFloat, big, big, 16, false},
      {"2147483647 square of bytes", 1, etUInt8, big, big, 16, false},
      {"2147483647 x 2 of int16", 2, etInt16, big, 2, 16, false},
      {"0 x 2147483647", 2, etInt16, 0, big, 0, false},
      {"2147483647 x 0", 2, etInt16, big, 0, 0, false},
      {"one past the limit, one row", 1, etUInt8, side + 1, 1, size_t(side) + 1, false},
      {"limit square, bytes missing", 4, etFloat, side, side, 64, false},
      {"limit x 1", 1, etUInt8, side, 1, size_t(side), true},
      {"0 x limit", 2, etInt16, 0, side, 0, true},
      {"3 x 2 of int16", 2, etInt16, 3, 2, 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryBlock block(etUInt8, 2, 2);
    std::vector<uint8_t> record = BlockRecord(c.elementSize, int16_t(c.type), c.width, c.height, c.dataBytes);
    TIMemStream in(record.data(), int64_t(record.size()));
    if (c.reads) {
      EXPECT_NO_THROW(block.Read(in));
      EXPECT_EQ(block.BlockWidth(), c.width);
      EXPECT_EQ(block.BlockHeight(), c.height);
      EXPECT_EQ(block.ElementType(), c.type);
    } else {
      // A format error, never std::bad_alloc or a wrapped size.
      EXPECT_THROW(block.Read(in), EStreamFormatError);
      EXPECT_EQ(block.BlockWidth(), 2);
      EXPECT_EQ(block.BlockHeight(), 2);
      EXPECT_EQ(block.ElementType(), etUInt8);
    }
  }
}

}  // namespace
