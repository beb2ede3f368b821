#pragma once
// What a GIS file that the look before GDAL opens it refuses must show a person.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "plugins/mapwell/HeaderClaims.h"
#include "plugins/mapwell/RasterImport.h"
#include "tests/plugins/FakeHost.h"

// A damaged file the header check refuses: its import says so, naming it, and leaves the map alone.
inline void ExpectRefusedBeforeItIsOpened(const std::string& damaged) {
  EXPECT_FALSE(HeaderClaimsFit(damaged));
  TScopedScriptedDialogs dialogs;
  TFakeHost doc{6, 5};
  const std::vector<int16_t> before = doc.Heights;
  ImportRaster(doc.Table, damaged, 0, 0, nullptr, TRasterReader::InProcess);
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, "The file could not be read: " + damaged);
  EXPECT_EQ(doc.Heights, before);
}
