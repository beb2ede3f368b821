#include <cmath>
#include <memory>

#include "export/Chunk.h"
#include "export/ExportFile.h"
#include "export/TerrainXFileExporter.h"
#include "foundation/image/Bitmap32.h"

namespace {

std::unique_ptr<TChunk> NewChunk(const char* tag) {
  auto chunk = std::make_unique<TChunk>();
  chunk->SetTag(tag);
  return chunk;
}

// Texture coordinates held to 0..1; a value that is not a number becomes 0.
float ClampUnit(float value) { return value > 1 ? 1.0f : (value >= 0 ? value : 0.0f); }

}  // namespace

bool TTerrainXFileExporter::WriteB3dFile(const std::string& fileName, const TBitmap32& texture,
                                         const TVertexArray& vertices, const TVertexArray& normals,
                                         const TVertexArray& texCoords, const TTemplateArray<int>& indices) {
  std::string folder;
  const std::string textureName = WriteTexture(fileName, folder);

  TChunk root;
  root.SetTag("BB3D");
  root.AddInt(1);
  TChunk* texs = root.AddChild(NewChunk("TEXS"));
  texs->AddString(textureName);
  texs->AddInt(1);  // flags
  texs->AddInt(2);  // blend
  for (float f : {0.0f, 0.0f, 1.0f, 1.0f, 0.0f}) texs->AddFloat(f);  // position, scale, rotation
  TChunk* brus = root.AddChild(NewChunk("BRUS"));
  brus->AddInt(1);
  brus->AddString("terrainBrush");
  for (float f : {1.0f, 1.0f, 1.0f, 1.0f, 0.0f}) brus->AddFloat(f);  // colour, alpha, shininess
  brus->AddInt(1);  // blend
  brus->AddInt(0);  // effects
  brus->AddInt(0);  // texture id
  TChunk* node = root.AddChild(NewChunk("NODE"));
  node->AddString("World");
  for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f}) node->AddFloat(f);
  TChunk* mesh = node->AddChild(NewChunk("MESH"));
  mesh->AddInt(-1);
  TChunk* vrts = mesh->AddChild(NewChunk("VRTS"));
  // The large lists take their memory as they fill, between the steps.
  vrts->Reserve(12 + size_t(vertices.Count()) * (FOutputNormals ? 32 : 20));
  vrts->AddInt(FOutputNormals ? 1 : 0);
  vrts->AddInt(1);
  vrts->AddInt(2);
  for (int32_t i = 0; i < vertices.Count(); ++i) {
    const TVector3d& p = vertices[i];
    vrts->AddFloat(p.x), vrts->AddFloat(p.y), vrts->AddFloat(p.z);
    if (FOutputNormals) {
      const TVector3d n = i < normals.Count() ? normals[i] : TVector3d(0, 1, 0);
      vrts->AddFloat(n.x), vrts->AddFloat(n.y), vrts->AddFloat(n.z);
    }
    const TVector3d t = i < texCoords.Count() ? texCoords[i] : TVector3d();
    vrts->AddFloat(ClampUnit(t.x));
    vrts->AddFloat(ClampUnit(t.y));
    // A cancelled export stops here and writes nothing of this file.
    if (!WriteStep(3)) return false;
  }
  TChunk* tris = mesh->AddChild(NewChunk("TRIS"));
  tris->Reserve(4 + size_t(indices.Count() / 3) * 12);
  tris->AddInt(0);
  for (int32_t f = 0; f + 2 < indices.Count(); f += 3) {
    tris->AddInt(indices[f + 2]);
    tris->AddInt(indices[f + 1]);
    tris->AddInt(indices[f]);
    if (!WriteStep(3)) return false;
  }
  TExportFileStream stream(fileName, WrittenBytesStep(int64_t(root.ComputeSize(true))));
  root.Write(stream);
  if (!stream.Commit()) return false;
  NoteWritten(fileName);
  return SaveTileTexture(fileName, texture);
}
