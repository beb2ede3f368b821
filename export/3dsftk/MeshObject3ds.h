#pragma once
// Triangle meshes: a record with vertices, texture vertices, faces, material assignments and
// display settings, turned into a named object of a database.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "export/3dsftk/Database3ds.h"

struct point3ds {
  float x = 0, y = 0, z = 0;
};
struct textvert3ds {
  float u = 0, v = 0;
};
struct face3ds {
  uint16_t v1 = 0, v2 = 1, v3 = 2, flag = 0;
};

struct matassign3ds {
  std::string name;  // at most 16 characters
  uint16_t nfaces = 0;
  std::vector<uint16_t> faceindex;  // empty for none
};

// Each array is empty for "none"; its count is kept apart, as the file's counts are.
struct mesh3ds {
  std::string name;  // at most 10 characters
  bool hidden = false, visibleinlofter = false, matte = false, castsnoshadows = false;
  bool fastdisplay = false, receivesnoshadows = false, frozen = false;
  uint16_t nvertices = 0;
  std::vector<point3ds> vertexarray;
  uint16_t nvflags = 0;
  std::vector<int16_t> vflagarray;
  uint16_t ntextverts = 0;
  std::vector<textvert3ds> textarray;
  bool usemapinfo = false;
  uint16_t maptype = 0;
  float tilex = 1.0f, tiley = 1.0f;
  point3ds centre;
  float mapscale = 1.0f;
  std::array<float, 12> mapmatrix{1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  float planarwidth = 1.0f, planarheight = 1.0f, cylinderheight = 1.0f;
  std::array<float, 12> locmatrix{};  // the object matrix
  uint16_t nfaces = 0;
  std::vector<face3ds> facearray;
  std::vector<uint32_t> smootharray;
  bool useboxmap = false;
  std::array<std::string, 6> boxmap;
  uint8_t meshcolor = 0;
  uint16_t nmats = 0;
  std::vector<matassign3ds> matarray;
  bool useproc = false;
  uint32_t procsize = 0;
  std::string procname;
  std::vector<uint8_t> procdata;
};

// Array selectors.
enum : uint8_t {
  InitVertexArray3ds = 0x01,
  InitTextArray3ds = 0x02,
  InitFaceArray3ds = 0x04,
  InitMatArray3ds = 0x08,
  InitSmoothArray3ds = 0x10,
  InitProcData3ds = 0x20,
  InitVFlagArray3ds = 0x40,
};

constexpr uint32_t ObjectNameLength3ds = 10;

void InitMeshObject3ds(mesh3ds*& mesh, uint16_t vertexcount, uint16_t facecount, uint8_t mode);
void InitMeshObjectField3ds(mesh3ds* mesh, uint8_t selectors);
void InitMatArrayIndex3ds(mesh3ds* mesh, uint16_t matindex, uint16_t count);
void FreeMeshObjectFields3ds(mesh3ds* mesh, uint8_t selectors);
void ReleaseMeshObject3ds(mesh3ds*& mesh);
void PutMeshObject3ds(database3ds* db, const mesh3ds* mesh);
