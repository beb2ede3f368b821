// quillgrid: terrain to and from DarkBASIC matrices. The export cuts the heightmap into tiles that
// share their edge rows and columns, writes each as a .dbm height file with the matching part of
// the texture as a 24-bit .bmp, and lists them all in a .gdb file; the import reads one .dbm tile
// into the heightmap's top-left corner.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "components/NumberEdit.h"
#include "foundation/FileFormats.h"
#include "foundation/Progress.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "platform/WindowWork.h"
#include "plugins/common/BmpFile.h"
#include "plugins/common/ByteFile.h"
#include "plugins/common/PluginFrame.h"
#include "plugins/quillgrid/DBExportForm.h"
#include "plugins/quillgrid/DarkBasicMatrix.h"

namespace {

using lwplugin::TByteWriter;

// A w x h rectangle of the texture copy (red, green, blue, alpha; stride pixels from one row to the
// next) as a 24-bit bitmap: blue, green, red, alpha dropped.
std::vector<uint8_t> TileBitmap(int32_t w, int32_t h, int32_t stride, const uint8_t* first) {
  lwplugin::TBmpImage image = lwplugin::MakeBmp(w, h, 24);
  for (int32_t j = 0; j < h; ++j) {
    const uint8_t* src = first + size_t(j) * size_t(stride) * 4;
    uint8_t* dst = image.Row(j);
    for (int32_t i = 0; i < w; ++i) {
      dst[3 * i] = src[4 * i + 2];
      dst[3 * i + 1] = src[4 * i + 1];
      dst[3 * i + 2] = src[4 * i];
    }
  }
  return lwplugin::EncodeBmp(image);
}

// The segments of tile t of n that start every `step` samples; the last tile ends on the map's last
// sample, so no row or column is left out and none beyond the map is read.
int32_t TileSegments(int32_t t, int32_t n, int32_t step, int32_t samples) {
  if (t < n - 1) return step;
  return std::max(samples - 1 - step * (n - 1), 0);
}

// What one export writes, settled from the window and the map's size before anything is built.
struct TDarkBasicPlan {
  std::string Folder, Prefix;
  int32_t W = 0, H = 0, Mx = 1, My = 1, Sx0 = 0, Sz0 = 0, TexW = 0, TexH = 0;
  const uint8_t* Pixels = nullptr;  // the texture copy (red, green, blue, alpha), held by the caller
  // The format holds tiles of at most 70 segments a side (always so with the window's tiling).
  bool Heights() const { return W > 0 && H > 0 && Sx0 >= 0 && Sz0 >= 0 && Sx0 <= 70 && Sz0 <= 70; }
  bool Texture() const { return Pixels && TexW > 0 && TexH > 0; }
  // A tile's base name: the prefix, "_", tx, "_", ty.
  std::string TileBase(int32_t tx, int32_t ty) const {
    return Prefix + "_" + std::to_string(tx) + "_" + std::to_string(ty);
  }
  std::string TileFile(int32_t tx, int32_t ty, const char* extension) const {
    return Folder + TileBase(tx, ty) + extension;
  }
  std::string ListFile() const { return Folder + Prefix + ".gdb"; }
  // Every file, in the order DarkBasicFiles builds them: each tile's heights and picture, then the
  // list. A tile's .bmp only with a texture, its .dbm only for a tiling the format holds.
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (int32_t ty = 0; ty < My; ++ty)
      for (int32_t tx = 0; tx < Mx; ++tx) {
        if (Heights()) paths.push_back(TileFile(tx, ty, ".dbm"));
        if (Texture()) paths.push_back(TileFile(tx, ty, ".bmp"));
      }
    paths.push_back(ListFile());
    return paths;
  }
};

// The plan of the window's export; texture receives the copy of the texture's pixels.
TDarkBasicPlan PlanOf(TPluginHostTable* host, const TDBExportForm& form, lwplugin::THostBlock& texture) {
  TDarkBasicPlan plan;
  plan.Folder = form.OutputFolder();
  plan.Prefix = form.Prefix();
  plan.W = host->GetHeightMapWidth();
  plan.H = host->GetHeightMapHeight();
  plan.Mx = std::max(form.Mx->GetIntValue(), 1);
  plan.My = std::max(form.My->GetIntValue(), 1);
  plan.Sx0 = form.XRes->GetIntValue() - 1;
  plan.Sz0 = form.YRes->GetIntValue() - 1;
  texture.Release();
  host->GetTexture(&plan.TexW, &plan.TexH, texture.BlockSlot());
  plan.Pixels = static_cast<const uint8_t*>(texture.Get());
  return plan;
}

// Every file of the export as the plan names them, heights read from the host; each tile made
// steps progress. Nothing when progress stopped it.
std::optional<std::vector<TFileBytes>> DarkBasicFiles(TPluginHostTable* host, const TDarkBasicPlan& plan,
                                                      TProgress& progress) {
  const int32_t w = plan.W, h = plan.H, mx = plan.Mx, my = plan.My;
  const float terrainWidth = host->GetTerrainWidth();
  const float terrainDepth = host->GetTerrainDepth();
  const int32_t tw = static_cast<int32_t>(terrainWidth);
  const int32_t td = static_cast<int32_t>(terrainDepth);
  const double scale = host->GetHeightScale();
  std::vector<TFileBytes> files;

  // Each tile's picture is made right after its heights, so the host, which learns how far the
  // export is from the heights it reads, sees it move over the whole export.
  const int32_t texW = plan.TexW, texH = plan.TexH;
  const bool texture = plan.Texture();
  const int32_t tileW = texture ? texW / mx + (texW % mx != 0 ? 1 : 0) : 0;
  const int32_t tileH = texture ? texH / my + (texH % my != 0 ? 1 : 0) : 0;
  const bool heights = plan.Heights();

  int32_t rowOff = 0;
  for (int32_t ty = 0; ty < my; ++ty) {
    const int32_t sz = TileSegments(ty, my, plan.Sz0, h);
    const float depth = heights ? float(double(sz + 1) / h * td) : 0.0f;
    int32_t colOff = 0;
    for (int32_t tx = 0; tx < mx; ++tx) {
      if (heights) {
        const int32_t sx = TileSegments(tx, mx, plan.Sx0, w);
        TByteWriter out;
        out.I32(sx);
        out.I32(sz);
        out.F32(float(double(sx + 1) / w * tw));
        out.F32(depth);
        for (int32_t r = 0; r <= sz; ++r)
          for (int32_t c = 0; c <= sx; ++c)
            out.F32(float(double(host->GetHeight(std::min(colOff + c, w - 1), std::min(rowOff + r, h - 1))) * scale));
        files.push_back({plan.TileFile(tx, ty, ".dbm"), std::move(out.Bytes())});
        colOff += sx;
      }
      // Texture tiles: each starts on the last column (row) of the one before, like the heights.
      if (texture) {
        const int32_t y0 = std::min(ty * std::max(tileH - 1, 0), texH - 1);
        const int32_t th = std::min(ty == my - 1 ? texH - y0 : tileH, texH - y0);
        const int32_t x0 = std::min(tx * std::max(tileW - 1, 0), texW - 1);
        const int32_t tileWidth = std::min(tx == mx - 1 ? texW - x0 : tileW, texW - x0);
        const uint8_t* first = plan.Pixels + (size_t(y0) * size_t(texW) + size_t(x0)) * 4;
        files.push_back({plan.TileFile(tx, ty, ".bmp"), TileBitmap(tileWidth, th, texW, first)});
      }
      if (!progress.Step(int64_t(ty) * mx + tx + 1, int64_t(mx) * my)) return std::nullopt;
    }
    if (heights) rowOff += sz;
  }

  TByteWriter list;
  list.F32(terrainDepth);
  list.F32(terrainWidth);
  list.I32(my);
  list.I32(mx);
  for (int32_t ty = 0; ty < my; ++ty) {
    for (int32_t tx = 0; tx < mx; ++tx) {
      list.CString(plan.TileBase(tx, ty) + ".dbm");
      list.CString(plan.TileBase(tx, ty) + ".bmp");
    }
  }
  files.push_back({plan.ListFile(), std::move(list.Bytes())});
  return files;
}

// The share of the export's bar that making the tiles takes (reading the heights, cutting the
// pictures); writing them takes the rest.
constexpr double kBuiltShare = 0.7;

void ExportDarkBasic(TPluginHostTable* host) {
  TDBExportForm form(host);
  form.SetDefaultTiling(host->GetHeightMapWidth(), host->GetHeightMapHeight());
  // Asked before anything is built (the heights and pictures are the slow part), about the files
  // this export makes, so No costs nothing; a prefix too long for their names is refused there
  // too. Then written while the window is open, all files or none: a failure names each file with
  // the system's reason and leaves the window with what was typed.
  TDarkBasicPlan plan;
  lwplugin::THostBlock texture(host);
  form.MayWrite = [&] {
    plan = PlanOf(host, form, texture);
    const std::vector<std::string> paths = plan.Paths();
    return ExportFilesMayBeWrittenOrSay("terrain", paths);
  };
  form.Write = [&] {
    // The tiles are made and written as one work of the window: Abort is offered from the first
    // tile, and stops the export with nothing written.
    TWindowWorkSteps steps;
    TProgressPart building(&steps, 0.0, kBuiltShare), writing(&steps, kBuiltShare, 1.0);
    std::optional<std::vector<TFileBytes>> files = DarkBasicFiles(host, plan, building);
    return files && lwplugin::SaveFilesOrSay(std::move(*files), &writing);
  };
  if (form.ShowModal() == TModalResult::OK) MessageDlg("Export Complete", TMsgDlgType::Information, mbOK);
}

void ImportDarkBasic(TPluginHostTable* host) {
  const auto name = lwplugin::AskHostFile(host, false, kDarkBasicFilter);
  if (!name) return;
  std::vector<uint8_t> bytes;
  if (!lwplugin::LoadFile(*name, bytes)) return;
  ReadDarkBasicMatrix(*host, bytes);
}

const lwplugin::TEntryDef kEntries[] = {
    {"Save As DarkBasic Matrix...", lwplugin::kAuthor, "Export as Dark Basic Matrix", pkExporter, ExportDarkBasic},
    {"Import From DarkBasic Matrix...", lwplugin::kAuthor, "Import from a Dark Basic Matrix .dbm file", pkImporter,
     ImportDarkBasic},
};

}  // namespace

LW_PLUGIN_DEFINE_MODULE(kEntries)
