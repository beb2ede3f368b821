#include "export/3dsftk/MeshObject3ds.h"

#include <new>

#include "export/3dsftk/Material3ds.h"

namespace {

template <class T>
void Size(std::vector<T>& v, size_t count) {
  if (count == 0) {
    v.clear();
    v.shrink_to_fit();
  } else {
    v.resize(count);
  }
}

template <class T>
void Drop(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// An array that exists must hold at least its count of elements.
template <class T>
bool Fits(const std::vector<T>& v, size_t count) {
  return v.empty() || v.size() >= count;
}

// The file's counts are 16-bit: an array longer than that means the caller's count wrapped,
// and writing it would silently drop the rest of the mesh.
template <class T>
bool Countable(const std::vector<T>& v) {
  return v.size() <= 0xFFFF;
}

bool Valid(const mesh3ds& m) {
  if (!Countable(m.vertexarray) || !Countable(m.textarray) || !Countable(m.vflagarray) || !Countable(m.facearray) ||
      !Countable(m.smootharray) || !Countable(m.matarray)) {
    PushErrorList3ds(ERR_INVALID_DATA);
    return false;
  }
  for (const auto& a : m.matarray)
    if (!Countable(a.faceindex)) {
      PushErrorList3ds(ERR_INVALID_DATA);
      return false;
    }
  if (!Fits(m.vertexarray, m.nvertices) || !Fits(m.textarray, m.ntextverts) || !Fits(m.vflagarray, m.nvflags) ||
      !Fits(m.facearray, m.nfaces) || !Fits(m.smootharray, m.nfaces) || m.matarray.size() < m.nmats ||
      m.procdata.size() < (m.procdata.empty() ? 0 : m.procsize)) {
    PushErrorList3ds(ERR_INVALID_DATA);
    return false;
  }
  bool tooLong = m.name.size() > ObjectNameLength3ds || m.procname.size() > MapNameLength3ds;
  for (const auto& b : m.boxmap) tooLong |= b.size() > MaterialNameLength3ds;
  for (uint16_t i = 0; i < m.nmats; ++i) {
    const matassign3ds& a = m.matarray[i];
    tooLong |= a.name.size() > MaterialNameLength3ds;
    if (a.nfaces > 0 && a.faceindex.size() < a.nfaces) {
      PushErrorList3ds(ERR_INVALID_DATA);
      return false;
    }
  }
  if (tooLong) {
    PushErrorList3ds(ERR_STRING_TOO_LONG);
    return false;
  }
  return true;
}

chunk3ds* Add(chunk3ds* parent, uint16_t tag, TChunkData3ds*& d) {
  d = nullptr;
  return AddDataChild3ds(parent, tag, &d);
}

void FillMesh(chunk3ds* obj, const mesh3ds& m) {
  chunk3ds* trimesh = InitChunkAs3ds(0x4100);
  if (!trimesh) return;
  InsertChildChunk3ds(obj, trimesh);
  TChunkData3ds* d;

  if (m.nvertices > 0 && !m.vertexarray.empty()) {
    Add(trimesh, 0x4110, d);
    if (!d) return;
    d->ints[0] = m.nvertices;
    d->floats.reserve(3u * m.nvertices);
    for (uint32_t i = 0; i < m.nvertices; ++i)
      d->floats.insert(d->floats.end(), {m.vertexarray[i].x, m.vertexarray[i].y, m.vertexarray[i].z});
  }
  if (m.ntextverts > 0 && !m.textarray.empty()) {
    Add(trimesh, 0x4140, d);
    if (!d) return;
    d->ints[0] = m.ntextverts;
    d->floats.reserve(2u * m.ntextverts);
    for (uint32_t i = 0; i < m.ntextverts; ++i) d->floats.insert(d->floats.end(), {m.textarray[i].u, m.textarray[i].v});
  }
  if (m.usemapinfo) {
    Add(trimesh, 0x4170, d);
    if (!d) return;
    d->ints[0] = m.maptype;
    d->floats = {m.tilex, m.tiley, m.centre.x, m.centre.y, m.centre.z, m.mapscale};
    d->floats.insert(d->floats.end(), m.mapmatrix.begin(), m.mapmatrix.end());
    d->floats.insert(d->floats.end(), {m.planarwidth, m.planarheight, m.cylinderheight});
  }
  if (m.nvflags > 0 && !m.vflagarray.empty()) {
    Add(trimesh, 0x4111, d);
    if (!d) return;
    d->ints.assign(1, m.nvflags);
    d->ints.insert(d->ints.end(), m.vflagarray.begin(), m.vflagarray.begin() + m.nvflags);
  }
  Add(trimesh, 0x4160, d);
  if (!d) return;
  d->floats.assign(m.locmatrix.begin(), m.locmatrix.end());
  Add(trimesh, 0x4165, d);
  if (!d) return;
  d->ints[0] = m.meshcolor;
  if (ErrorPending3ds()) return;

  if (m.nfaces > 0 && !m.facearray.empty()) {
    chunk3ds* faces = Add(trimesh, 0x4120, d);
    if (!d) return;
    d->ints.reserve(1 + 4u * m.nfaces);
    d->ints[0] = m.nfaces;
    for (uint32_t i = 0; i < m.nfaces; ++i) {
      const face3ds& f = m.facearray[i];
      d->ints.insert(d->ints.end(), {f.v1, f.v2, f.v3, f.flag});
    }
    for (uint16_t i = 0; i < m.nmats && !ErrorPending3ds(); ++i) {
      const matassign3ds& a = m.matarray[i];
      Add(faces, 0x4130, d);
      if (!d) return;
      d->texts[0] = a.name;
      d->ints[0] = a.nfaces;
      if (a.nfaces > 0) d->ints.insert(d->ints.end(), a.faceindex.begin(), a.faceindex.begin() + a.nfaces);
    }
    if (!m.smootharray.empty()) {
      Add(faces, 0x4150, d);
      if (!d) return;
      d->ints.assign(m.smootharray.begin(), m.smootharray.begin() + m.nfaces);
    }
    if (m.useboxmap) {
      Add(faces, 0x4190, d);
      if (!d) return;
      d->texts.assign(m.boxmap.begin(), m.boxmap.end());
    }
  }
  if (!m.procdata.empty() && !ErrorPending3ds()) {
    Add(trimesh, 0x4181, d);
    if (!d) return;
    d->texts[0] = m.procname;
    chunk3ds* proc = InitChunkAs3ds(0x4182);
    if (!proc) return;
    proc->data = std::make_unique<TChunkData3ds>();
    proc->data->bytes.assign(m.procdata.begin(), m.procdata.begin() + m.procsize);
    InsertChildChunk3ds(trimesh, proc);
  }
}

}  // namespace

void InitMeshObject3ds(mesh3ds*& mesh, uint16_t vertexcount, uint16_t facecount, uint8_t mode) {
  if (!mesh) {
    mesh = new (std::nothrow) mesh3ds;
    if (!mesh) {
      PushErrorList3ds(ERR_NO_MEM);
      return;
    }
  }
  *mesh = mesh3ds{};
  mesh->nvertices = vertexcount;
  mesh->nfaces = facecount;
  uint8_t fields = InitVertexArray3ds | InitFaceArray3ds;
  if (mode & InitTextArray3ds) {
    mesh->ntextverts = vertexcount;
    fields |= InitTextArray3ds;
  }
  if (mode & InitVFlagArray3ds) {
    mesh->nvflags = vertexcount;
    fields |= InitVFlagArray3ds;
  }
  if (mode & InitSmoothArray3ds) fields |= InitSmoothArray3ds;
  InitMeshObjectField3ds(mesh, fields);
}

void InitMeshObjectField3ds(mesh3ds* mesh, uint8_t selectors) {
  if (!mesh) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  try {
    if (selectors & InitVertexArray3ds) Size(mesh->vertexarray, mesh->nvertices);
    if (selectors & InitTextArray3ds) Size(mesh->textarray, mesh->ntextverts);
    if (selectors & InitFaceArray3ds) Size(mesh->facearray, mesh->nfaces);
    if (selectors & InitMatArray3ds) Size(mesh->matarray, mesh->nmats);
    if (selectors & InitSmoothArray3ds) Size(mesh->smootharray, mesh->nfaces);
    if (selectors & InitProcData3ds) Size(mesh->procdata, mesh->procsize);
    if (selectors & InitVFlagArray3ds) Size(mesh->vflagarray, mesh->nvertices);
  } catch (const std::bad_alloc&) {
    PushErrorList3ds(ERR_NO_MEM);
  }
}

void InitMatArrayIndex3ds(mesh3ds* mesh, uint16_t matindex, uint16_t count) {
  if (!mesh || count == 0) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (mesh->nfaces == 0 || mesh->facearray.empty() || matindex >= mesh->nmats || matindex >= mesh->matarray.size()) {
    PushErrorList3ds(ERR_INVALID_DATA);
    return;
  }
  mesh->matarray[matindex].faceindex.assign(count, 0);
}

void FreeMeshObjectFields3ds(mesh3ds* mesh, uint8_t selectors) {
  if (!FTK_REQUIRE(mesh != nullptr, "obj != NULL")) return;
  if (selectors & InitVertexArray3ds) Drop(mesh->vertexarray);
  if (selectors & InitTextArray3ds) Drop(mesh->textarray);
  if (selectors & InitFaceArray3ds) Drop(mesh->facearray);
  if (selectors & InitMatArray3ds) Drop(mesh->matarray);
  if (selectors & InitSmoothArray3ds) Drop(mesh->smootharray);
  if (selectors & InitProcData3ds) Drop(mesh->procdata);
  if (selectors & InitVFlagArray3ds) Drop(mesh->vflagarray);
}

void ReleaseMeshObject3ds(mesh3ds*& mesh) {
  delete mesh;
  mesh = nullptr;
}

void PutMeshObject3ds(database3ds* db, const mesh3ds* mesh) {
  if (!db || !mesh) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (!CheckSceneDatabase3ds(db)) return;
  // Counts that the arrays cannot back would copy past their ends: refuse them up front.
  if (!Valid(*mesh)) return;

  // Failures from here on keep their own code and add the writer's code behind it.
  auto failed = [] {
    if (!ErrorPending3ds()) return false;
    PushErrorList3ds(ERR_PUT_FAILED);
    return true;
  };
  try {
    chunk3ds* section = FindOrAddMeshSection3ds(db->topchunk);
    if (failed() || !section) return;

    chunk3ds* xdata = nullptr;
    chunk3ds* obj = FindNamedObject3ds(db, mesh->name.c_str());
    if (failed()) return;
    if (obj) {
      if (chunk3ds* x = FindChunk3ds(obj, 0x8000)) xdata = CopyChunk3ds(x);
      if (failed()) {
        ReleaseChunk3ds(xdata);
        return;
      }
      ClearChunk3ds(obj);
      obj->tag = 0x4000;
    } else {
      obj = InitChunkAs3ds(0x4000);
      if (!obj || failed()) return;
      InsertChildChunk3ds(section, obj);
    }
    TChunkData3ds* d = InitChunkData3ds(obj);
    if (d) d->texts[0] = mesh->name;
    MakeObjectListDirty3ds(db);

    FillMesh(obj, *mesh);
    if (failed()) {
      ReleaseChunk3ds(xdata);
      return;
    }
    const std::pair<bool, uint16_t> flags[] = {
        {mesh->hidden, 0x4010},      {mesh->visibleinlofter, 0x4011},   {mesh->matte, 0x4013},
        {mesh->castsnoshadows, 0x4012}, {mesh->fastdisplay, 0x4014}, {mesh->receivesnoshadows, 0x4017},
        {mesh->frozen, 0x4016},      {mesh->useproc && !mesh->procdata.empty(), 0x4015},
    };
    for (const auto& [on, tag] : flags)
      if (on) {
        chunk3ds* c = InitChunkAs3ds(tag);
        if (c) InsertChildChunk3ds(obj, c);
      }
    if (failed()) {
      ReleaseChunk3ds(xdata);
      return;
    }
    if (xdata) InsertChildChunk3ds(FindNextChunk3ds(obj->children, 0x4100), xdata);
    failed();
  } catch (const std::bad_alloc&) {
    PushErrorList3ds(ERR_NO_MEM);
    PushErrorList3ds(ERR_PUT_FAILED);
  }
}
