// The GIS import fed every offered format cut short and damaged, as a decoder is fed every prefix
// of a valid buffer: for each driver the import offers that GDAL can write, a small raster written
// by GDAL, cut at every sixteenth of its length, one byte short, and with a byte of its data flipped.
// Each is refused, the map as it was, or read whole with every sample the file holds, never with a
// row the file does not hold.
#include <gtest/gtest.h>

#include <gdal_priv.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FormatTestSupport.h"
#include "GISSweepFixtures.h"
#include "platform/Dialogs.h"
#include "plugins/mapwell/RasterImport.h"
#include "tests/plugins/FakeHost.h"

using namespace lwfmt;
namespace fs = std::filesystem;

namespace {

using namespace lwgis;

// What GDAL itself reads of the file's last band, as the import makes heights of it (the value
// read as a 32-bit integer, times the scale, plus the offset, truncated); empty when GDAL fails.
std::vector<int16_t> GdalHeights(const std::string& path, int& width, int& height) {
  CPLPushErrorHandler(CPLQuietErrorHandler);
  TDataset data(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, OfferedRasterDrivers()));
  std::vector<int16_t> heights;
  if (data && data->GetRasterCount() > 0) {
    width = data->GetRasterXSize(), height = data->GetRasterYSize();
    GDALRasterBand* band = data->GetRasterBand(data->GetRasterCount());
    std::vector<int32_t> values(size_t(width) * size_t(height));
    if (band->RasterIO(GF_Read, 0, 0, width, height, values.data(), width, height, GDT_Int32, 0, 0) == CE_None) {
      const double scale = band->GetScale(), offset = band->GetOffset();
      int hasNoData = 0;
      const double noData = band->GetNoDataValue(&hasNoData);
      for (int32_t v : values)
        heights.push_back(hasNoData && double(v) == noData ? int16_t(0) : int16_t(std::trunc(v * scale + offset)));
    }
  }
  CPLPopErrorHandler();
  return heights;
}

// What an import into a fresh 6 x 5 map leaves: the map, the error messages and whether anything
// else was said.
struct TOutcome {
  std::vector<int16_t> Heights;
  int Width = 0, Height = 0;
  std::vector<std::string> Errors;
  bool Informed = false;  // the heights were moved or spread, and the user told
  std::vector<std::string> Log;
};

constexpr int16_t kUntouched = -7;

TOutcome Import(const std::string& path) {
  TScopedScriptedDialogs dialogs;
  TFakeHost doc{6, 5};
  std::fill(doc.Heights.begin(), doc.Heights.end(), kUntouched);
  ImportRaster(doc.Table, path, 0, 0);
  TOutcome o{doc.Heights, doc.Width, doc.Height, {}, false, doc.Log};
  for (const auto& m : dialogs.Messages) {
    if (m.Type == TMsgDlgType::Error) o.Errors.push_back(m.Text);
    else o.Informed = true;
  }
  return o;
}

class TGISTruncationSweep : public ::testing::TestWithParam<std::string> {
protected:
  TTempDir Dir{"gis-sweep"};
};

TEST_P(TGISTruncationSweep, EveryCutAndDamageIsRefusedOrReadWhole) {
  const std::string driver = GetParam();
  const std::string path = WriteSweepRaster(driver, Dir.Path);
  ASSERT_FALSE(path.empty()) << driver << " wrote nothing";
  // The whole file: read whole, as GDAL reads it.
  int width = 0, height = 0;
  const std::vector<int16_t> source = GdalHeights(path, width, height);
  ASSERT_EQ(source.size(), size_t(width) * size_t(height)) << "GDAL reads its own file";
  const TOutcome whole = Import(path);
  ASSERT_TRUE(whole.Errors.empty()) << whole.Errors[0];
  ASSERT_EQ(whole.Width, width);
  ASSERT_EQ(whole.Height, height);
  ASSERT_EQ(whole.Heights, source);

  const std::string data = DataFile(path);
  const std::vector<uint8_t> bytes = ReadFile(data);
  ASSERT_GT(bytes.size(), 16u);
  for (const TDamage& c : SweepDamages(bytes)) {
    SCOPED_TRACE(driver + ", " + data + " " + c.What);
    WriteFile(data, c.Bytes);
    const TOutcome o = Import(path);
    if (!o.Errors.empty()) {
      ASSERT_EQ(o.Errors.size(), 1u);
      EXPECT_TRUE(o.Errors[0] == "The file could not be read: " + path || o.Errors[0] == "File type not recognised")
          << o.Errors[0];
      EXPECT_FALSE(o.Informed);
      EXPECT_EQ(o.Heights, std::vector<int16_t>(30, kUntouched)) << "the map as it was";
      EXPECT_TRUE(o.Log.empty()) << o.Log[0];
      continue;
    }
    // Read whole: every row, each sample what the file holds.
    ASSERT_EQ(o.Width, width);
    ASSERT_EQ(o.Height, height);
    if (!c.Flipped) {
      EXPECT_EQ(o.Heights, source) << "a cut file read with samples it does not hold";
      continue;
    }
    int w = 0, h = 0;
    const std::vector<int16_t> held = GdalHeights(path, w, h);
    ASSERT_FALSE(held.empty()) << "imported what GDAL cannot read whole";
    if (!o.Informed) {
      EXPECT_EQ(o.Heights, held);
    }
  }
  WriteFile(data, bytes);
}

INSTANTIATE_TEST_SUITE_P(Offered, TGISTruncationSweep, ::testing::ValuesIn([] {
                           std::vector<std::string> drivers = SweptDrivers();
                           for (const TStandIn& s : kStandIns)
                             if (std::string(s.Fixture) == "text") drivers.emplace_back(s.Driver);
                           return drivers;
                         }()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Every offered driver is swept, with a file GDAL writes or through its stand-in; each stand-in
// made by another driver is one the sweep writes.
TEST(GISTruncationSweep, EveryOfferedDriverIsSweptOrHasItsStandIn) {
  const std::vector<std::string> swept = SweptDrivers();
  auto isSwept = [&](const std::string& name) { return std::find(swept.begin(), swept.end(), name) != swept.end(); };
  for (const char* const* d = OfferedRasterDrivers(); *d; ++d) {
    SCOPED_TRACE(*d);
    const TStandIn* standIn = StandInFor(*d);
    if (!standIn) {
      EXPECT_TRUE(isSwept(*d)) << "neither written by GDAL here nor given a stand-in";
      continue;
    }
    const std::string fixture = standIn->Fixture;
    if (!fixture.empty() && fixture != "text") {
      EXPECT_TRUE(isSwept(fixture)) << fixture;
    }
  }
}

}  // namespace
