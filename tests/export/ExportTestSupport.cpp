#include "ExportTestSupport.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

std::unique_ptr<TTerrainHeightMap> MakeRampMap(int w, int h, float width, float depth) {
  auto map = std::make_unique<TTerrainHeightMap>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) map->SetValue(x, y, 10 * x + 100 * y);
  // The ground runs from the first sample to the last: w samples over width are w - 1 cells.
  map->SetExtents(w > 1 ? width * float(w) / float(w - 1) : width, h > 1 ? depth * float(h) / float(h - 1) : depth, 0.5f);
  map->FillBorder();
  return map;
}

std::unique_ptr<TBitmap32> MakeTexture(int w, int h) {
  auto bitmap = std::make_unique<TBitmap32>();
  bitmap->SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = bitmap->GetPixel(x, y);
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 7, p[3] = 255;
    }
  return bitmap;
}

std::unique_ptr<TTerrainXFileExporter> MakeExporter(TTerrainHeightMap& map, const TBitmap32* texture,
                                                    const std::string& folder, const std::string& name,
                                                    const TExportSettings& s) {
  return std::make_unique<TTerrainXFileExporter>(&map, texture, name, folder, s.TilesX, s.TilesY, s.SamplesX,
                                                 s.SamplesY, s.TextureWidth, s.TextureHeight, s.TextureType,
                                                 s.MeshType, s.Scale, s.Normals, s.Seamless, s.Centred, false, 1, 1);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TTileLists OneTriangle(bool withNormals) {
  TTileLists t;
  t.Vertices.Add(TVector3d(0, -0.5f, 12));
  t.Vertices.Add(TVector3d(1, 0, 0));
  t.Vertices.Add(TVector3d(0, 1.25f, -3));
  if (withNormals)
    for (int i = 0; i < 3; ++i) t.Normals.Add(TVector3d(0, 1, 0));
  t.TexCoords.Add(TVector3d(0, 0, 0));
  t.TexCoords.Add(TVector3d(1, 0, 0));
  t.TexCoords.Add(TVector3d(0.5f, 1, 0));
  for (int i : {0, 1, 2}) t.Indices.Add(i);
  return t;
}

namespace {

std::string Capture(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  status = pclose(pipe);
  return out;
}

int Figure(const std::string& text, const std::string& label) {
  std::smatch m;
  if (std::regex_search(text, m, std::regex(label + R"(\s*:?\s*(\d+))"))) return std::stoi(m[1]);
  return -1;
}

}  // namespace

bool HaveAssimp() { return RunCommand("command -v assimp >/dev/null 2>&1") == 0; }

TAssimpInfo AssimpInfo(const std::string& path) {
  TAssimpInfo info;
  int status = 0;
  info.Text = Capture("assimp info '" + path + "'", status);
  info.Ok = status == 0;
  info.Meshes = Figure(info.Text, "Meshes");
  info.Vertices = Figure(info.Text, "Vertices");
  info.Faces = Figure(info.Text, "Faces");
  info.Materials = Figure(info.Text, "Materials");
  info.Textures = Figure(info.Text, R"(Textures \(embed\.\))");
  return info;
}

TObjGeometry AssimpToObj(const std::string& path, const std::string& workFolder) {
  TObjGeometry g;
  const std::string obj = workFolder + "/assimp_out.obj";
  std::remove(obj.c_str());
  int status = 0;
  Capture("cd '" + workFolder + "' && assimp export '" + path + "' assimp_out.obj", status);
  if (status != 0) return g;
  std::ifstream in(obj);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("v ", 0) == 0) {
      TVector3d p;
      std::sscanf(line.c_str() + 2, "%f %f %f", &p.x, &p.y, &p.z);
      g.Positions.push_back(p);
    } else if (line.rfind("vn ", 0) == 0) {
      TVector3d n;
      std::sscanf(line.c_str() + 3, "%f %f %f", &n.x, &n.y, &n.z);
      g.Normals.push_back(n);
    } else if (line.rfind("f ", 0) == 0) {
      ++g.Faces;
      // Corners "v", "v/t", "v//n" or "v/t/n", 1-based.
      std::istringstream corners(line.substr(2));
      std::string corner;
      while (corners >> corner) {
        const size_t slash = corner.find('/'), last = corner.rfind('/');
        const int v = std::atoi(corner.c_str()) - 1;
        const int n = slash != std::string::npos && last != slash ? std::atoi(corner.c_str() + last + 1) - 1 : -1;
        g.Corners.emplace_back(v, n);
      }
    }
  }
  g.MaterialText = ReadText(workFolder + "/assimp_out.mtl");
  g.Ok = true;
  return g;
}

void ReadTileWithAssimp(const std::string& path, const std::string& workFolder, TAssimpInfo& info,
                        TObjGeometry& g) {
  info = AssimpInfo(path);
  ASSERT_TRUE(info.Ok) << info.Text;
  EXPECT_EQ(info.Meshes, 1) << info.Text;
  EXPECT_EQ(info.Faces, 8) << info.Text;
  g = AssimpToObj(path, workFolder);
  ASSERT_TRUE(g.Ok);
  EXPECT_EQ(g.Faces, 8);
}
