#include "engine/KorInsertHooks.h"

#include "engine/Insert.h"

TKorInsertHooks& TKorInsertHooks::Get() {
  static TKorInsertHooks hooks;
  return hooks;
}

bool KorInsertIsShown(TInsert* insert) {
  auto& h = TKorInsertHooks::Get();
  return h.IsShown ? h.IsShown(insert) : true;
}

void KorInsertSetVisible(TInsert* insert, bool visible) {
  auto& h = TKorInsertHooks::Get();
  if (h.SetVisible) h.SetVisible(insert, visible);
}

bool KorInsertIsFixed(TInsert* insert) {
  auto& h = TKorInsertHooks::Get();
  return insert->GetClassId() == ClassIdKorMeshInsert && h.IsFixedToTerrain && h.IsFixedToTerrain(insert);
}

float KorInsertTerrainOffset(TInsert* insert) {
  auto& h = TKorInsertHooks::Get();
  return h.GetTerrainOffset ? h.GetTerrainOffset(insert) : 0.0f;
}

TWorldObject* KorMeshInsertMesh(TInsert* insert) {
  if (insert->GetClassId() != ClassIdKorMeshInsert) return nullptr;
  auto& h = TKorInsertHooks::Get();
  return h.GetMeshObject ? h.GetMeshObject(insert) : insert->GetObject();
}

void KorMeshInsertSetMesh(TInsert* insert, TWorldObject* mesh) {
  auto& h = TKorInsertHooks::Get();
  if (h.SetMeshObject)
    h.SetMeshObject(insert, mesh);
  else
    insert->SetObject(mesh);
}
