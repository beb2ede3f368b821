// The DirectX text writer: number format, exact file text, and assimp reading what we write.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "ExportTestSupport.h"
#include "support/TestSupport.h"
#include "export/XFileText.h"

TEST(XFile, NumbersKeepSevenDigitsAndFiveDecimals) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0, "0.00000"},
      {0.5f, "0.50000"},
      {-0.5f, "-0.50000"},
      {12, "12.00000"},
      {123.456789f, "123.45680"},
      {1234567.0f, "1234567.00000"},
      {-98765.4321f, "-98765.43000"},
      {0.123456789f, "0.12346"},
      {1.0000001f, "1.00000"},
      {0.000004f, "0.00000"},
      {0.000006f, "0.00001"},
      {-0.000001f, "0.00000"},
      {9.999999f, "10.00000"},  // rounded once, at the fifth decimal
      {99.999999f, "100.00000"},
      {12345678.0f, "1.234568E+07"},
      {-3e9f, "-3.000000E+09"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatXFloat(c.value), c.text) << c.value;
  // The user's number format never changes the separator.
  const std::string old = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    EXPECT_EQ(FormatXFloat(0.5f), "0.50000");
    std::setlocale(LC_NUMERIC, old.c_str());
  }
}

namespace {

// The same rule through the C library's exact decimal conversion: decimals from the exact
// leading-digit exponent, then "%.*f".
std::string ReferenceXFloat(float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.16e", std::fabs(double(value)));
  const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  const int decimals = std::max(0, std::min(5, 6 - exponent));
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(double(value)));
  std::string text = buffer;
  if (decimals == 0) text += '.';
  text.append(size_t(5 - decimals), '0');
  return (value < 0 && text.find_first_not_of("0.") != std::string::npos ? "-" : "") + text;
}

}  // namespace

TEST(XFile, NumbersAgreeWithTheExactDecimalConversion) {
  uint32_t state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1664525u + 1013904223u;
    // Magnitudes from 1e-7 to 1e7 and both signs.
    const float exponent = float(state % 1400) / 100.0f - 7.0f;
    state = state * 1664525u + 1013904223u;
    const float value = std::pow(10.0f, exponent) * (float(state % 10000) / 10000.0f + 1) * (state & 1 ? -1 : 1);
    if (std::fabs(value) >= 9999999.0f) continue;
    ASSERT_EQ(FormatXFloat(value), ReferenceXFloat(value)) << value;
  }
}

namespace {

std::string Lines(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) (s += l) += "\r\n";
  return s;
}

std::string ExpectedOneTriangle(bool normals) {
  std::string s = Lines({"xof 0302txt 0032", "//Terrain by Korvalen 1.0", "Header {", "1;", "0;", "1;", "}",
                         "Material material_0 {", "1.0;1.0;1.0;1.0;;", "11.3137;", "0.0;0.0;0.0;;",
                         "0.012549;0.0360784;0.0109804;;", "TextureFilename {", "\"one.bmp\";", "}", "}",
                         "Frame World {", "FrameTransformMatrix {", "1.0,0.0,0.0,0.0,", "0.0,1.0,0.0,0.0,",
                         "0.0,0.0,1.0,0.0,", "0.0,0.0,0.0,1.0;;", "}", "Mesh object1 {", "3;",
                         "0.00000;-0.50000;12.00000;,", "1.00000;0.00000;0.00000;,", "0.00000;1.25000;-3.00000;;",
                         "1;", "3;2,1,0;;"});
  if (normals)
    s += Lines({"MeshNormals {", "3;", "0.00000;1.00000;0.00000;,", "0.00000;1.00000;0.00000;,",
                "0.00000;1.00000;0.00000;;", "1;", "3;2,1,0;;", "}"});
  s += Lines({"MeshMaterialList {", "1;", "1;", "0;;", "{ material_0 }", "}", "MeshTextureCoords {", "3;",
              "0.00000;0.00000;,", "1.00000;0.00000;,", "0.50000;1.00000;;", "}", "}", "}"});
  return s;
}

}  // namespace

TEST(XFile, OneTriangleFileTextWithAndWithoutNormals) {
  auto map = MakeRampMap(3, 3, 20, 20);
  auto texture = MakeTexture(4, 4);
  TTempDir dir;
  for (bool normals : {false, true}) {
    TExportSettings s;
    s.Normals = normals;
    auto e = MakeExporter(*map, nullptr, dir.Path().string(), "one", s);
    TTileLists t = OneTriangle(true);
    ASSERT_TRUE(e->WriteXFile(dir.File("one.x"), *texture, t.Vertices, t.Normals, t.TexCoords, t.Indices));
    EXPECT_EQ(ReadText(dir.File("one.x")), ExpectedOneTriangle(normals)) << normals;
    TBitmap32 back;
    ASSERT_TRUE(back.LoadBMP(dir.File("one.bmp")));
    EXPECT_EQ(back.Width(), 4);
  }
}

TEST(XFile, EmptyListsStillWriteTheirCountLines) {
  auto map = MakeRampMap(3, 3, 20, 20);
  auto texture = MakeTexture(2, 2);
  TTempDir dir;
  TExportSettings s;
  s.Normals = true;
  auto e = MakeExporter(*map, nullptr, dir.Path().string(), "e", s);
  TTileLists t;
  ASSERT_TRUE(e->WriteXFile(dir.File("e.x"), *texture, t.Vertices, t.Normals, t.TexCoords, t.Indices));
  const std::string text = ReadText(dir.File("e.x"));
  EXPECT_NE(text.find("Mesh object1 {\r\n0;\r\n0;\r\nMeshNormals {\r\n0;\r\n0;\r\n}\r\nMeshMaterialList {\r\n1;\r\n0;\r\n"
                      "{ material_0 }\r\n}\r\nMeshTextureCoords {\r\n0;\r\n}\r\n}\r\n}\r\n"),
            std::string::npos);
  // A file that cannot be created: no texture either.
  EXPECT_FALSE(e->WriteXFile(dir.File("no/e.x"), *texture, t.Vertices, t.Normals, t.TexCoords, t.Indices));
  EXPECT_FALSE(std::filesystem::exists(dir.File("no/e.bmp")));
}

TEST(XFile, AssimpReadsTheTilesWeWrite) {
  if (!HaveAssimp()) GTEST_SKIP() << "assimp is not installed (scripts/setup.sh --tests installs it)";
  auto map = MakeRampMap(5, 5, 40, 40);
  auto texture = MakeTexture(8, 8);
  TTempDir dir;
  for (bool normals : {false, true}) {
    TExportSettings s;
    s.TilesX = 2;
    s.TilesY = 2;
    s.SamplesX = 2;
    s.SamplesY = 2;
    s.Normals = normals;
    auto e = MakeExporter(*map, texture.get(), dir.Path().string(), "ax", s);
    ASSERT_TRUE(e->Export());
    TAssimpInfo info;
    TObjGeometry g;
    ASSERT_NO_FATAL_FAILURE(ReadTileWithAssimp(dir.File("ax2.x"), dir.Path().string(), info, g));
    EXPECT_NE(info.Text.find("ax2.bmp"), std::string::npos) << info.Text;
    // Tile 2 covers x 20..40; the .x type runs z from 40 (row 0) down to 20. The reader may
    // mirror z to its own handedness, so the test looks at x and y and |z|.
    float minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const TVector3d& p : g.Positions) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
      EXPECT_GE(std::fabs(p.z), 20 - 1e-3f);
      EXPECT_LE(std::fabs(p.z), 40 + 1e-3f);
    }
    EXPECT_FLOAT_EQ(minX, 20);
    EXPECT_FLOAT_EQ(maxX, 40);
    EXPECT_FLOAT_EQ(maxY, (10 * 4 + 100 * 2) * 0.5f);
    EXPECT_NE(g.MaterialText.find("ax2.bmp"), std::string::npos) << g.MaterialText;
  }
}
