#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "HeightMapTestSupport.h"
#include "foundation/Progress.h"
#include "foundation/image/DibBitmap.h"

TEST(TileHeightMap, LayoutAndBorder) {
  TTileHeightMap m(256);
  EXPECT_EQ(m.BlockWidth(), 258);
  EXPECT_EQ(m.BlockHeight(), 258);
  EXPECT_EQ(m.GetWidth(), 256);
  EXPECT_EQ(m.GetHeight(), 256);
  EXPECT_EQ(m.ElementType(), etInt16);
  m.SetValue(0, 0, 5);
  EXPECT_EQ(reinterpret_cast<int16_t*>(m.Data())[259], 5);  // the 260th element
  EXPECT_EQ(m.Reserved, -1);

  TTileHeightMap f(3, 2);
  f.Fill(7);
  for (int64_t i = 0; i < f.ElementCount(); ++i) EXPECT_EQ(reinterpret_cast<int16_t*>(f.Data())[i], 7);
  EXPECT_EQ(f.Minimum, 7);
  EXPECT_EQ(f.Maximum, 7);

  TTileHeightMap one(1);
  one.SetValue(0, 0, 9);
  one.FillBorder();
  for (int i = 0; i < 9; ++i) EXPECT_EQ(reinterpret_cast<int16_t*>(one.Data())[i], 9);

  // Clamp and wrap borders of a 3 x 2 map, stored row by row with the border.
  TTileHeightMap b;
  SetRows(b, {{1, 2, 3}, {4, 5, 6}});
  const std::vector<int16_t> clamp = {1, 1, 2, 3, 3, 1, 1, 2, 3, 3, 4, 4, 5, 6, 6, 4, 4, 5, 6, 6};
  EXPECT_EQ(std::vector<int16_t>(reinterpret_cast<int16_t*>(b.Data()), reinterpret_cast<int16_t*>(b.Data()) + 20), clamp);
  b.FillBorderWrapped();
  const std::vector<int16_t> wrap = {6, 4, 5, 6, 4, 3, 1, 2, 3, 1, 6, 4, 5, 6, 4, 3, 1, 2, 3, 1};
  EXPECT_EQ(std::vector<int16_t>(reinterpret_cast<int16_t*>(b.Data()), reinterpret_cast<int16_t*>(b.Data()) + 20), wrap);
}

TEST(TileHeightMap, SetValueClampsPerType) {
  struct Case {
    TElementType type;
    int32_t in, stored;
  } cases[] = {
      {etInt16, -40000, -32767}, {etInt16, 40000, 32767}, {etInt16, -32768, -32767}, {etUInt8, 300, 255},
      {etUInt8, -5, 0},          {etInt8, -200, -127},    {etUInt16, 70000, 65535},  {etUInt16, -1, 0},
      {etInt32, -2000000000, -2000000000},
  };
  for (const Case& c : cases) {
    TTileHeightMap m(2);
    m.SetElementType(c.type, true);
    m.SetValue(1, 1, c.in);
    EXPECT_EQ(m.GetValue(1, 1), c.stored) << int(c.type) << " " << c.in;
    EXPECT_EQ(m.Minimum, std::min(0, c.stored));
    EXPECT_EQ(m.Maximum, std::max(0, c.stored));
  }
}

TEST(TileHeightMap, TypedSettersAverageAndExtremes) {
  TTileHeightMap m(2);
  m.SetInt16Value(0, 0, 40000);  // unclamped: wraps in 16 bits, read back signed
  EXPECT_EQ(m.GetValue(0, 0), int16_t(40000));
  EXPECT_EQ(m.Minimum, int16_t(40000));
  m.SetInt16Value(1, 0, -10);
  m.AverageInt16Value(1, 0, 30);
  EXPECT_EQ(m.GetValue(1, 0), 10);
  m.AverageInt16Value(1, 0, -3);  // 5 + (-1)
  EXPECT_EQ(m.GetValue(1, 0), 4);
  m.RecalcMinMax();
  EXPECT_EQ(m.Minimum, int16_t(40000));
  EXPECT_EQ(m.Maximum, 4);

  TTileHeightMap empty;
  empty.RecalcMinMax();
  EXPECT_EQ(empty.Minimum, 0);
  EXPECT_EQ(empty.Maximum, 0);
}

TEST(TileHeightMap, ElementConversion) {
  struct Case {
    TElementType from, to;
    std::vector<double> in;
    std::vector<int32_t> out;
  } cases[] = {
      {etInt32, etInt16, {0, 2}, {0, 32767}},
      // The highest unsigned heights clamp; they never wrap to the lowest.
      {etUInt16, etInt16, {0, 32767, 65535}, {-32767, 0, 32767}},
      {etInt16, etUInt16, {-32768, 0, 32767}, {0, 32767, 65534}},
      {etInt8, etInt16, {-5, 100}, {-5, 100}},
      {etUInt8, etInt16, {200, 7}, {200, 7}},
      {etInt16, etInt32, {-300, 300}, {-300, 300}},
      {etInt16, etInt8, {0x1234, -1}, {0x34, -1}},
      // Offset 32-bit grids are mapped from their extremes, not wrapped.
      {etInt32, etInt16, {1000, 1005, 1010}, {0, 16383, 32767}},
      {etUInt32, etUInt16, {4000000000.0, 4000000001.0}, {0, 65535}},
      // Equal values: a flat map, no division by zero.
      {etInt32, etInt16, {5, 5}, {5, 5}},
      {etInt32, etInt16, {100000, 100000}, {32767, 32767}},
      {etUInt32, etInt32, {0, 4294967295.0}, {-2147483647, 2147483647}},
      {etInt32, etUInt32, {-2147483648.0, 0}, {0, 2147483647}},
  };
  for (const Case& c : cases) {
    TMemoryBlock b(c.from, int32_t(c.in.size()), 1);
    for (size_t i = 0; i < c.in.size(); ++i) {
      uint8_t* p = b.Data() + i * b.ElementSize();
      switch (c.from) {
        case etInt8: *reinterpret_cast<int8_t*>(p) = int8_t(c.in[i]); break;
        case etUInt8: *p = uint8_t(c.in[i]); break;
        case etInt16: *reinterpret_cast<int16_t*>(p) = int16_t(c.in[i]); break;
        case etUInt16: *reinterpret_cast<uint16_t*>(p) = uint16_t(c.in[i]); break;
        case etInt32: *reinterpret_cast<int32_t*>(p) = int32_t(c.in[i]); break;
        case etUInt32: *reinterpret_cast<uint32_t*>(p) = uint32_t(c.in[i]); break;
        case etFloat: *reinterpret_cast<float*>(p) = float(c.in[i]); break;
      }
    }
    b.SetElementType(c.to);
    ASSERT_EQ(b.ElementSize(), ElementSizeOf(c.to));
    for (size_t i = 0; i < c.out.size(); ++i) {
      const uint8_t* p = b.Data() + i * b.ElementSize();
      int64_t v = 0;
      switch (c.to) {
        case etInt8: v = *reinterpret_cast<const int8_t*>(p); break;
        case etUInt8: v = *p; break;
        case etInt16: v = *reinterpret_cast<const int16_t*>(p); break;
        case etUInt16: v = *reinterpret_cast<const uint16_t*>(p); break;
        case etInt32: v = *reinterpret_cast<const int32_t*>(p); break;
        case etUInt32: v = int64_t(*reinterpret_cast<const uint32_t*>(p)) > 2147483647 ? 2147483647 : *reinterpret_cast<const uint32_t*>(p); break;
        case etFloat: v = int64_t(*reinterpret_cast<const float*>(p)); break;
      }
      EXPECT_EQ(v, c.out[i]) << int(c.from) << "->" << int(c.to) << " #" << i;
    }
  }

  // Float grids (the raw loader's path) map their extremes onto the target and clamp; NaN is low.
  const float floats[] = {-1.5f, 0.0f, 1.5f, std::numeric_limits<float>::quiet_NaN()};
  int16_t out[4];
  ConvertElements(floats, etFloat, 4, out, etInt16);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 16383);
  EXPECT_EQ(out[2], 32767);
  EXPECT_EQ(out[3], 0);
  const float flat[] = {0.5f, 0.5f};
  ConvertElements(flat, etFloat, 2, out, etInt16);
  EXPECT_EQ(out[0], 16383);
  EXPECT_EQ(out[1], 16383);

  // A heightmap conversion recomputes its extremes.
  TTileHeightMap m(2);
  m.SetValue(0, 0, -100);
  m.SetValue(1, 1, 100);
  m.SetElementType(etInt32);
  EXPECT_EQ(m.GetValue(0, 0), -100);
  EXPECT_EQ(m.Minimum, -100);
  EXPECT_EQ(m.Maximum, 100);
}

TEST(TileHeightMap, SubMaps) {
  TTileHeightMap m;
  SetRows(m, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
  TTileHeightMap sub(2, 2);
  m.GetSubMap(sub, 1, 1);
  EXPECT_EQ(Cells(sub), (std::vector<int>{6, 7, 10, 11}));
  EXPECT_EQ(sub.Int16Row(-1)[-1], 1);  // border from the cells around the window
  EXPECT_EQ(sub.Int16Row(2)[2], 12);   // beyond the map: its border
  EXPECT_EQ(sub.Minimum, 6);
  EXPECT_EQ(sub.Maximum, 11);

  TTileHeightMap patch;
  SetRows(patch, {{-1, -2}, {-3, -4}});
  m.PutSubMap(patch, 3, 2);  // only the first cell lands inside
  EXPECT_EQ(Cells(m), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1}));
  EXPECT_EQ(m.Minimum, 1);  // untouched
  TTileHeightMap other(1);
  other.Swap(patch);
  EXPECT_EQ(other.GetWidth(), 2);
  EXPECT_EQ(Cells(other), (std::vector<int>{-1, -2, -3, -4}));
  EXPECT_EQ(other.Minimum, -4);
  EXPECT_EQ(patch.GetWidth(), 1);
  other.Swap(patch);
  TAreaRect window(0, 0, 2, 2);
  m.PutSubMap(patch, window);
  EXPECT_EQ(Cells(m), (std::vector<int>{-1, -2, 3, 4, -3, -4, 7, 8, 9, 10, 11, -1}));
}

TEST(TileHeightMap, PlainNormal) {
  TTileHeightMap flat(4);
  TVector3d n = flat.GetNormal(2, 2);
  EXPECT_EQ(n, TVector3d(0, 1, 0));
  TTileHeightMap ramp;
  SetRows(ramp, {{0, 100, 200}, {0, 100, 200}, {0, 100, 200}});
  // dx = -200 x 0.01 = -2 in the interior, doubled one-sided at the edge; spacings 200.
  TVector3d c = ramp.GetNormal(1, 1);
  TVector3d e = ramp.GetNormal(0, 1);
  EXPECT_NEAR(c.x, -2 * 200 / std::sqrt(4.0 * 200 * 200 + 200.0 * 200 * 200 * 200), 1e-6);
  EXPECT_NEAR(e.x, c.x, 1e-6);
  EXPECT_EQ(c.z, 0.0f);
}

TEST(TileHeightMap, RecordRoundTripsByteForByte) {
  TTileHeightMap m(3, 2);
  m.SetValue(0, 0, -7);
  m.SetValue(2, 1, 300);
  m.Reserved = 12345;
  std::vector<uint8_t> bytes = Record(m);
  ASSERT_EQ(bytes.size(), size_t(18 + 5 * 4 * 2 + 20));
  TTileHeightMap r;
  TIMemStream in(bytes.data(), int64_t(bytes.size()));
  r.Read(in);
  EXPECT_EQ(Cells(r), Cells(m));
  EXPECT_EQ(r.Minimum, -7);
  EXPECT_EQ(r.Maximum, 300);
  EXPECT_EQ(r.Reserved, 12345);
  EXPECT_EQ(Record(r), bytes);

  // Equal stored extremes are recomputed from the cells.
  std::vector<uint8_t> same = bytes;
  const size_t tail = same.size() - 12;
  std::memset(&same[tail], 0, 8);
  TIMemStream sameIn(same.data(), int64_t(same.size()));
  r.Read(sameIn);
  EXPECT_EQ(r.Minimum, -7);
  EXPECT_EQ(r.Maximum, 300);

  TTileHeightMap empty;
  std::vector<uint8_t> emptyBytes = Record(empty);
  TIMemStream emptyIn(emptyBytes.data(), int64_t(emptyBytes.size()));
  TTileHeightMap e2(4);
  e2.Read(emptyIn);
  EXPECT_EQ(e2.BlockWidth(), 0);
}

TEST(TileHeightMap, BadRecordsFailCleanlyAndLeaveTheMap) {
  TTileHeightMap m(3, 2);
  m.SetValue(1, 1, 42);
  const std::vector<uint8_t> good = Record(m);
  TTileHeightMap keep(2);
  keep.SetValue(0, 0, 9);
  for (size_t n = 0; n < good.size(); ++n) {
    TIMemStream in(good.data(), int64_t(n));
    EXPECT_THROW(keep.Read(in), EStreamError) << n;
    EXPECT_EQ(keep.GetWidth(), 2);
    EXPECT_EQ(keep.GetValue(0, 0), 9);
  }
  auto patched = [&](size_t offset, const void* value, size_t size) {
    std::vector<uint8_t> b = good;
    std::memcpy(&b[offset], value, size);
    return b;
  };
  const int32_t one = 1, four = 4, w1 = 1, huge = 0x7FFFFFFF, negative = -3;
  const int16_t typeFloat = 6, typeBad = 9;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool version;
  } cases[] = {
      {"version 1", patched(0, &one, 4), true},
      {"size 4 for int16", patched(4, &four, 4), false},
      {"float with size 2", patched(8, &typeFloat, 2), false},
      {"unknown type", patched(8, &typeBad, 2), false},
      {"width 1", patched(10, &w1, 4), false},
      {"huge width", patched(10, &huge, 4), false},
      {"negative height", patched(14, &negative, 4), false},
  };
  std::vector<uint8_t> both = patched(10, &huge, 4);
  std::memcpy(&both[14], &huge, 4);
  for (const Case& c : cases) {
    TIMemStream in(c.bytes.data(), int64_t(c.bytes.size()));
    if (c.version)
      EXPECT_THROW(keep.Read(in), EStreamVersionError) << c.what;
    else
      EXPECT_THROW(keep.Read(in), EStreamFormatError) << c.what;
    EXPECT_EQ(keep.GetValue(0, 0), 9) << c.what;
  }
  TIMemStream overflow(both.data(), int64_t(both.size()));
  EXPECT_THROW(keep.Read(overflow), EStreamFormatError);
}

TEST(TileHeightMap, CopyInSlicesStepsToTheEndAndCopiesEveryCell) {
  // 1600 x 1500 int16 cells with their border: a little over 4.8 MB, so two slices.
  TTileHeightMap source(1600, 1500);
  for (int y = -1; y <= 1500; ++y)
    for (int x = -1; x <= 1600; ++x) source.Int16Row(y)[x] = int16_t((x * 31 + y * 17) % 30000);
  source.Minimum = -5;
  source.Maximum = 29999;
  struct TRecorder : TProgress {
    std::vector<std::pair<int64_t, int64_t>> Steps;
    bool Step(int64_t count, int64_t maximum) override {
      Steps.emplace_back(count, maximum);
      return false;  // a copy is never cut short
    }
  };
  for (bool sameShape : {false, true}) {
    TTileHeightMap copy(sameShape ? 1600 : 3, sameShape ? 1500 : 3);
    TRecorder progress;
    copy.Assign(source, &progress);
    ASSERT_EQ(copy.ByteCount(), source.ByteCount());
    EXPECT_EQ(std::memcmp(copy.Data(), source.Data(), size_t(source.ByteCount())), 0) << sameShape;
    EXPECT_EQ(copy.Minimum, -5);
    EXPECT_EQ(copy.Maximum, 29999);
    ASSERT_EQ(progress.Steps.size(), 2u);
    EXPECT_LT(progress.Steps[0].first, progress.Steps[1].first);
    EXPECT_EQ(progress.Steps[1].first, source.ByteCount());
    EXPECT_EQ(progress.Steps[1].second, source.ByteCount());
  }
  // Without a progress the copy is the plain one.
  TTileHeightMap plain;
  plain.Assign(source, nullptr);
  EXPECT_EQ(std::memcmp(plain.Data(), source.Data(), size_t(source.ByteCount())), 0);
}

TEST(DibBitmap, BlankSizeCarriesNothingOver) {
  TDibBitmap picture(3, 2, TPixelFormat::pf32Bit);
  std::memset(picture.ScanLine(0), 0x7F, size_t(picture.BytesPerLine()) * 2);
  picture.SetSizeBlank(5, 4);
  EXPECT_EQ(picture.Width(), 5);
  EXPECT_EQ(picture.Height(), 4);
  EXPECT_EQ(picture.BytesPerLine(), 20);
  for (int y = 0; y < 4; ++y)
    for (int i = 0; i < 20; ++i) ASSERT_EQ(picture.ScanLine(y)[i], 0) << y << " " << i;
  // Asked again at the same size the picture is blanked too; a 24-bit picture keeps its padded lines.
  picture.ScanLine(1)[3] = 9;
  picture.SetSizeBlank(5, 4);
  EXPECT_EQ(picture.ScanLine(1)[3], 0);
  TDibBitmap rgb(1, 1);
  rgb.SetSizeBlank(3, 2);
  EXPECT_EQ(rgb.BytesPerLine(), 12);
  rgb.SetSizeBlank(-1, 2);
  EXPECT_TRUE(rgb.IsEmpty());
}
