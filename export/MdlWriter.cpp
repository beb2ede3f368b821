#include <cstring>

#include "export/ExportFile.h"
#include "export/MdlFormat.h"
#include "export/TerrainXFileExporter.h"
#include "foundation/image/Bitmap32.h"

namespace {

void PutInt32(std::string& out, int32_t value) {
  const uint32_t u = uint32_t(value);
  const char bytes[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
  out.append(bytes, 4);
}
void PutInt16(std::string& out, int32_t value) {
  out += char(uint32_t(value) & 0xFF);
  out += char((uint32_t(value) >> 8) & 0xFF);
}
void PutFloat(std::string& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutInt32(out, int32_t(bits));
}

// Model axis a of a tile vertex: the tile's x, z and y.
float ModelAxis(const TVector3d& p, int a) { return a == 0 ? p.x : (a == 1 ? p.z : p.y); }
// A tile normal on the model's axes, as the positions are: the table's entries are directions of
// the model (its third axis is up), so a normal searched on the tile's own axes would name a
// direction lying across the terrain.
TVector3d ModelDirection(const TVector3d& n) { return TVector3d(n.x, n.z, n.y); }

}  // namespace

bool TTerrainXFileExporter::WriteMdlFile(const std::string& fileName, const TBitmap32& texture,
                                         const TVertexArray& vertices, const TVertexArray& normals,
                                         const TVertexArray& texCoords, const TTemplateArray<int>& indices) {
  const int32_t nv = vertices.Count(), nf = indices.Count() / 3;
  // The format's indices and counts are 16-bit: a larger tile cannot be written faithfully.
  if (nv > MaxTileElements16 || nf > MaxTileElements16) return false;
  const int32_t width = texture.Width(), height = texture.Height();

  // Bounding box of the tile's vertices (an empty tile has the empty box at the origin).
  TVector3d minimum, maximum;
  if (nv > 0) minimum = maximum = vertices[0];
  for (int32_t i = 0; i < nv; ++i) {
    const TVector3d& p = vertices[i];
    minimum = TVector3d(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
    maximum = TVector3d(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
  }
  float scale[3], offset[3];
  for (int a = 0; a < 3; ++a) {
    scale[a] = (ModelAxis(maximum, a) - ModelAxis(minimum, a)) / 65536.0f;
    offset[a] = ModelAxis(minimum, a);
  }
  auto putPacked = [&](std::string& out, const TVector3d& p, uint8_t normalIndex) {
    for (int a = 0; a < 3; ++a) {
      // A flat axis keeps the plain difference rather than dividing by 0.
      const float d = ModelAxis(p, a) - offset[a];
      PutInt16(out, PackMdlCoordinate(scale[a] != 0 ? d / scale[a] : d));
    }
    out += char(normalIndex);
    out += char(0);
  };

  // The file goes out as it is made: the skin of the largest tile texture is about a gigabyte,
  // which held whole in memory would cost as much again and take a long moment to give back.
  // Every band of skin rows is written at once, and each counts twice in the steps (made and
  // written); the stream steps the bar again while its last bytes reach the disk.
  TExportFileStream stream(fileName, [this](int64_t) { return ReportWriteStep(); });
  std::string out;
  out += "MDL5";
  PutInt32(out, 0);
  for (float f : scale) PutFloat(out, f);
  for (float f : offset) PutFloat(out, f);
  PutInt32(out, 0);
  for (int i = 0; i < 3; ++i) PutFloat(out, 0);
  PutInt32(out, 1);  // skins
  PutInt32(out, width);
  PutInt32(out, height);
  PutInt32(out, nv);
  PutInt32(out, nf);
  PutInt32(out, 1);  // frames
  PutInt32(out, nv);  // skin vertices
  PutInt32(out, 0);  // flags
  PutInt32(out, 0);

  PutInt32(out, 12);  // 24-bit skin with mip levels
  PutInt32(out, width);
  PutInt32(out, height);
  // A cancelled export stops here and leaves nothing of this file.
  auto band = [&](int64_t pixels) {
    stream.Append(out);
    out.clear();
    return !stream.Fail() && WriteStep(2 * pixels);
  };
  for (int32_t step : {1, 2, 4, 8})
    if (!WriteMdlSkinLevel(out, texture, step, band)) return false;

  for (int32_t i = 0; i < nv; ++i) {
    const TVector3d t = i < texCoords.Count() ? texCoords[i] : TVector3d();
    PutInt16(out, int32_t(t.x * float(width - 1)));
    PutInt16(out, int32_t(t.y * float(height - 1)));
  }
  for (int32_t f = 0; f < nf; ++f) {
    for (int repeat = 0; repeat < 2; ++repeat)
      for (int k = 2; k >= 0; --k) PutInt16(out, indices[3 * f + k]);
  }

  PutInt32(out, 2);  // 16-bit positions
  putPacked(out, minimum, 0);
  putPacked(out, maximum, 0);
  const char name[16] = "Kor-terrain";
  out.append(name, 16);
  for (int32_t i = 0; i < nv; ++i)
    putPacked(out, vertices[i], i < normals.Count() ? NearestMdlNormal(ModelDirection(normals[i])) : 0);
  stream.Append(out);
  if (!stream.Commit()) return false;
  NoteWritten(fileName);
  return true;
}
