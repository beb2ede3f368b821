#pragma once
// The colour stops of a noise texture: colours 0x00BBGGRR (red in the low byte), spread evenly
// over 0..1 in list order. The windows identify a stop by its cell.
#include <cstdint>

#include "foundation/SimpleList.h"
#include "foundation/Streams.h"

struct TColourMapCell {
  uint32_t Colour = 0;
};

// Each channel trunc((cb - ca) x t + ca), held to 0..255; the result red | green << 8 | blue << 16.
uint32_t LerpColour(uint32_t a, uint32_t b, float t);

class TColourMapList : public TTemplateList<TColourMapCell> {
public:
  TColourMapList() = default;
  TColourMapList(const TColourMapList& other);
  TColourMapList& operator=(const TColourMapList& other);

  // Deletes the own cells, then copies every colour of the other list into new cells.
  void Assign(const TColourMapList& other);
  TColourMapCell* Add(uint32_t colour);
  void RemoveAndDelete(TColourMapCell* cell);
  // Exchanges two stops; indexes outside the list change nothing.
  void Swap(int32_t i, int32_t j);
  uint32_t Colour(int32_t index) const { return (*this)[index]->Colour; }

  // The colour at t in 0..1 (t outside is held to it): black without stops, the one stop for
  // every t, else the blend of the two stops around t.
  uint32_t GetColour(float t) const;

  // int32 0, int32 count, the colours. A read replaces the stops the list held.
  void Read(TIStreamBase& s);
  void Write(TOStreamBase& s) const;
};
