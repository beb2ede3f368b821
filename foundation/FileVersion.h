#pragma once
// Four-part version numbers, the program's own version read back from a module file, and the
// difference of two wrapping millisecond tick counts.
#include <cstdint>

#include "foundation/SimpleString.h"

class TFileVersion {
public:
  TFileVersion() = default;
  explicit TFileVersion(const char* text) { Parse(text); }
  void Parse(const char* text);
  bool IsNewerThan(const TFileVersion& other) const;
  TSimpleString AsString() const;

  uint32_t Major = 0;
  uint32_t Minor = 0;
  uint32_t Release = 0;
  uint32_t Build = 0;
};

// The version that the build embeds into every module ("LWVERSIONINFO:FileVersion=a.b.c.d").
class TFileVersionInfo {
public:
  explicit TFileVersionInfo(const char* path);
  TFileVersion Version;
  bool Valid = false;
};

// The version text compiled into this build.
const char* BuildVersionText();

// now - start modulo 2^32 when below 2^28, else the magnitude of a small negative difference less one.
uint32_t ElapsedTicks(uint32_t start, uint32_t now);
// Monotonic milliseconds, wrapping at 2^32 like the system's tick counter.
uint32_t TickCount();
