#pragma once
// The check of the truncation sweeps: a reader handed a cut-short stream must fail, by a stream
// exception or by the stream's short-read mark, never by reading on silently.
#include "foundation/Streams.h"

template <class T>
bool ReadFails(T& target, TIMemStream& cut) {
  try {
    target.Read(cut);
    return cut.ShortRead();
  } catch (const EStreamError&) {
    return true;
  }
}
