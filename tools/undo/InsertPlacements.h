#pragma once
// What a layer switch changes on the side, taken before it and given back when it is undone, so that
// the undo leaves the document exactly as it was: where every insert of the terrain stands (the
// switch stands the fixed inserts on the main layer's ground again) and the live map's tracked
// lowest and highest heights (the switch counts them afresh).
#include <cstdint>
#include <vector>

#include "engine/Transform.h"
#include "foundation/geometry/Vector.h"

class TEditorServices;
class TInsert;

class TInsertPlacements {
public:
  void Take(TEditorServices& window);
  // Only the inserts that moved are set again; the list is emptied.
  void GiveBack(TEditorServices& window);

private:
  struct TPlacement {
    TInsert* Insert;
    TTransform Local;
    TVector3d Position;
  };
  std::vector<TPlacement> FPlacements;
  bool FTaken = false;
  int32_t FMinimum = 0, FMaximum = 0;
};
