#pragma once
// What the editor terrain reads and writes of the editor's own inserts (the group insert, class
// 12, and the mesh insert, class 13), which live with the world objects: whether an insert and
// its ancestors are shown, its visible flag, the fixed-to-terrain flag and terrain offset of a
// mesh insert, and the mesh it shows. The world objects fill these in; a hook left empty answers
// as for a plain insert (shown, not fixed, showing the object it places).
#include <functional>

class TInsert;
class TWorldObject;

struct TKorInsertHooks {
  std::function<bool(TInsert*)> IsShown;
  std::function<void(TInsert*, bool)> SetVisible;
  std::function<bool(TInsert*)> IsFixedToTerrain;
  std::function<float(TInsert*)> GetTerrainOffset;
  std::function<TWorldObject*(TInsert*)> GetMeshObject;
  std::function<void(TInsert*, TWorldObject*)> SetMeshObject;

  static TKorInsertHooks& Get();
};

bool KorInsertIsShown(TInsert* insert);
void KorInsertSetVisible(TInsert* insert, bool visible);
// Only mesh inserts (class 13) can be fixed to the terrain.
bool KorInsertIsFixed(TInsert* insert);
float KorInsertTerrainOffset(TInsert* insert);
// The mesh a mesh insert (class 13) shows; none for any other insert.
TWorldObject* KorMeshInsertMesh(TInsert* insert);
void KorMeshInsertSetMesh(TInsert* insert, TWorldObject* mesh);
