#include "objects/KorMesh.h"

#include "foundation/Streams.h"

void TKorMeshLink::Write(TOStreamBase& s) const {
  s << int32_t(0);
  bool hasMarker = MarkerLink != nullptr || !MarkerName.IsEmpty();
  s << hasMarker;
  if (hasMarker) s << (MarkerLink ? MarkerLink->GetName() : MarkerName);
  Info.Write(s);
}

void TKorMeshLink::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  uint8_t hasMarker = 0;
  s >> hasMarker;
  MarkerLink = nullptr;
  if (hasMarker == 1) s >> MarkerName;
  Info.Read(s);
}

TKorMesh::TKorMesh(TWorld* world) : TMesh(nullptr) {
  if (world) SetWorld(world);
}

TKorMesh::~TKorMesh() {
  if (GetWorld()) SetWorld(nullptr);
}

void TKorMesh::Write(TOStreamBase& s) const {
  TMesh::Write(s);
  Editor.Write(s);
}

void TKorMesh::Read(TIStreamBase& s) {
  TMesh::Read(s);
  Editor.Read(s);
}

TKorAnimatedMesh::TKorAnimatedMesh(TWorld* world) : TAnimatedMesh(nullptr) {
  if (world) SetWorld(world);
}

TKorAnimatedMesh::~TKorAnimatedMesh() {
  if (GetWorld()) SetWorld(nullptr);
}

void TKorAnimatedMesh::Write(TOStreamBase& s) const {
  TAnimatedMesh::Write(s);
  Editor.Write(s);
}

void TKorAnimatedMesh::Read(TIStreamBase& s) {
  TAnimatedMesh::Read(s);
  Editor.Read(s);
}

TKorMeshLink* GetKorMeshLink(TWorldObject* object) {
  if (auto* mesh = dynamic_cast<TKorMesh*>(object)) return &mesh->Editor;
  if (auto* mesh = dynamic_cast<TKorAnimatedMesh*>(object)) return &mesh->Editor;
  return nullptr;
}
