#pragma once
// The terrain mesh exporter: samples the heightmap once into one regular grid of vertices and
// normals covering every tile, then cuts that grid into tiles and writes each tile as a mesh file
// of the chosen type (DirectX text, BlitzBasic .b3d, 3D Studio .3ds or MDL5), with a texture image
// per tile beside the first three.
//
// Every file goes through a temporary file that replaces the target only once every write
// succeeded; a tile that could not be written is skipped, and Export reports it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/TemplateArray.h"
#include "engine/VertexArray.h"

class TBitmap32;
class TFilesKeptAside;
class TProgress;
class TProgressiveMesher;
class TSubMeshList;
class TTileLodSubMesh;
class TTerrainHeightMap;

// The mesh-type conventions, shared by the exporter, the progressive mesher and the preview:
// negateZ negates the z of every vertex and normal, flipV writes every texture v as 1 - v.
extern bool ExportNegateZ;
extern bool ExportFlipV;

enum TExportMeshType : uint8_t { emtXFile = 0, emtB3d = 1, emt3ds = 2, emtMdl = 3 };
enum TExportTextureType : uint8_t { ettBmp = 0, ettJpeg = 1 };

struct TExportRect {
  float MinX = 0, MinZ = 0, MaxX = 0, MaxZ = 0;
  bool Set = false;
};

// The texture name a .3ds tile stores (the format keeps 12 characters): the bare name when it
// fits, else an 8.3 name of the name's start, its trailing tile number and its extension
// ("terraintile12.jpg" becomes "terrai12.jpg"); the tile's texture is written under that name.
std::string Short3dsMapName(const std::string& bareName);

class TTerrainXFileExporter {
public:
  // Largest grid the exporter samples (vertices across every tile), and the largest side of a
  // tile texture: larger requests are refused with std::length_error before anything is
  // allocated.
  static constexpr int64_t MaxGridVertices = int64_t(1) << 25;
  static constexpr int32_t MaxTextureSide = 16384;
  // The .3ds and MDL5 formats count vertices and faces in 16 bits.
  static constexpr int32_t MaxTileElements16 = 65535;

  // Throws std::invalid_argument for a missing heightmap or a count below 1 and std::length_error
  // for a grid or texture beyond the limits above. sampling (may be null) is stepped once per grid
  // row; when it answers false the sampling stops, Cancelled is set, the grid holds only the rows
  // sampled and the exporter is good for nothing more (Export writes nothing, no reduction is
  // built, no preview made). The heightmap's border is refilled (clamped when seamless, wrapped
  // otherwise). The texture may be null: the tiles are then white.
  TTerrainXFileExporter(TTerrainHeightMap* heightmap, const TBitmap32* texture, const std::string& name,
                        const std::string& folder, int32_t tilesX, int32_t tilesY, int32_t samplesX, int32_t samplesY,
                        int32_t textureWidth, int32_t textureHeight, uint8_t textureType, uint8_t meshType, float scale,
                        bool outputNormals, bool seamless, bool centred, bool retainEdges, int32_t edgeSpacingX,
                        int32_t edgeSpacingY, TProgress* sampling = nullptr);
  ~TTerrainXFileExporter();
  TTerrainXFileExporter(const TTerrainXFileExporter&) = delete;
  TTerrainXFileExporter& operator=(const TTerrainXFileExporter&) = delete;

  void SetMeshType(uint8_t type);
  void SetOutputNormals(bool on);
  void SetName(const std::string& name) { FName = name; }
  void SetFolder(const std::string& folder) { FFolder = folder; }
  void SetTextureType(uint8_t type) { FTextureType = type; }
  // Throws std::length_error beyond MaxTextureSide.
  void SetTextureSize(int32_t width, int32_t height);

  int32_t GetVertexCount() const { return FCols * FRows; }
  int32_t GetColumns() const { return FCols; }
  int32_t GetRows() const { return FRows; }

  // Builds and runs the progressive mesher over the whole grid (any earlier one is deleted
  // first); the callback is called with its context during the build and stops it by returning
  // false. False when stopped during the initial cost pass or when the grid cannot be reduced:
  // the exporter then has no mesher and exports at full resolution.
  bool BuildProgressiveMeshes(bool (*callback)(void* context) = nullptr, void* context = nullptr);
  // The mesher while it builds and after it succeeded (its progress figures); null otherwise.
  const TProgressiveMesher* GetMesher() const { return FMesher.get(); }

  // The progressive order over the whole grid (built by the progressive mesher): for each
  // position the position it collapses into, for each grid vertex its position, for each
  // position its grid vertex. Every array has GetVertexCount entries and every entry must lie in
  // 0..count - 1 (collapseMap[p] < p for p > 0); otherwise the order is refused (false).
  bool SetProgressiveOrder(const TTemplateArray<int>& collapseMap, const TTemplateArray<int>& vertexOrder,
                           const TTemplateArray<int>& inverseOrder);
  bool HasProgressiveOrder() const { return FHasProgressive; }
  void ClearProgressiveOrder();
  const TTemplateArray<int>& GetCollapseMap() const { return FCollapseMap; }
  const TTemplateArray<int>& GetVertexOrder() const { return FVertexOrder; }
  const TTemplateArray<int>& GetInverseOrder() const { return FInverseOrder; }

  // What the preview sub-mesh is built from: texture coordinates over the whole grid
  // (u = c / (cols - 1), v = r / (rows - 1) as running single-precision sums, never flipped) and
  // the diagonal flag of its cells (set while z is negated).
  void BuildPreviewTexCoords(TVertexArray& out) const;
  bool PreviewDiagonal() const { return ExportNegateZ; }
  // The preview sub-mesh of the whole grid, made in the owner's list (which owns it), from the
  // progressive order; without a progressive order every position is its own grid vertex and
  // collapses into position 0. Throws std::invalid_argument without an owner and
  // std::logic_error when the grid's sampling was stopped.
  TTileLodSubMesh* CreateTileLodSubMesh(TSubMeshList* owner) const;

  // The exported ground's width at scale 1: the ground as the editor draws it, from the first
  // sample to the last ((W - 1) cells); a map of one column is as wide as its world width.
  static float GroundWidth(const TTerrainHeightMap& map);
  static float GroundDepth(const TTerrainHeightMap& map);

  // Why a full-resolution tile of samplesX x samplesY cells cannot be written in the mesh type:
  // the format's limit and the remedy, in words for the user; empty when the tile fits.
  static std::string TileLimitProblem(uint8_t meshType, int32_t samplesX, int32_t samplesY);
  // Whether a full-resolution tile of that many cells fits the mesh type's counts.
  static bool TileFits(uint8_t meshType, int32_t samplesX, int32_t samplesY) {
    return TileLimitProblem(meshType, samplesX, samplesY).empty();
  }

  // Writes every tile: at full resolution for a negative count, the full count or without a
  // progressive order, otherwise cut from the progressive order at that vertex count. True when
  // every tile's mesh and texture were written; the files that failed are in FailedFiles.
  // progress (may be null) is stepped through each tile's parts (its lists, a row at a time; its
  // texture's resampling and its picture file, a band of rows at a time; its mesh file, every few
  // thousand vertices or faces), each part taking the share of the bar its work is expected to
  // take; when it answers false the export stops, removes every file it had written and returns
  // false with Cancelled set.
  bool Export(int32_t vertexCount = -1, TProgress* progress = nullptr);
  const std::vector<std::string>& FailedFiles() const { return FFailed; }
  // For each of FailedFiles, the errno its failed write left (0: none), for the message's reason.
  const std::vector<int>& FailedErrors() const { return FFailedErrors; }
  // Every file an export of these settings writes: each tile's mesh file and, but for MDL5
  // (which holds its picture inside), the tile's picture. Export writes all of them or, when one
  // fails or the export is cancelled, leaves every one as it was before.
  static std::vector<std::string> FilesOf(const std::string& name, const std::string& folder, int32_t tilesX,
                                          int32_t tilesY, uint8_t meshType, uint8_t textureType);
  // The mesh files' extension of the mesh type (".x").
  static const char* MeshExtensionOf(uint8_t meshType);
  std::vector<std::string> Files() const {
    return FilesOf(FName, FFolder, FTilesX, FTilesY, FMeshType, FTextureType);
  }
  bool Cancelled() const { return FCancelled; }

  // The bare texture file name for a mesh file (its name without folder and extension, plus
  // ".jpg" or ".bmp") and, in folder, the part of the mesh file name before its last separator.
  std::string WriteTexture(const std::string& meshFileName, std::string& folder) const;
  // The name of tile number counter (from 1) without an extension: folder/name + counter, the
  // number left out when there is a single tile.
  std::string TileBaseName(int32_t counter) const;

  // The writers: the full mesh file name, the tile's texture and the tile's lists. True when the
  // mesh file and its texture were written.
  bool WriteXFile(const std::string& fileName, const TBitmap32& texture, const TVertexArray& vertices,
                  const TVertexArray& normals, const TVertexArray& texCoords, const TTemplateArray<int>& indices);
  bool WriteB3dFile(const std::string& fileName, const TBitmap32& texture, const TVertexArray& vertices,
                    const TVertexArray& normals, const TVertexArray& texCoords, const TTemplateArray<int>& indices);
  bool WriteMdlFile(const std::string& fileName, const TBitmap32& texture, const TVertexArray& vertices,
                    const TVertexArray& normals, const TVertexArray& texCoords, const TTemplateArray<int>& indices);
  bool Write3dsFile(const std::string& fileName, const TBitmap32& texture, const TVertexArray& vertices,
                    const TVertexArray& normals, const TVertexArray& texCoords, const TTemplateArray<int>& indices);

  // The tile lists as the export hands them to the writers (tile tx, ty from 0).
  // progress (may be null) is stepped through the rows of vertices and then of cells (on large
  // tiles only); false, with the lists left unfinished, once it answered false.
  bool BuildFullTile(int32_t tx, int32_t ty, TVertexArray& vertices, TVertexArray& normals, TVertexArray& texCoords,
                     TTemplateArray<int>& indices, TProgress* progress = nullptr) const;
  void BuildProgressiveTile(int32_t tx, int32_t ty, int32_t vertexCount, TVertexArray& vertices,
                            TVertexArray& normals, TVertexArray& texCoords, TTemplateArray<int>& indices) const;
  // The tile's texture, resampled from its region of the terrain texture. progress (may be null)
  // is stepped every band of rows; false, with the picture unfinished, once it answered false.
  bool BuildTileTexture(int32_t tx, int32_t ty, TBitmap32& tile, TProgress* progress = nullptr) const;

  const TVertexArray& GetVertices() const { return FVertices; }
  const TVertexArray& GetNormals() const { return FNormals; }
  const TExportRect& GetExportRect() const { return FExportRect; }
  uint8_t GetMeshType() const { return FMeshType; }
  bool GetOutputNormals() const { return FOutputNormals; }
  uint8_t GetTextureType() const { return FTextureType; }
  int32_t GetTilesX() const { return FTilesX; }
  int32_t GetTilesY() const { return FTilesY; }
  int32_t GetSamplesX() const { return FSamplesX; }
  int32_t GetSamplesY() const { return FSamplesY; }
  bool GetRetainEdges() const { return FRetainEdges; }
  int32_t GetEdgeSpacingX() const { return FEdgeSpacingX; }
  int32_t GetEdgeSpacingY() const { return FEdgeSpacingY; }
  float GetTerrainWidth() const { return FTerrainWidth; }

private:
  // Writes the tile texture beside the mesh file; false when it could not be written.
  bool SaveTileTexture(const std::string& meshFileName, const TBitmap32& texture);
  // Writes a tile picture at path in the texture type, stepping the export's picture share of
  // the bar; false when it failed or the export was cancelled (Cancelled is then set).
  bool SaveTexturePicture(const std::string& path, const TBitmap32& texture);
  // A file of the running export reached its place: a cancelled export removes it again.
  void NoteWritten(const std::string& path) { FWritten.push_back(path); }
  // Removes the files the running export wrote and puts back those it replaced.
  void PutBack(TFilesKeptAside& kept);
  // Where the tile picture of a mesh file goes.
  std::string TileTexturePath(const std::string& meshFileName) const;
  const char* MeshExtension() const;
  void SampleGrid(float scale, bool seamless, TProgress* progress);
  // The writers' steps through their lists: false once the export was cancelled (the writer then
  // stops and writes nothing). Counted in items of the tile's file, reported every few thousand.
  bool WriteStep(int64_t items = 1);
  // Reports the items done so far at once (the file's last bytes reached the disk).
  bool ReportWriteStep();
  void BeginWriteSteps(TProgress* progress, int64_t total);
  // The step of a file stream of `bytes` bytes made after the items done so far: writing it takes
  // about as long as making it, so its bytes count as as many items again.
  std::function<bool(int64_t written)> WrittenBytesStep(int64_t bytes);

  TTerrainHeightMap* FHeightMap;
  std::string FName;
  std::string FFolder;
  const TBitmap32* FTexture;
  int32_t FTilesX, FTilesY;
  int32_t FSamplesX, FSamplesY;
  int32_t FTextureWidth, FTextureHeight;
  bool FRetainEdges;
  int32_t FEdgeSpacingX, FEdgeSpacingY;
  float FTerrainWidth = 0;
  bool FOutputNormals;
  uint8_t FTextureType;
  uint8_t FMeshType = 0;
  bool FCentred;
  TExportRect FExportRect;
  std::unique_ptr<TProgressiveMesher> FMesher;
  bool FHasProgressive = false;
  TTemplateArray<int> FCollapseMap;
  TTemplateArray<int> FVertexOrder;
  TTemplateArray<int> FInverseOrder;
  TVertexArray FVertices;
  TVertexArray FNormals;
  int32_t FCols = 0, FRows = 0;
  std::vector<std::string> FFailed;
  std::vector<int> FFailedErrors;
  bool FCancelled = false;
  bool FSamplingStopped = false;
  TProgress* FWriteProgress = nullptr;
  TProgress* FPictureProgress = nullptr;
  std::vector<std::string> FWritten;
  int64_t FWriteTotal = 0;
  int64_t FWriteDone = 0;
  int64_t FWriteReported = 0;
};
