#include "FtkTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

std::string Captured(const std::function<void(FILE*)>& print) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* s = open_memstream(&buffer, &size);
  print(s);
  fclose(s);
  std::string text(buffer, size);
  free(buffer);
  return text;
}

size_t TestDataLength(const std::vector<uint8_t>& b, size_t at, uint16_t tag) {
  auto str = [&](size_t p) { return std::strlen(reinterpret_cast<const char*>(&b[p])) + 1; };
  switch (tag) {
    case 0x0002: case 0x3D3E: return 4;
    case 0x0011: case 0x0012: return 3;
    case 0x0030: case 0xA100: case 0xA351: return 2;
    case 0xA087: return 4;
    case 0xA000: case 0xA300: case 0x4000: return str(at);
    case 0x4110: return 2 + 12 * U16At(b, at);
    case 0x4140: return 2 + 8 * U16At(b, at);
    case 0x4111: return 2 + 2 * U16At(b, at);
    case 0x4170: return 86;
    case 0x4160: return 48;
    case 0x4165: return 1;
    case 0x4120: return 2 + 8 * U16At(b, at);
    case 0x4130: { size_t n = str(at); return n + 2 + 2 * U16At(b, at + n); }
    case 0xB00A: return 2 + str(at + 2) + 4;
    default: return 0;
  }
}

std::vector<TChunkRow> WalkChunks(const std::vector<uint8_t>& bytes) {
  std::vector<TChunkRow> rows;
  std::function<void(size_t, size_t, int)> walk = [&](size_t at, size_t end, int level) {
    while (at + 6 <= end) {
      uint16_t tag = U16At(bytes, at);
      uint32_t size = U32At(bytes, at + 2);
      rows.push_back({level, tag, size});
      if (size < 6 || at + size > end) return;
      size_t data = TestDataLength(bytes, at + 6, tag);
      walk(at + 6 + data, at + size, level + 1);
      at += size;
    }
  };
  walk(0, bytes.size(), 0);
  return rows;
}

database3ds* MakeTileDatabase(int vertices, int triangles, const std::string& textureName) {
  database3ds* db = nullptr;
  InitDatabase3ds(db);
  CreateMeshDatabase3ds(db, MeshFile3ds);

  material3ds* mat = nullptr;
  InitMaterial3ds(mat);
  mat->name = "tileMaterial";
  mat->ambient = {0.1f, 0.1f, 0.1f};
  mat->diffuse = {0.8f, 0.8f, 0.8f};
  mat->wiresize = 1.0f;
  mat->shading = 3;
  mat->usereflectblur = true;
  mat->twosided = true;
  mat->texture.name = textureName;
  mat->texture.percent = 1.0f;
  PutMaterial3ds(db, mat);
  ReleaseMaterial3ds(mat);

  mesh3ds* mesh = nullptr;
  InitMeshObject3ds(mesh, 0, 0, 0);
  mesh->name = "tile";
  mesh->nvertices = mesh->ntextverts = static_cast<uint16_t>(vertices);
  for (int i = 0; i < vertices; ++i) {
    mesh->vertexarray.push_back({float(i), float(i % 3), float(i * 2)});
    mesh->textarray.push_back({float(i) / 4, 1.0f - float(i) / 8});
  }
  mesh->nfaces = static_cast<uint16_t>(triangles);
  for (int t = 0; t < triangles; ++t)
    mesh->facearray.push_back({uint16_t(t % vertices), uint16_t((t + 1) % vertices), uint16_t((t + 2) % vertices), 7});
  mesh->nmats = 1;
  matassign3ds a;
  a.name = "tileMaterial";
  a.nfaces = static_cast<uint16_t>(triangles);
  for (int t = 0; t < triangles; ++t) a.faceindex.push_back(static_cast<uint16_t>(t));
  mesh->matarray.push_back(a);
  mesh->usemapinfo = true;
  mesh->locmatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  mesh->nvflags = static_cast<uint16_t>(vertices);
  mesh->vflagarray.assign(vertices, 0x0100);
  PutMeshObject3ds(db, mesh);
  ReleaseMeshObject3ds(mesh);
  return db;
}
