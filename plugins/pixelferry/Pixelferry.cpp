// pixelferry: the heightmap as a grey-scale bitmap and back. The picture's top row is heightmap row
// 0 and its left column is column 0.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "plugins/common/BmpFile.h"
#include "plugins/common/ByteFile.h"
#include "plugins/common/PluginFrame.h"
#include "plugins/pixelferry/BitmapExporterForm.h"

namespace {

using lwplugin::TBmpImage;

// The heightmap as the picture the window chose: grey levels from the lowest height (0) to the
// highest (255), with the seamless row and column when asked.
std::vector<uint8_t> HeightsAsBmp(TPluginHostTable* host, int depthIndex, bool seamless) {
  const int32_t w = host->GetHeightMapWidth();
  const int32_t h = host->GetHeightMapHeight();
  int32_t lo = 0, hi = 0;
  host->GetMinMaxHeight(&lo, &hi);
  const int64_t d = int64_t(hi) - lo;

  const int32_t bits = depthIndex == 0 ? 8 : 24;
  TBmpImage image = lwplugin::MakeBmp(seamless ? w + 1 : w, seamless ? h + 1 : h, bits);
  const int32_t bpp = image.BytesPerPixel();
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = image.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      // Scaled in whole numbers, so the highest height becomes 255 exactly.
      const int64_t above = int64_t(host->GetHeight(x, y)) - lo;
      const uint8_t v = uint8_t(d > 0 ? above * 255 / d : above);
      for (int32_t k = 0; k < bpp; ++k) row[x * bpp + k] = v;
    }
  }
  if (seamless) {
    std::copy(image.Row(0), image.Row(0) + size_t(w) * bpp, image.Row(h));
    for (int32_t y = 0; y <= h; ++y)
      std::copy(image.Row(y), image.Row(y) + bpp, image.Row(y) + size_t(w) * bpp);
  }
  return lwplugin::EncodeBmp(image);
}

void ExportBitmap(TPluginHostTable* host) {
  std::string fileName;
  int depthIndex = 0;
  bool seamless = false;
  TBitmapExporterForm form(host, fileName, depthIndex, seamless);
  // Written while the window is open: a file that cannot be written is named with the reason and
  // the window stays, with what was typed.
  form.Write = [&] {
    if (host->GetHeightMapWidth() <= 0 || host->GetHeightMapHeight() <= 0) return true;
    return lwplugin::SaveFilesOrSay({{fileName, HeightsAsBmp(host, depthIndex, seamless)}});
  };
  form.ShowModal();
}

void ImportBitmap(TPluginHostTable* host) {
  const auto name = lwplugin::AskHostFile(host, false, "Bitmap files(*.bmp)|*.bmp");
  if (!name) return;
  const int32_t w = host->GetHeightMapWidth();
  const int32_t h = host->GetHeightMapHeight();
  std::vector<uint8_t> bytes;
  if (!lwplugin::LoadFile(*name, bytes)) throw lwplugin::EDamagedFile("the bitmap file cannot be read");
  // The whole picture is read and checked before the first height changes.
  const TBmpImage image = lwplugin::DecodeBmp(bytes);
  if (image.Width != w || image.Height != h) {
    MessageDlg("Height map dimensions do not match the bitmap's - Width : " + std::to_string(image.Width) +
                   ", Height : " + std::to_string(image.Height) + ". Resize the heightmap to these dimensions.",
               TMsgDlgType::Error, mbOK);
    return;
  }
  if (image.BitsPerPixel != 8 && image.BitsPerPixel != 24) {
    MessageDlg("This importer only supports 8 bit and 24 bit bitmaps.", TMsgDlgType::Error, mbOK);
    return;
  }
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = image.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      if (image.BitsPerPixel == 8) {
        host->SetHeight(x, y, row[x]);  // the index itself; the colour table plays no part
      } else {
        const uint8_t* p = row + 3 * x;
        host->SetHeight(x, y, (int32_t(p[0]) + p[1] + p[2]) / 3);
      }
    }
  }
}

const lwplugin::TEntryDef kEntries[] = {
    {"Export Terrain as Bitmap...", lwplugin::kAuthor, "Export heightmap as a bitmap file", pkExporter, ExportBitmap},
    {"Import Terrain from Bitmap...", lwplugin::kAuthor, "Import heightmap from a bitmap file", pkImporter,
     ImportBitmap},
};

}  // namespace

LW_PLUGIN_DEFINE_MODULE(kEntries)
