#pragma once
// The two selection-mask slots of the undo steps that exchange whole states with the window. A
// step passes one slot's mask to the window and receives the window's previous selection (or
// none, when the selection stays) into the other; the mask passed belongs to the window from then
// on, the one received to the step until it is passed back. Each slot is empty while the window
// holds its mask, so what the slots hold at destruction is exactly what is outside the document.
#include <memory>

#include "foundation/heightmap/SelectionMask.h"

struct TMaskSlots {
  std::unique_ptr<TSelectionMask> First;   // received when applied, passed back on undo
  std::unique_ptr<TSelectionMask> Second;  // received when undone, passed back on redo
};
