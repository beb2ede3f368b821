#include <cmath>
#include <cstdio>
#include <string>

#include "export/ExportFile.h"
#include "export/TerrainXFileExporter.h"
#include "export/XFileText.h"
#include "foundation/image/Bitmap32.h"

std::string FormatXFloat(float value) {
  const double x = value;
  char buffer[64];
  const double magnitude = std::fabs(x);
  if (!(magnitude < 1e7)) {  // also infinities and values that are not numbers
    std::snprintf(buffer, sizeof buffer, "%.6E", x);
    return buffer;
  }
  // Decimals kept: 5 below 100 (7 significant digits reach past the fifth decimal there), else
  // as many as 7 significant digits leave. A float times a power of ten up to 10^5 is exact in a
  // double, so the one rounding below is the rounding of the exact value.
  int decimals = 5;
  for (double bound = 100; decimals > 0 && magnitude >= bound; bound *= 10) --decimals;
  static const double powers[6] = {1, 10, 100, 1000, 10000, 100000};
  const double scaled = std::nearbyint(magnitude * powers[decimals]);
  const long long whole = static_cast<long long>(scaled / powers[decimals]);
  if (whole >= 10000000) {  // rounded up to eight integer digits
    std::snprintf(buffer, sizeof buffer, "%.6E", x);
    return buffer;
  }
  const long long fraction = static_cast<long long>(scaled) - whole * static_cast<long long>(powers[decimals]);
  const bool negative = x < 0 && scaled != 0;
  if (decimals == 0)
    std::snprintf(buffer, sizeof buffer, "%s%lld.", negative ? "-" : "", whole);
  else
    std::snprintf(buffer, sizeof buffer, "%s%lld.%0*lld", negative ? "-" : "", whole, decimals, fraction);
  std::string text = buffer;
  text.append(size_t(5 - decimals), '0');
  return text;
}

bool TTerrainXFileExporter::WriteXFile(const std::string& fileName, const TBitmap32& texture,
                                       const TVertexArray& vertices, const TVertexArray& normals,
                                       const TVertexArray& texCoords, const TTemplateArray<int>& indices) {
  const int32_t nf = indices.Count() / 3, nt = texCoords.Count();
  std::string folder;
  const std::string textureName = WriteTexture(fileName, folder);
  // The text goes to the file as it is made: a large tile's text (hundreds of megabytes) is never
  // held whole, and the steps through the lists cover writing it too.
  TExportFileStream out(fileName, [this](int64_t) { return ReportWriteStep(); });
  auto line = [&out](std::string_view text) {
    out.Append(text);
    out.Append("\r\n");
  };
  // Each list stops early once the export is cancelled or a write failed; the file is then
  // dropped unfinished.
  auto step = [&] { return WriteStep() && !out.Fail(); };
  auto vectorLines = [&](const TVertexArray& list) {
    line(std::to_string(list.Count()) + ";");
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TVector3d& p = list[i];
      line(FormatXFloat(p.x) + ";" + FormatXFloat(p.y) + ";" + FormatXFloat(p.z) + ";" +
           (i + 1 < list.Count() ? "," : ";"));
      if (!step()) return false;
    }
    return true;
  };
  auto faceIndices = [&](int32_t f) {
    return std::to_string(indices[3 * f + 2]) + "," + std::to_string(indices[3 * f + 1]) + "," +
           std::to_string(indices[3 * f]);
  };
  line("xof 0302txt 0032");
  line("//Terrain by Korvalen 1.0");
  for (const char* text : {"Header {", "1;", "0;", "1;", "}"}) line(text);
  line(std::string("Material material_") + "0" + " {");
  for (const char* text : {"1.0;1.0;1.0;1.0;;", "11.3137;", "0.0;0.0;0.0;;", "0.012549;0.0360784;0.0109804;;",
                           "TextureFilename {"})
    line(text);
  line("\"" + textureName + "\";");
  line("}");
  line("}");
  for (const char* text : {"Frame World {", "FrameTransformMatrix {", "1.0,0.0,0.0,0.0,", "0.0,1.0,0.0,0.0,",
                           "0.0,0.0,1.0,0.0,", "0.0,0.0,0.0,1.0;;", "}"})
    line(text);
  line(std::string("Mesh object") + "1" + " {");
  if (!vectorLines(vertices)) return false;
  line(std::to_string(nf) + ";");
  for (int32_t f = 0; f < nf; ++f) {
    line("3;" + faceIndices(f) + (f + 1 < nf ? ";," : ";;"));
    if (!step()) return false;
  }
  if (FOutputNormals) {
    line("MeshNormals {");
    if (!vectorLines(normals)) return false;
    line(std::to_string(nf) + ";");
    for (int32_t f = 0; f < nf; ++f) {
      line("3;" + faceIndices(f) + (f + 1 < nf ? "," : ";;"));
      if (!step()) return false;
    }
    line("}");
  }
  line("MeshMaterialList {");
  line("1;");
  line(std::to_string(nf) + ";");
  for (int32_t f = 0; f < nf; ++f) {
    line(f + 1 < nf ? "0," : "0;;");
    if (!step()) return false;
  }
  line(std::string("{ material_") + "0" + " }");
  line("}");
  line("MeshTextureCoords {");
  line(std::to_string(nt) + ";");
  for (int32_t i = 0; i < nt; ++i) {
    line(FormatXFloat(texCoords[i].x) + ";" + FormatXFloat(texCoords[i].y) + ";" + (i + 1 < nt ? "," : ";"));
    if (!step()) return false;
  }
  line("}");
  line("}");
  line("}");
  if (!out.Commit()) return false;
  NoteWritten(fileName);
  return SaveTileTexture(fileName, texture);
}
