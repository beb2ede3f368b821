#include "export/TerrainXFileExporter.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "export/TileLodSubMesh.h"
#include "export/progmesh/ProgressiveMesher.h"
#include "foundation/FileFormats.h"
#include "foundation/Paths.h"
#include "foundation/Progress.h"
#include "foundation/SafeFile.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"

bool ExportNegateZ = true;
bool ExportFlipV = false;

namespace {

// Nanoseconds an MDL5 skin pixel takes to make and write (a 16384 x 16384 tile texture, on a
// busy disk).
constexpr double kSkinNs = 12;

void CheckTextureSize(int32_t width, int32_t height) {
  if (width < 1 || height < 1) throw std::invalid_argument("tile texture size below 1");
  if (width > TTerrainXFileExporter::MaxTextureSide || height > TTerrainXFileExporter::MaxTextureSide)
    throw std::length_error("tile texture too large");
}

}  // namespace

TTerrainXFileExporter::TTerrainXFileExporter(TTerrainHeightMap* heightmap, const TBitmap32* texture,
                                             const std::string& name, const std::string& folder, int32_t tilesX,
                                             int32_t tilesY, int32_t samplesX, int32_t samplesY, int32_t textureWidth,
                                             int32_t textureHeight, uint8_t textureType, uint8_t meshType, float scale,
                                             bool outputNormals, bool seamless, bool centred, bool retainEdges,
                                             int32_t edgeSpacingX, int32_t edgeSpacingY, TProgress* sampling)
    : FHeightMap(heightmap),
      FName(name),
      FFolder(folder),
      FTexture(texture),
      FTilesX(tilesX),
      FTilesY(tilesY),
      FSamplesX(samplesX),
      FSamplesY(samplesY),
      FTextureWidth(textureWidth),
      FTextureHeight(textureHeight),
      FRetainEdges(retainEdges),
      FEdgeSpacingX(edgeSpacingX),
      FEdgeSpacingY(edgeSpacingY),
      FOutputNormals(outputNormals),
      FTextureType(textureType),
      FCentred(centred) {
  if (!heightmap || heightmap->GetWidth() < 1 || heightmap->GetHeight() < 1)
    throw std::invalid_argument("no heightmap to export");
  if (tilesX < 1 || tilesY < 1 || samplesX < 1 || samplesY < 1)
    throw std::invalid_argument("tile and sample counts must be at least 1");
  const int64_t cols = int64_t(tilesX) * samplesX + 1, rows = int64_t(tilesY) * samplesY + 1;
  if (cols * rows > MaxGridVertices) throw std::length_error("export grid too large");
  CheckTextureSize(textureWidth, textureHeight);
  FCols = int32_t(cols);
  FRows = int32_t(rows);
  FTerrainWidth = heightmap->WorldWidth;
  SetMeshType(meshType);
  SampleGrid(scale, seamless, sampling);
}

TTerrainXFileExporter::~TTerrainXFileExporter() = default;

void TTerrainXFileExporter::SetMeshType(uint8_t type) {
  FMeshType = type;
  if (type == emtMdl) FOutputNormals = true;
  ExportNegateZ = type == emtXFile || type == emtMdl;
  ExportFlipV = type == emtB3d || type == emt3ds;
}

void TTerrainXFileExporter::SetOutputNormals(bool on) { FOutputNormals = on || FMeshType == emtMdl; }

void TTerrainXFileExporter::SetTextureSize(int32_t width, int32_t height) {
  CheckTextureSize(width, height);
  FTextureWidth = width;
  FTextureHeight = height;
}

float TTerrainXFileExporter::GroundWidth(const TTerrainHeightMap& map) {
  return map.GetWidth() > 1 ? map.CellSize() * float(map.GetWidth() - 1) : map.DrawnWidth();
}

float TTerrainXFileExporter::GroundDepth(const TTerrainHeightMap& map) {
  return map.GetHeight() > 1 ? map.CellSize() * float(map.GetHeight() - 1) : map.DrawnDepth();
}

void TTerrainXFileExporter::SampleGrid(float scale, bool seamless, TProgress* progress) {
  TTerrainHeightMap& map = *FHeightMap;
  // The grid spans the ground as the editor draws it, from the first sample to the last: cell
  // (i, j) stands at (i, j) x the cell size, so an exported vertex stands where the drawn terrain
  // (and Height At, Snap To Terrain and the fixed inserts) has that height.
  const float width = GroundWidth(map), depth = GroundDepth(map);
  const bool negateZ = ExportNegateZ;
  float offX, offZ;
  if (FCentred) {
    offX = -width / 2;
    offZ = negateZ ? depth / 2 : -depth / 2;
  } else {
    offX = 0;
    offZ = negateZ ? depth : 0;
  }
  float x0 = 0, x1 = width, z0 = 0, z1 = depth;
  if (FCentred) {
    x0 = -width / 2;
    x1 = width / 2;
    z0 = -depth / 2;
    z1 = depth / 2;
  }
  x0 *= scale;
  x1 *= scale;
  z0 *= scale;
  z1 *= scale;
  FExportRect.MinX = x0 < x1 ? x0 : x1;
  FExportRect.MaxX = x0 < x1 ? x1 : x0;
  FExportRect.MinZ = z0 < z1 ? z0 : z1;
  FExportRect.MaxZ = z0 < z1 ? z1 : z0;
  FExportRect.Set = true;

  if (seamless)
    map.FillBorder();
  else
    map.FillBorderWrapped();

  // The grid's memory is taken row by row as it is filled, between the steps.
  FVertices.Clear();
  FNormals.Clear();
  FVertices.Reserve(FCols * FRows);
  FNormals.Reserve(FCols * FRows);
  const float du = 1.0f / float(FCols - 1), dv = 1.0f / float(FRows - 1);
  const float zSign = negateZ ? -1.0f : 1.0f;
  float v = 0;
  for (int32_t r = 0; r < FRows; ++r) {
    float u = 0;
    for (int32_t c = 0; c < FCols; ++c) {
      const float h = map.InterpolateHeight(u, v);
      TVector3d p(u * width + offX, h, zSign * v * depth + offZ);
      FVertices.Add(TVector3d(p.x * scale, p.y * scale, p.z * scale));
      TVector3d n = map.InterpolateNormal(u, v);
      if (negateZ) n.z = -n.z;
      FNormals.Add(n);
      u += du;
    }
    v += dv;
    if (progress && !progress->Step(r + 1, FRows)) {
      FSamplingStopped = FCancelled = true;
      return;
    }
  }
  if (seamless) {
    // The far column and row repeat the first ones, so that opposite tile edges meet.
    for (int32_t r = 0; r < FRows; ++r) {
      FVertices[r * FCols + FCols - 1].y = FVertices[r * FCols].y;
      FNormals[r * FCols + FCols - 1] = FNormals[r * FCols];
    }
    const int32_t last = (FRows - 1) * FCols;
    for (int32_t c = 0; c < FCols; ++c) {
      FVertices[last + c].y = FVertices[c].y;
      FNormals[last + c] = FNormals[c];
    }
  }
}

bool TTerrainXFileExporter::SetProgressiveOrder(const TTemplateArray<int>& collapseMap,
                                                const TTemplateArray<int>& vertexOrder,
                                                const TTemplateArray<int>& inverseOrder) {
  const int32_t n = GetVertexCount();
  if (collapseMap.Count() != n || vertexOrder.Count() != n || inverseOrder.Count() != n) return false;
  for (int32_t i = 0; i < n; ++i) {
    // A collapse always goes to an earlier position, so resolving a corner ends.
    if (collapseMap[i] < 0 || (i > 0 && collapseMap[i] >= i)) return false;
    if (vertexOrder[i] < 0 || vertexOrder[i] >= n || inverseOrder[i] < 0 || inverseOrder[i] >= n) return false;
  }
  FCollapseMap = collapseMap;
  FVertexOrder = vertexOrder;
  FInverseOrder = inverseOrder;
  FHasProgressive = true;
  return true;
}

bool TTerrainXFileExporter::BuildProgressiveMeshes(bool (*callback)(void* context), void* context) {
  FMesher.reset();
  ClearProgressiveOrder();
  // A grid whose sampling was stopped holds only its first rows.
  if (FSamplingStopped) return false;
  FMesher = std::make_unique<TProgressiveMesher>();
  TProgressiveGrid grid;
  grid.vertices = FVertices.Data();
  grid.tilesX = FTilesX;
  grid.tilesY = FTilesY;
  grid.samplesX = FSamplesX;
  grid.samplesY = FSamplesY;
  grid.retainEdges = FRetainEdges;
  grid.edgeSpacingX = FEdgeSpacingX;
  grid.edgeSpacingY = FEdgeSpacingY;
  grid.negateZ = ExportNegateZ;
  grid.rect.MinX = FExportRect.MinX;
  grid.rect.MinZ = FExportRect.MinZ;
  grid.rect.MaxX = FExportRect.MaxX;
  grid.rect.MaxZ = FExportRect.MaxZ;
  grid.rect.Set = FExportRect.Set;
  TTemplateArray<int> collapseMap, vertexOrder, inverseOrder;
  if (!FMesher->Build(grid, collapseMap, vertexOrder, inverseOrder, callback, context) ||
      !SetProgressiveOrder(collapseMap, vertexOrder, inverseOrder)) {
    FMesher.reset();
    return false;
  }
  return true;
}

void TTerrainXFileExporter::ClearProgressiveOrder() {
  FCollapseMap.SetCapacity(0);
  FVertexOrder.SetCapacity(0);
  FInverseOrder.SetCapacity(0);
  FHasProgressive = false;
  FMesher.reset();
}

namespace {

// One row of a tile's texture coordinates at v, u as a running single-precision sum.
void AppendTexCoordRow(int32_t samplesX, float v, TVertexArray& out) {
  const float du = 1.0f / float(samplesX);
  float u = 0;
  for (int32_t j = 0; j <= samplesX; ++j) {
    out.Add(TVector3d(u, ExportFlipV ? 1 - v : v, 0));
    u += du;
  }
}

// Texture coordinates of a tile's block, row by row, v as a running single-precision sum too.
void TileTexCoords(int32_t samplesX, int32_t samplesY, TVertexArray& out) {
  out.Clear();
  const float dv = 1.0f / float(samplesY);
  float v = 0;
  for (int32_t i = 0; i <= samplesY; ++i) {
    AppendTexCoordRow(samplesX, v, out);
    v += dv;
  }
}

}  // namespace

bool TTerrainXFileExporter::BuildFullTile(int32_t tx, int32_t ty, TVertexArray& vertices, TVertexArray& normals,
                                          TVertexArray& texCoords, TTemplateArray<int>& indices,
                                          TProgress* progress) const {
  vertices.Clear();
  normals.Clear();
  texCoords.Clear();
  indices.Clear();
  const int32_t stride = FSamplesX + 1, rows = FSamplesY + 1;
  // The lists take their memory as they fill, between the steps, rather than in one long pause.
  vertices.Reserve(stride * rows);
  normals.Reserve(stride * rows);
  texCoords.Reserve(stride * rows);
  indices.Reserve(6 * FSamplesX * FSamplesY);
  // A step for every block of rows holding some sixty thousand cells: a large tile's lists take
  // seconds, a small tile's no step at all (the export steps after each tile's lists). The rows
  // of vertices count first, then the rows of cells.
  const int32_t rowsPerStep = std::max<int32_t>(1, 65536 / std::max<int32_t>(FSamplesX, 1));
  const int64_t total = int64_t(rows) + FSamplesY;
  const float dv = 1.0f / float(FSamplesY);
  float v = 0;
  for (int32_t i = 0; i <= FSamplesY; ++i) {
    const int32_t row = (ty * FSamplesY + i) * FCols + tx * FSamplesX;
    for (int32_t j = 0; j <= FSamplesX; ++j) {
      vertices.Add(FVertices[row + j]);
      normals.Add(FNormals[row + j]);
    }
    AppendTexCoordRow(FSamplesX, v, texCoords);
    v += dv;
    if (progress && (i + 1) % rowsPerStep == 0 && !progress->Step(i + 1, total)) return false;
  }
  for (int32_t i = 0; i < FSamplesY; ++i) {
    for (int32_t j = 0; j < FSamplesX; ++j) {
      const int a = i * stride + j, b = a + stride, c = a + 1, d = b + 1;
      const int order[6] = {a, b, c, c, b, d};
      if (ExportNegateZ) {
        for (int k : order) indices.Add(k);
      } else {
        indices.Add(c), indices.Add(b), indices.Add(a);
        indices.Add(d), indices.Add(b), indices.Add(c);
      }
    }
    if (progress && (i + 1) % rowsPerStep == 0 && i + 1 < FSamplesY && !progress->Step(rows + i + 1, total))
      return false;
  }
  return true;
}

void TTerrainXFileExporter::BuildProgressiveTile(int32_t tx, int32_t ty, int32_t vertexCount,
                                                 TVertexArray& vertices, TVertexArray& normals,
                                                 TVertexArray& texCoords, TTemplateArray<int>& indices) const {
  vertices.Clear();
  normals.Clear();
  texCoords.Clear();
  indices.Clear();
  if (!FHasProgressive) return;
  TVertexArray grid;
  TileTexCoords(FSamplesX, FSamplesY, grid);
  const int32_t stride = FSamplesX + 1;
  std::vector<int32_t> remap(size_t(stride) * size_t(FSamplesY + 1), -1);
  const int32_t firstRow = ty * FSamplesY, firstCol = tx * FSamplesX;
  auto resolve = [&](int32_t index) {
    int32_t p = 0;
    if (vertexCount > 0) {
      p = FVertexOrder[index];
      while (p >= vertexCount) p = FCollapseMap[p];
    }
    return p;
  };
  for (int32_t i = 0; i < FSamplesY; ++i)
    for (int32_t j = 0; j < FSamplesX; ++j) {
      const int32_t a = (firstRow + i) * FCols + firstCol + j, b = a + FCols, c = a + 1, d = b + 1;
      const int32_t triangles[2][3] = {{a, b, c}, {c, b, d}};
      for (const auto& triangle : triangles) {
        int32_t p[3], local[3];
        for (int k = 0; k < 3; ++k) p[k] = resolve(triangle[k]);
        if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2]) continue;
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
          const int32_t g = FInverseOrder[p[k]];
          const int32_t r = g / FCols - firstRow, col = g % FCols - firstCol;
          // A corner collapsed into a vertex of another tile: the triangle cannot be part of
          // this tile's mesh and is left out.
          inside = r >= 0 && r <= FSamplesY && col >= 0 && col <= FSamplesX;
          local[k] = r * stride + col;
        }
        if (!inside) continue;
        int32_t out[3];
        for (int k = 0; k < 3; ++k) {
          int32_t& slot = remap[size_t(local[k])];
          if (slot < 0) {
            const int32_t g = FInverseOrder[p[k]];
            slot = vertices.Add(FVertices[g]);
            if (FOutputNormals) normals.Add(FNormals[g]);
            texCoords.Add(grid[local[k]]);
          }
          out[k] = slot;
        }
        if (ExportNegateZ) {
          indices.Add(out[0]), indices.Add(out[1]), indices.Add(out[2]);
        } else {
          indices.Add(out[2]), indices.Add(out[1]), indices.Add(out[0]);
        }
      }
    }
}

void TTerrainXFileExporter::BuildPreviewTexCoords(TVertexArray& out) const {
  out.Clear();
  const float du = 1.0f / float(FCols - 1), dv = 1.0f / float(FRows - 1);
  float v = 0;
  for (int32_t r = 0; r < FRows; ++r) {
    float u = 0;
    for (int32_t c = 0; c < FCols; ++c) {
      out.Add(TVector3d(u, v, 0));
      u += du;
    }
    v += dv;
  }
}

TTileLodSubMesh* TTerrainXFileExporter::CreateTileLodSubMesh(TSubMeshList* owner) const {
  if (!owner) throw std::invalid_argument("the preview sub-mesh needs an owner");
  if (FSamplingStopped) throw std::logic_error("the grid's sampling was stopped");
  TVertexArray texCoords;
  BuildPreviewTexCoords(texCoords);
  if (FHasProgressive)
    return new TTileLodSubMesh(owner, FExportRect, FCols, FRows, FTilesX, FTilesY, FVertices, texCoords,
                               FCollapseMap, FVertexOrder, FInverseOrder, PreviewDiagonal());
  TTemplateArray<int> collapse, order;
  for (int32_t i = 0; i < GetVertexCount(); ++i) {
    collapse.Add(0);
    order.Add(i);
  }
  return new TTileLodSubMesh(owner, FExportRect, FCols, FRows, FTilesX, FTilesY, FVertices, texCoords, collapse,
                             order, order, PreviewDiagonal());
}

bool TTerrainXFileExporter::BuildTileTexture(int32_t tx, int32_t ty, TBitmap32& tile, TProgress* progress) const {
  tile.SetSize(FTextureWidth, FTextureHeight);
  if (!FTexture || FTexture->IsEmpty()) {
    // White, a band of rows at a time: the largest picture takes a gigabyte.
    const int32_t band = TBitmap32::ProgressBandRows(tile.Width()), height = tile.Height();
    for (int32_t y = 0; y < height; y += band) {
      const int32_t end = std::min(height, y + band);
      std::fill(tile.GetRow(y), tile.GetRow(y) + size_t(end - y) * size_t(tile.Width()) * 4, uint8_t(0xFF));
      if (progress && end < height && !progress->Step(end, height)) return false;
    }
    return true;
  }
  return FTexture->ResampleRegionTo(tile, float(tx) / float(FTilesX), float(ty) / float(FTilesY),
                                    1.0f / float(FTilesX), 1.0f / float(FTilesY), progress);
}

const char* TTerrainXFileExporter::MeshExtensionOf(uint8_t meshType) {
  return kMeshFileExtensions[std::min<uint8_t>(meshType, emtMdl)];
}

namespace {

std::string TileBaseNameOf(const std::string& name, const std::string& folder, int32_t tilesX, int32_t tilesY,
                           int32_t counter) {
  const std::string tile = tilesX != 1 || tilesY != 1 ? name + std::to_string(counter) : name;
  return folder.empty() ? tile : JoinPath(folder, tile);
}

// The bare picture name of a mesh file, and in folder the part of its name before the last separator.
std::string TextureNameOf(const std::string& meshFileName, uint8_t textureType, std::string& folder) {
  const size_t slash = meshFileName.find_last_of("/\\");
  folder = slash == std::string::npos ? std::string() : meshFileName.substr(0, slash);
  std::string base = slash == std::string::npos ? meshFileName : meshFileName.substr(slash + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  return base + (textureType == ettJpeg ? ".jpg" : ".bmp");
}

}  // namespace

std::vector<std::string> TTerrainXFileExporter::FilesOf(const std::string& name, const std::string& folder,
                                                        int32_t tilesX, int32_t tilesY, uint8_t meshType,
                                                        uint8_t textureType) {
  std::vector<std::string> files;
  for (int32_t counter = 1; counter <= tilesX * tilesY; ++counter) {
    const std::string mesh = TileBaseNameOf(name, folder, tilesX, tilesY, counter) + MeshExtensionOf(meshType);
    files.push_back(mesh);
    if (meshType == emtMdl) continue;
    std::string meshFolder;
    std::string picture = TextureNameOf(mesh, textureType, meshFolder);
    if (meshType == emt3ds) picture = Short3dsMapName(picture);
    files.push_back(meshFolder.empty() ? picture : JoinPath(meshFolder, picture));
  }
  return files;
}

const char* TTerrainXFileExporter::MeshExtension() const { return MeshExtensionOf(FMeshType); }

std::string TTerrainXFileExporter::TileBaseName(int32_t counter) const {
  return TileBaseNameOf(FName, FFolder, FTilesX, FTilesY, counter);
}

std::string TTerrainXFileExporter::WriteTexture(const std::string& meshFileName, std::string& folder) const {
  return TextureNameOf(meshFileName, FTextureType, folder);
}

std::string TTerrainXFileExporter::TileTexturePath(const std::string& meshFileName) const {
  std::string folder;
  const std::string bare = WriteTexture(meshFileName, folder);
  return folder.empty() ? bare : JoinPath(folder, bare);
}

bool TTerrainXFileExporter::SaveTileTexture(const std::string& meshFileName, const TBitmap32& texture) {
  return SaveTexturePicture(TileTexturePath(meshFileName), texture);
}

bool TTerrainXFileExporter::SaveTexturePicture(const std::string& path, const TBitmap32& texture) {
  if (FCancelled) return false;
  // Tells a refusal of the bar (the user's Abort) from a failed write.
  struct TWatch : TProgress {
    TProgress* Whole;
    bool Refused = false;
    explicit TWatch(TProgress* whole) : Whole(whole) {}
    bool Step(int64_t count, int64_t maximum) override {
      Refused = !Whole->Step(count, maximum);
      return !Refused;
    }
  } watch(FPictureProgress);
  TProgress* progress = FPictureProgress ? &watch : nullptr;
  const bool ok = FTextureType == ettJpeg ? texture.SaveJPEG(path, 100, progress) : texture.SaveBMP(path, progress);
  if (watch.Refused) {
    FCancelled = true;
    return false;
  }
  if (ok) NoteWritten(path);
  return ok;
}

std::string TTerrainXFileExporter::TileLimitProblem(uint8_t meshType, int32_t samplesX, int32_t samplesY) {
  if (meshType != emt3ds && meshType != emtMdl) return std::string();
  const int64_t vertices = (int64_t(samplesX) + 1) * (int64_t(samplesY) + 1);
  const int64_t faces = 2 * int64_t(samplesX) * int64_t(samplesY);
  if (vertices <= MaxTileElements16 && faces <= MaxTileElements16) return std::string();
  auto grouped = [](int64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
      if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
      out += digits[i];
    }
    return out;
  };
  const char* format = meshType == emt3ds ? "A 3DS" : "An MDL5";
  return std::string(format) + " tile holds at most " + grouped(MaxTileElements16) + " vertices and " +
         grouped(MaxTileElements16) + " triangles; " + std::to_string(samplesX) + " x " + std::to_string(samplesY) +
         " samples per tile make " + grouped(vertices) + " vertices and " + grouped(faces) +
         " triangles. Use more tiles or fewer samples per tile.";
}

void TTerrainXFileExporter::BeginWriteSteps(TProgress* progress, int64_t total) {
  FWriteProgress = progress;
  FWriteTotal = total;
  FWriteDone = FWriteReported = 0;
}

std::function<bool(int64_t)> TTerrainXFileExporter::WrittenBytesStep(int64_t bytes) {
  return [this, made = FWriteDone, bytes, reported = int64_t(0)](int64_t written) mutable {
    const int64_t items = bytes > 0 ? made * written / bytes : 0;
    const bool go = WriteStep(items - reported);
    reported = items;
    return go;
  };
}

bool TTerrainXFileExporter::WriteStep(int64_t items) {
  if (FCancelled) return false;
  FWriteDone += items;
  if (!FWriteProgress || FWriteDone - FWriteReported < 16384) return true;
  return ReportWriteStep();
}

bool TTerrainXFileExporter::ReportWriteStep() {
  if (FCancelled) return false;
  if (!FWriteProgress) return true;
  FWriteReported = FWriteDone;
  if (FWriteProgress->Step(FWriteDone, FWriteTotal)) return true;
  FCancelled = true;
  return false;
}

bool TTerrainXFileExporter::Export(int32_t vertexCount, TProgress* progress) {
  FFailed.clear();
  FFailedErrors.clear();
  // A grid whose sampling was stopped is not written at all.
  FCancelled = FSamplingStopped;
  if (FCancelled) return false;
  const bool full = vertexCount < 0 || vertexCount == GetVertexCount() || !FHasProgressive;
  TVertexArray vertices, normals, texCoords;
  TTemplateArray<int> indices;
  TBitmap32 tile;
  // Every file written so far, and the files it replaces kept aside, so that an export cancelled
  // or failing part way leaves the folder as it found it.
  FWritten.clear();
  TFilesKeptAside kept([this] {
    std::vector<std::string> files = Files();
    for (std::string& file : files) file = NativePath(file);
    return files;
  }());
  // Each tile takes an equal share of the bar, cut between its parts by the time each is expected
  // to take (nanoseconds a vertex or a pixel, measured on a 4097 x 4097 map): the lists and the
  // mesh file two to seven, as the vertices go; the texture's resampling and its picture file as
  // the pixels go, which on the largest textures take longer than the mesh (an MDL5 tile holds its
  // picture inside, as four levels of its skin).
  const int64_t tiles = int64_t(FTilesX) * FTilesY;
  const double tileVertices =
      full ? double(FSamplesX + 1) * double(FSamplesY + 1) : std::max(1.0, double(vertexCount) / double(tiles));
  const double perVertex =
      FMeshType == emtXFile ? (FOutputNormals ? 2000 : 1200) : (FMeshType == emtMdl ? 300 : 550);
  const double pixels = double(FTextureWidth) * double(FTextureHeight);
  int64_t skinPixels = 0;
  if (FMeshType == emtMdl)
    for (int64_t step : {1, 2, 4, 8})
      skinPixels += (FTextureWidth + step - 1) / step * ((FTextureHeight + step - 1) / step);
  const double mesh = tileVertices * perVertex, resample = pixels * 9, skin = double(skinPixels) * kSkinNs;
  const double save = FMeshType == emtMdl ? 0 : pixels * (FTextureType == ettJpeg ? 6 : 11);
  const double whole = mesh + resample + skin + save;
  const double listsEnd = mesh * 2 / 9 / whole, resampleEnd = listsEnd + resample / whole;
  // A .3ds file names its texture inside, and writes it before the mesh; the others after.
  const bool pictureFirst = FMeshType == emt3ds;
  const double fileFrom = pictureFirst ? resampleEnd + save / whole : resampleEnd;
  const double fileTo = pictureFirst ? 1.0 : fileFrom + (mesh * 7 / 9 + skin) / whole;
  const double pictureFrom = pictureFirst ? resampleEnd : fileTo;
  const double pictureTo = pictureFirst ? fileFrom : 1.0;
  int64_t tileIndex = 0;
  auto share = [&](double from, double to) {
    return TProgressPart(progress, (double(tileIndex) + from) / double(tiles), (double(tileIndex) + to) / double(tiles));
  };
  auto cancel = [&] {
    FCancelled = true;
    FWriteProgress = FPictureProgress = nullptr;
    PutBack(kept);
    FFailed.clear();
    FFailedErrors.clear();
    return false;
  };
  int32_t counter = 1;
  for (int32_t ty = 0; ty < FTilesY; ++ty)
    for (int32_t tx = 0; tx < FTilesX; ++tx, ++counter, ++tileIndex) {
      {
        TProgressPart lists = share(0, listsEnd);
        if (full) {
          if (!BuildFullTile(tx, ty, vertices, normals, texCoords, indices, progress ? &lists : nullptr))
            return cancel();
        } else {
          BuildProgressiveTile(tx, ty, vertexCount, vertices, normals, texCoords, indices);
        }
        if (progress && !lists.Step(1, 1)) return cancel();
      }
      {
        TProgressPart picture = share(listsEnd, resampleEnd);
        if (!BuildTileTexture(tx, ty, tile, progress ? &picture : nullptr)) return cancel();
        if (progress && !picture.Step(1, 1)) return cancel();
      }
      TProgressPart file = share(fileFrom, fileTo), picture = share(pictureFrom, pictureTo), end = share(1, 1);
      FPictureProgress = progress ? &picture : nullptr;
      // Every vertex, normal, texture coordinate and face the writer goes through.
      const int64_t items = int64_t(vertices.Count()) + normals.Count() + texCoords.Count() + 3 * (indices.Count() / 3);
      // A .b3d file is written out after it is made, which takes as long again; a text file goes
      // out as it is made. An MDL5 file steps through its skin's pixels as it is made and written.
      BeginWriteSteps(progress ? &file : nullptr,
                      FMeshType == emtB3d ? 2 * items : (FMeshType == emtMdl ? 2 * skinPixels : items));
      const std::string fileName = TileBaseName(counter) + MeshExtension();
      bool ok = false;
      errno = 0;  // what the failed write leaves is its reason
      switch (FMeshType) {
        case emtXFile: ok = WriteXFile(fileName, tile, vertices, normals, texCoords, indices); break;
        case emtB3d: ok = WriteB3dFile(fileName, tile, vertices, normals, texCoords, indices); break;
        case emt3ds: ok = Write3dsFile(fileName, tile, vertices, normals, texCoords, indices); break;
        default: ok = WriteMdlFile(fileName, tile, vertices, normals, texCoords, indices); break;
      }
      if (FCancelled) return cancel();
      if (!ok) {
        FFailed.push_back(fileName);
        FFailedErrors.push_back(errno);
      }
      if (progress && !end.Step(1, 1)) return cancel();
      FWriteProgress = FPictureProgress = nullptr;
    }
  if (FFailed.empty()) return true;
  PutBack(kept);
  return false;
}

void TTerrainXFileExporter::PutBack(TFilesKeptAside& kept) {
  std::vector<std::string> made;
  for (const std::string& file : FWritten) made.push_back(NativePath(file));
  kept.PutBack(made);
  FWritten.clear();
}
