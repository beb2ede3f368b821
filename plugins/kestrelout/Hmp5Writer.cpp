#include "plugins/kestrelout/Hmp5Writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/Paths.h"
#include "foundation/Progress.h"
#include "foundation/SafeFile.h"
#include "foundation/Streams.h"
#include "foundation/image/ImageFileIO.h"
#include "foundation/geometry/MdlVertexNormals.h"

THmp5Span Hmp5TileSamples(int32_t n, int32_t m, int32_t t) {
  THmp5Span s;
  if (n <= 0 || m <= 0 || t < 0 || t >= m) return s;
  const int32_t step = n / m;
  s.Offset = t * step;
  s.Count = t < m - 1 ? step + 1 : n - step * (m - 1);
  return s;
}

THmp5Span Hmp5SkinPixels(int32_t size, int32_t m, int32_t t) {
  THmp5Span s;
  if (size <= 0 || m <= 0 || t < 0 || t >= m) return s;
  int32_t skin = size / m;
  int32_t last = skin;
  if (size % m != 0) {
    ++skin;
    last = size - (m - 1) * skin;
  }
  s.Offset = t * (skin - 1);
  s.Count = t < m - 1 ? skin : last;
  // A texture narrower than the tile count would give negative or empty skins reaching outside
  // it; keep every skin inside the texture and at least one pixel wide.
  s.Offset = std::clamp(s.Offset, 0, size - 1);
  s.Count = std::clamp(s.Count, 1, size - s.Offset);
  return s;
}

bool IsPowerOfTwo(int32_t v) {
  return v > 0 && (v & (v - 1)) == 0;
}

void WriteHmp5Skin(TOStreamBase& out, const uint8_t* pixels, int32_t sw, int32_t sh, int32_t stride,
                   int32_t step, bool alpha) {
  if (!pixels || step < 1) return;
  std::vector<uint8_t> row;
  row.reserve(static_cast<size_t>((sw + step - 1) / step) * 4);
  for (int32_t y = 0; y < sh; y += step) {
    row.clear();
    const uint8_t* line = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride) * 4;
    for (int32_t x = 0; x < sw; x += step) {
      const uint8_t* p = line + static_cast<size_t>(x) * 4;
      row.push_back(p[2]);
      row.push_back(p[1]);
      row.push_back(p[0]);
      if (alpha) row.push_back(255);
    }
    out.WriteData(row.data(), static_cast<int32_t>(row.size()));
  }
}

std::optional<float> WriteHmp5Tile(TOStreamBase& out, const TPluginHostTable& host, const THmp5Tile& tile,
                                   TProgress* progress) {
  const int32_t w = host.GetHeightMapWidth();
  const int32_t h = host.GetHeightMapHeight();
  const float scale = host.GetHeightScale();
  const int64_t rowsRead = 2 * int64_t(std::max(tile.Ny, 0));

  int32_t lo = 32767, hi = -32767;
  for (int32_t r = 0; r < tile.Ny; ++r) {
    for (int32_t i = 0; i < tile.Nx; ++i) {
      const int32_t s = host.GetHeight(tile.XOff + i, tile.YOff + r);
      lo = std::min(lo, s);
      hi = std::max(hi, s);
    }
    if (progress && !progress->Step(r + 1, rowsRead)) return std::nullopt;
  }

  // A tile of one sample along an axis has no spacing; give it the whole extent rather than an
  // infinite one.
  const float dx = tile.Nx > 1 ? tile.TileW / static_cast<float>(tile.Nx - 1) : tile.TileW;
  const float dy = tile.Ny > 1 ? tile.TileD / static_cast<float>(tile.Ny - 1) : tile.TileD;

  out.WriteData("HMP5", 4);
  out << int32_t(2);
  out << tile.TileW / 65536.0f << tile.TileD / 65536.0f << scale;
  out << -tile.TileW / 2.0f << -tile.TileD / 2.0f << 0.0f;
  out << 0.0f << dx << dy << static_cast<float>(tile.Nx);
  out << int32_t(1) << int32_t(0) << int32_t(0) << tile.Nx * tile.Ny << int32_t(0);
  out << int32_t(1) << int32_t(0) << int32_t(0) << int32_t(0);

  out << int32_t((tile.Alpha ? 5 : 4) + (tile.Mip ? 8 : 0)) << tile.SkinW << tile.SkinH;
  WriteHmp5Skin(out, tile.Skin, tile.SkinW, tile.SkinH, tile.TextureW, 1, tile.Alpha);
  if (tile.Mip)
    for (int32_t step : {2, 4, 8}) WriteHmp5Skin(out, tile.Skin, tile.SkinW, tile.SkinH, tile.TextureW, step, tile.Alpha);

  out << int32_t(2);
  out << uint16_t(0) << uint16_t(0) << uint16_t(0) << uint8_t(0) << uint8_t(0);
  const int32_t span = std::max(0, hi - lo);
  out << uint16_t(65535) << uint16_t(65535) << static_cast<uint16_t>(std::min(span, 65535)) << uint8_t(0)
      << uint8_t(0);
  char name[16] = "Kor-terrain";
  out.WriteData(name, 16);

  // Normals are sampled at the vertices' positions as fractions of the whole map, stepping by
  // running 32-bit sums as the vertices advance.
  const float du = w > 1 ? 1.0f / static_cast<float>(w - 1) : 0.0f;
  const float dv = h > 1 ? 1.0f / static_cast<float>(h - 1) : 0.0f;
  float v = static_cast<float>(tile.YOff) * dv;
  std::vector<uint8_t> row(static_cast<size_t>(std::max(tile.Nx, 0)) * 4);
  for (int32_t r = 0; r < tile.Ny; ++r) {
    float u = static_cast<float>(tile.XOff) * du;
    for (int32_t i = 0; i < tile.Nx; ++i) {
      float n[3] = {0, 0, 0};
      host.GetNormal(u, v, n);
      const uint16_t height = static_cast<uint16_t>(host.GetHeight(tile.XOff + i, tile.YOff + r) - lo);
      uint8_t* rec = row.data() + static_cast<size_t>(i) * 4;
      rec[0] = static_cast<uint8_t>(height & 0xFF);
      rec[1] = static_cast<uint8_t>(height >> 8);
      rec[2] = NearestNormalIndex(n);
      rec[3] = 0;
      u = u + du;
    }
    out.WriteData(row.data(), static_cast<int32_t>(row.size()));
    v = v + dv;
    if (progress && !progress->Step(tile.Ny + r + 1, rowsRead)) return std::nullopt;
  }
  return static_cast<float>(lo) * scale;
}

std::string FormatListFloat(float value) {
  const double d = static_cast<double>(value);
  char buf[64];
  if (!std::isfinite(d)) {
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
  }
  if (d == 0.0) return "0";
  const double a = std::fabs(d);
  if (a >= 0.00001 && a < 1e15) {
    // Fixed notation with 15 significant digits, trailing zeros dropped.
    std::snprintf(buf, sizeof buf, "%.14e", d);
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    std::snprintf(buf, sizeof buf, "%.*f", std::max(0, 14 - exponent), d);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
    }
    return s;
  }
  // Scientific: mantissa with up to 15 significant digits, "E", the exponent without padding.
  std::snprintf(buf, sizeof buf, "%.14e", d);
  std::string s = buf;
  const size_t e = s.find('e');
  std::string mantissa = s.substr(0, e);
  const int exponent = std::atoi(s.c_str() + e + 1);
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  return mantissa + "E" + std::to_string(exponent);
}

namespace {

// The texture copy the host lends for the run, released through the host's allocator.
class THostTexture {
public:
  explicit THostTexture(const TPluginHostTable& host) : FHost(host) {
    void* pixels = nullptr;
    int32_t w = 0, h = 0;
    host.GetTexture(&w, &h, &pixels);
    FPixels = static_cast<uint8_t*>(pixels);
    if (FPixels && w > 0 && h > 0) {
      Width = w;
      Height = h;
      Pixels = FPixels;
    }
  }
  ~THostTexture() { FHost.HostFree(FPixels); }
  THostTexture(const THostTexture&) = delete;
  THostTexture& operator=(const THostTexture&) = delete;

  // Without a texture every tile gets a one-pixel white skin, so the tiles stay loadable.
  int32_t Width = 1, Height = 1;
  const uint8_t* Pixels = kWhite;

private:
  static constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
  const TPluginHostTable& FHost;
  uint8_t* FPixels = nullptr;
};

// With more tiles than sample gaps a tile would have a single sample and no spacing, and the tiles
// would pile up on one another: at most one tile per gap.
int32_t TileCount(int32_t tiles, int32_t samples) { return std::clamp(tiles, 1, std::max(1, samples - 1)); }

std::string TileName(const std::string& prefix, int32_t tx, int32_t ty) {
  return prefix + "_" + std::to_string(tx) + "_" + std::to_string(ty) + ".hmp";
}

std::string ListPath(const THmp5ExportSettings& settings) {
  return JoinPath(settings.Folder, settings.Prefix + ".txt");
}

}  // namespace

std::vector<std::string> Hmp5ExportFiles(int32_t w, int32_t h, const THmp5ExportSettings& settings) {
  std::vector<std::string> files;
  const int32_t mx = TileCount(settings.TilesX, w);
  const int32_t my = TileCount(settings.TilesY, h);
  for (int32_t ty = 0; ty < my; ++ty)
    for (int32_t tx = 0; tx < mx; ++tx) files.push_back(JoinPath(settings.Folder, TileName(settings.Prefix, tx, ty)));
  files.push_back(ListPath(settings));
  return files;
}

THmp5ExportResult ExportHmp5Tiles(const TPluginHostTable& host, const THmp5ExportSettings& settings,
                                  TProgress* progress) {
  THmp5ExportResult result;
  const int32_t w = host.GetHeightMapWidth();
  const int32_t h = host.GetHeightMapHeight();
  const int32_t mx = TileCount(settings.TilesX, w);
  const int32_t my = TileCount(settings.TilesY, h);
  const float tileW = host.GetTerrainWidth() / static_cast<float>(mx);
  const float tileD = host.GetTerrainDepth() / static_cast<float>(my);
  const THostTexture texture(host);
  const bool mip = mx == my && IsPowerOfTwo(mx) && settings.MipMaps;

  const std::string listPath = ListPath(settings);
  std::string list;
  std::vector<TFileBytes> files;

  // Reading the map for the tiles is most of the work, the writing the rest; the tiles' parts of
  // the reading are their shares of the samples.
  constexpr double kBuilt = 0.9;
  TProgressPart building(progress, 0.0, kBuilt);
  int64_t samples = 0;
  for (int32_t ty = 0; ty < my; ++ty)
    for (int32_t tx = 0; tx < mx; ++tx)
      samples += int64_t(Hmp5TileSamples(w, mx, tx).Count) * Hmp5TileSamples(h, my, ty).Count;
  int64_t samplesBuilt = 0;

  for (int32_t ty = 0; ty < my; ++ty) {
    const THmp5Span rows = Hmp5TileSamples(h, my, ty);
    const THmp5Span skinRows = Hmp5SkinPixels(texture.Height, my, ty);
    const float z0 = static_cast<float>(my - ty - 1) * tileD;
    for (int32_t tx = 0; tx < mx; ++tx) {
      const THmp5Span cols = Hmp5TileSamples(w, mx, tx);
      const THmp5Span skinCols = Hmp5SkinPixels(texture.Width, mx, tx);
      const float x0 = static_cast<float>(tx) * tileW;

      THmp5Tile tile;
      tile.Nx = cols.Count;
      tile.Ny = rows.Count;
      tile.XOff = cols.Offset;
      tile.YOff = rows.Offset;
      tile.TileW = tileW;
      tile.TileD = tileD;
      tile.Skin = texture.Pixels +
                  (static_cast<size_t>(skinRows.Offset) * static_cast<size_t>(texture.Width) + skinCols.Offset) * 4;
      tile.SkinW = skinCols.Count;
      tile.SkinH = skinRows.Count;
      tile.TextureW = texture.Width;
      tile.Mip = mip;
      tile.Alpha = settings.Alpha;

      const std::string name = TileName(settings.Prefix, tx, ty);
      const std::string path = JoinPath(settings.Folder, name);
      TSimpleByteArray bytes;
      TOMemStream out(bytes);
      const int64_t tileSamples = int64_t(tile.Nx) * tile.Ny;
      const double share = samples > 0 ? 1.0 / double(samples) : 0.0;
      TProgressPart tileProgress(&building, double(samplesBuilt) * share, double(samplesBuilt + tileSamples) * share);
      const std::optional<float> base = WriteHmp5Tile(out, host, tile, &tileProgress);
      if (!base) {
        result.Stopped = true;
        return result;
      }
      samplesBuilt += tileSamples;
      files.push_back({path, std::vector<uint8_t>(bytes.Data, bytes.Data + bytes.Size)});
      list += name + " " + FormatListFloat(x0) + " " + FormatListFloat(z0) + " " + FormatListFloat(*base) + "\r\n";
    }
  }
  files.push_back({listPath, std::vector<uint8_t>(list.begin(), list.end())});
  // All files or none: a failure leaves no tile of this export beside an older list.
  TProgressPart writing(progress, kBuilt, 1.0);
  static_cast<TFilesSaved&>(result) = SaveFilesTogether(files, progress ? &writing : nullptr);
  if (result.AllWritten())
    for (const TFileBytes& file : files) result.Written.push_back(file.Path);
  return result;
}
