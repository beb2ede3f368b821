#pragma once
// The bytes of records written to memory, for the round-trip and layout tests.
#include <cstdint>
#include <vector>

#include "foundation/Streams.h"

inline std::vector<uint8_t> Bytes(const TSimpleByteArray& array) {
  return std::vector<uint8_t>(array.Data, array.Data + array.Size);
}

// The record the object writes to a stream.
template <class T>
std::vector<uint8_t> Record(const T& object) {
  TSimpleByteArray buffer;
  TOMemStream out(buffer);
  object.Write(out);
  return Bytes(buffer);
}
