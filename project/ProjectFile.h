#pragma once
// The project file (.kpj): the shared compressed container named "TerrainProjectFile" whose body
// (version 6) holds the scales, the heightmap layers, the live heightmap, the project texture, the
// viewports, the saved point groups, the edited layer index and the world's objects.
#include "foundation/FileContainer.h"
#include "project/HeightMapEditorSettings.h"

class TTerrainFileHeader : public TFileHeader {
public:
  static constexpr const char* HeaderName = "TerrainProjectFile";
  // With a record the second header number is 1.
  explicit TTerrainFileHeader(const THeightMapEditorSettings* record = nullptr);
  void Write(TOStreamBase& s) const override;
  // Reads its own version whether or not the name matched; one above 0 throws.
  void Read(TIStreamBase& s) override;

  const THeightMapEditorSettings* Record;
};

constexpr int32_t ProjectBodyVersion = 6;
// Marks the record of the texture under the main layer's painting that follows the body's records.
constexpr int32_t UnpaintedTextureTag = 0x44505554;  // "TUPD"

// Writes the body of version 6. The record's heightmap and texture must be set; point groups and
// world may be absent.
void WriteProjectBody(const THeightMapEditorSettings& r, TOStreamBase& s);
// Reads a body of version 0 to 6 into the record and the objects it names (heightmap, texture,
// point groups, world). Throws on a newer version or a damaged record; the record and its objects
// may then be partly filled, so callers read into fresh ones.
void ReadProjectBody(THeightMapEditorSettings& r, TIStreamBase& s);

// A tile size or height scale below the smallest a project holds (1 metre, 1e-6), or NaN, is raised
// to it: by a load, and wherever a window hands the editor new scales.
void RaiseToProjectLimits(float& tileSize, float& heightScale);

// Writes through a temporary file renamed over the old one only when every write succeeded;
// false, with any old file untouched, otherwise. A given progress is stepped by the bytes written.
bool SaveProjectFile(const THeightMapEditorSettings& r, const char* path, TProgress* progress = nullptr);
// False when the file cannot be opened, is another kind of file, fails its CRC or any record in
// it fails to read; the reason, in words for a message, goes into failure when it is given. A given
// progress is stepped by the bytes of the file read.
bool LoadProjectFile(THeightMapEditorSettings& r, const char* path, std::string* failure = nullptr,
                     TProgress* progress = nullptr);
