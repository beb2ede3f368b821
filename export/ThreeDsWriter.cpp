#include <cctype>

#include "export/3dsftk/Ftk3ds.h"
#include "export/TerrainXFileExporter.h"
#include "foundation/Paths.h"
#include "foundation/SafeFile.h"
#include "foundation/image/Bitmap32.h"

std::string Short3dsMapName(const std::string& bareName) {
  if (bareName.size() <= MapNameLength3ds) return bareName;
  // The format keeps 12 characters: an 8.3 name that keeps the extension and the tile number
  // at the end of the name, so every tile still names its own texture.
  const size_t dot = bareName.rfind('.');
  std::string stem = dot == std::string::npos ? bareName : bareName.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : bareName.substr(dot);
  if (extension.size() > 4) extension.resize(4);
  size_t digits = 0;
  while (digits < stem.size() && std::isdigit(static_cast<unsigned char>(stem[stem.size() - 1 - digits]))) ++digits;
  if (digits > 8) digits = 8;
  return stem.substr(0, 8 - digits) + stem.substr(stem.size() - digits) + extension;
}

bool TTerrainXFileExporter::Write3dsFile(const std::string& fileName, const TBitmap32& texture,
                                         const TVertexArray& vertices, const TVertexArray& normals,
                                         const TVertexArray& texCoords, const TTemplateArray<int>& indices) {
  const int32_t nv = vertices.Count(), nf = indices.Count() / 3;
  // Counts and indices are 16-bit in the format: a larger tile cannot be written faithfully.
  if (nv > MaxTileElements16 || nf > MaxTileElements16) return false;
  std::string folder;
  const std::string mapName = Short3dsMapName(WriteTexture(fileName, folder));

  TSafeFileWriter safe(fileName);
  file3ds* file = OpenFile3ds(safe.TempPath(), "w");
  if (!file) return false;
  ClearErrorList3ds();
  database3ds* db = nullptr;
  bool textureWritten = false;
  bool written = false;
  {
    // Runs whatever happened above it: the database and the file are never left behind.
    struct TCleanUp {
      database3ds*& Db;
      bool& Written;
      ~TCleanUp() {
        ReleaseDatabase3ds(Db);
        CloseAllFiles3ds();
        if (ErrorPending3ds()) Written = false;
      }
    } cleanUp{db, written};

    InitDatabase3ds(db);
    CreateMeshDatabase3ds(db, MeshFile3ds);

    // The picture first: an export cancelled while it is written stops before the mesh is made.
    const std::string texturePath = folder.empty() ? mapName : JoinPath(folder, mapName);
    textureWritten = SaveTexturePicture(texturePath, texture);
    if (FCancelled) return false;

    material3ds* mat = nullptr;
    InitMaterial3ds(mat);
    mat->name = "tileMaterial";
    mat->ambient = {0.1f, 0.1f, 0.1f};
    mat->diffuse = {0.8f, 0.8f, 0.8f};
    mat->specular = {0, 0, 0};
    mat->shininess = mat->shinestrength = mat->reflectblur = mat->transparency = 0;
    mat->falloff = mat->selfillum = 0;
    mat->wiresize = 1.0f;
    mat->shading = 3;
    mat->usereflectblur = true;
    mat->twosided = true;
    mat->selfillumflag = false;

    mat->texture.name = mapName;
    mat->texture.percent = 1.0f;
    mat->texture.blur = 0;
    mat->texture.ignorealpha = false;
    mat->texture.filter = 0;
    mat->texture.mirror = false;
    mat->texture.negative = false;
    mat->texture.tintkind = 0;
    PutMaterial3ds(db, mat);

    mesh3ds* mesh = nullptr;
    InitMeshObject3ds(mesh, 0, 0, 0);
    mesh->name = "tile";
    mesh->vertexarray.reserve(size_t(nv));
    mesh->textarray.reserve(size_t(nv));
    for (int32_t i = 0; i < nv; ++i) {
      const TVector3d& p = vertices[i];
      mesh->vertexarray.push_back({p.x, p.z, p.y});  // the format's z is up
      const TVector3d t = i < texCoords.Count() ? texCoords[i] : TVector3d();
      mesh->textarray.push_back({t.x, t.y});
    }
    mesh->nvertices = mesh->ntextverts = uint16_t(nv);
    mesh->facearray.reserve(size_t(nf));
    matassign3ds assignment;
    assignment.name = "tileMaterial";
    for (int32_t f = 0; f < nf; ++f) {
      mesh->facearray.push_back(
          {uint16_t(indices[3 * f]), uint16_t(indices[3 * f + 1]), uint16_t(indices[3 * f + 2]), 7});
      assignment.faceindex.push_back(uint16_t(f));
    }
    assignment.nfaces = uint16_t(nf);
    mesh->nfaces = uint16_t(nf);
    mesh->matarray.push_back(assignment);
    mesh->nmats = 1;
    ReleaseMaterial3ds(mat);

    mesh->locmatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    mesh->usemapinfo = true;
    mesh->vflagarray.assign(size_t(nv), 256);
    mesh->nvflags = uint16_t(nv);

    PutMeshObject3ds(db, mesh);
    ReleaseMeshObject3ds(mesh);
    PutDatabase3ds(file, db);
    written = !ErrorPending3ds();
  }
  if (!written || !safe.Commit()) return false;
  NoteWritten(fileName);
  return textureWritten;
}
