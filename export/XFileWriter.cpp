#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/ExportFile.h"
#include "export/TerrainXFileExporter.h"
#include "export/XFileText.h"
#include "foundation/image/Bitmap32.h"

namespace {

// The decimal exponent of the value's leading digit.
int DecimalExponent(double magnitude) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.16e", magnitude);
  return std::atoi(std::strchr(buffer, 'e') + 1);
}

}  // namespace

std::string FormatXFloat(float value) {
  const double x = value;
  char buffer[64];
  if (!std::isfinite(x)) {
    std::snprintf(buffer, sizeof buffer, "%.6E", x);
    return buffer;
  }
  if (x == 0) return "0.00000";
  const double magnitude = std::fabs(x);
  int exponent = DecimalExponent(magnitude);
  // Digits kept: at most 7 significant ones, and none beyond the fifth decimal.
  int kept = std::min(7, exponent + 1 + 5);
  std::string digits;
  if (kept >= 1) {
    std::snprintf(buffer, sizeof buffer, "%.*e", kept - 1, magnitude);
    const char* e = std::strchr(buffer, 'e');
    for (const char* p = buffer; p < e; ++p)
      if (*p != '.') digits += *p;
    exponent = std::atoi(e + 1);  // rounding may carry into a new leading digit
  } else if (kept == 0 && magnitude >= 0.5e-5) {
    digits = "1";  // rounds up to the fifth decimal
    exponent = -5;
  }
  if (exponent >= 7) {
    std::snprintf(buffer, sizeof buffer, "%.6E", x);
    return buffer;
  }
  std::string text;
  bool nonZero = false;
  const int top = exponent > 0 ? exponent : 0;
  for (int power = top; power >= -5; --power) {
    const int at = exponent - power;
    const char digit = at >= 0 && at < int(digits.size()) ? digits[size_t(at)] : '0';
    if (digit != '0') nonZero = true;
    text += digit;
    if (power == 0) text += '.';
  }
  return (x < 0 && nonZero ? "-" : "") + text;
}

bool TTerrainXFileExporter::WriteXFile(const std::string& fileName, const TBitmap32& texture,
                                       const TVertexArray& vertices, const TVertexArray& normals,
                                       const TVertexArray& texCoords, const TTemplateArray<int>& indices) {
  const int32_t nv = vertices.Count(), nf = indices.Count() / 3, nt = texCoords.Count();
  std::string folder;
  const std::string textureName = WriteTexture(fileName, folder);
  std::string out;
  out.reserve(size_t(nv) * 64 + size_t(nf) * 40 + 1024);
  auto line = [&out](const std::string& text) {
    out += text;
    out += "\r\n";
  };
  auto vectorLines = [&](const TVertexArray& list) {
    line(std::to_string(list.Count()) + ";");
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TVector3d& p = list[i];
      line(FormatXFloat(p.x) + ";" + FormatXFloat(p.y) + ";" + FormatXFloat(p.z) + ";" +
           (i + 1 < list.Count() ? "," : ";"));
    }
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
  vectorLines(vertices);
  line(std::to_string(nf) + ";");
  for (int32_t f = 0; f < nf; ++f) line("3;" + faceIndices(f) + (f + 1 < nf ? ";," : ";;"));
  if (FOutputNormals) {
    line("MeshNormals {");
    vectorLines(normals);
    line(std::to_string(nf) + ";");
    for (int32_t f = 0; f < nf; ++f) line("3;" + faceIndices(f) + (f + 1 < nf ? "," : ";;"));
    line("}");
  }
  line("MeshMaterialList {");
  line("1;");
  line(std::to_string(nf) + ";");
  for (int32_t f = 0; f < nf; ++f) line(f + 1 < nf ? "0," : "0;;");
  line(std::string("{ material_") + "0" + " }");
  line("}");
  line("MeshTextureCoords {");
  line(std::to_string(nt) + ";");
  for (int32_t i = 0; i < nt; ++i)
    line(FormatXFloat(texCoords[i].x) + ";" + FormatXFloat(texCoords[i].y) + ";" + (i + 1 < nt ? "," : ";"));
  line("}");
  line("}");
  line("}");
  if (!WriteExportFile(fileName, out)) return false;
  return SaveTileTexture(fileName, texture);
}
