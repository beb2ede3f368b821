// The GIS import's reader as its callers other than the program use it: read in this process (the
// fuzzer's way), it gives what the reader process gives; and a cancel from the progress ends the
// read with the map as it was and nothing said.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/plugins/FakeHost.h"
#include "FormatTestSupport.h"
#include "GISClaimFixtures.h"
#include "platform/Dialogs.h"
#include "plugins/mapwell/HeaderClaims.h"
#include "plugins/mapwell/RasterImport.h"

using namespace lwfmt;

namespace {

// Answers every step with Going; counts the steps and whether it heard the end.
struct TScriptedProgress : TRasterReadProgress {
  bool Going = true;
  int Steps = 0;
  bool Over = false;
  bool Step(int64_t, int64_t) override {
    ++Steps;
    return Going;
  }
  void Finished() override { Over = true; }
};

TEST(RasterReader, InThisProcessItReadsAsTheReaderProcessDoes) {
  TTempDir dir("gis-reader");
  lwgis::TNetcdfDem dem;
  dem.Cols = 20;
  dem.Rows = 10;
  const lwgis::TStripTiff damaged = lwgis::TStripTiff::Deflated(64, 8);
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"dem.nc", dem.Bytes()}, {"strips.tif", lwgis::TStripTiff{64}.Bytes()}, {"damaged.tif", damaged.DamagedLastStrip()}};
  // What an import into a document of its own leaves: its heights, its calls and the messages.
  // (One fake document at a time: the host table reaches the latest.)
  struct TResult {
    std::vector<int16_t> Heights;
    std::vector<std::string> Log, Said;
  };
  auto import = [](const std::string& file, TRasterReader reader) {
    TScopedScriptedDialogs dialogs;
    TFakeHost doc{6, 5};
    ImportRaster(doc.Table, file, 1, 2, nullptr, reader);
    TResult r{doc.Heights, doc.Log, {}};
    for (const auto& m : dialogs.Messages) r.Said.push_back(m.Text);
    return r;
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string file = dir.File(name);
    WriteFile(file, bytes);
    const TResult process = import(file, TRasterReader::Process), here = import(file, TRasterReader::InProcess);
    EXPECT_EQ(here.Said, process.Said);
    EXPECT_EQ(here.Heights, process.Heights);
    EXPECT_EQ(here.Log, process.Log);
    EXPECT_EQ(process.Said.empty(), name != "damaged.tif");
  }
}

TEST(RasterReader, ACancelEndsTheReadAndKeepsNothing) {
  TTempDir dir("gis-cancel");
  const std::string file = dir.File("strips.tif");
  WriteFile(file, lwgis::TStripTiff{256}.Bytes());
  for (TRasterReader reader : {TRasterReader::Process, TRasterReader::InProcess}) {
    TScopedScriptedDialogs dialogs;
    TFakeHost doc{6, 5};
    const std::vector<int16_t> before = doc.Heights;
    TScriptedProgress progress;
    progress.Going = false;
    ImportRaster(doc.Table, file, 0, 0, &progress, reader);
    EXPECT_GE(progress.Steps, 1);
    EXPECT_TRUE(progress.Over);
    EXPECT_TRUE(dialogs.Messages.empty()) << dialogs.Messages[0].Text;
    EXPECT_EQ(doc.Heights, before);
    EXPECT_TRUE(doc.Log.empty()) << doc.Log[0];
  }
}

}  // namespace

// An HDF4 file whose vdata header claims a name longer than the header holds is refused before the
// HDF4 library opens it (the library copies such a name into a fixed buffer and crashed the
// reader); one the HDF4 writer of GDAL made is left to GDAL.
TEST(RasterReader, AnHdf4HeaderClaimingMoreThanItHoldsIsRefusedBeforeItIsOpened) {
  TTempDir dir("gis-hdf4");
  TPack p;
  const uint8_t head[] = {0x0e, 0x03, 0x13, 0x01,  // the mark
                          0x00, 0x01, 0, 0, 0, 0,  // one descriptor, no next block
                          0x07, 0xaa, 0x00, 0x01, 0, 0, 0, 22, 0, 0, 0, 16,  // a vdata header, 16 bytes at 22
                          0, 0, 0, 0, 0, 1, 0, 2, 0, 0,  // interlace, one record of 2 bytes, no fields
                          0x7f, 0xff, 0, 0, 0, 0};  // a name of 32767 bytes
  p.Raw(head, sizeof head);
  const std::string damaged = dir.File("claims.hdf");
  WriteFile(damaged, p.Bytes);
  EXPECT_FALSE(HeaderClaimsFit(damaged));
  const std::string whole = dir.File("whole.hdf");
  ShellOutput("gdal_create -q -of HDF4Image -outsize 8 4 -ot Int16 -burn 3 " + Quote(whole) + " 2>&1");
  ASSERT_GT(ReadFile(whole).size(), 100u);
  EXPECT_TRUE(HeaderClaimsFit(whole));
  TScopedScriptedDialogs dialogs;
  TFakeHost doc{6, 5};
  const std::vector<int16_t> before = doc.Heights;
  ImportRaster(doc.Table, damaged, 0, 0, nullptr, TRasterReader::InProcess);
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, "The file could not be read: " + damaged);
  EXPECT_EQ(doc.Heights, before);
}
