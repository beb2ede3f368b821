#include "engine/Coordinate.h"

#include "foundation/Streams.h"

void TCoordinate::Write(TOStreamBase& s) const {
  s << int32_t(0) << int32_t(Kind);
  First.Write(s);
  Second.Write(s);
}

void TCoordinate::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  int32_t kind = 0;
  s >> kind;
  Kind = static_cast<int8_t>(kind);
  First.Read(s);
  Second.Read(s);
}
