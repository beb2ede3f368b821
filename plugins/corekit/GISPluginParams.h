#pragma once
// The record the GIS import hands corekit's file question: the caller's 260-byte name buffer and
// the heightmap sample at which the raster's first column and row land. The caller owns the
// buffer; the dialog writes at most kGISFileNameSize bytes into it, terminator included.
#include <cstddef>
#include <cstdint>

#include "plugin-api/PluginInterface.h"

inline constexpr int32_t kGISFileNameSize = 260;

extern "C" {

typedef struct TGISPluginParams {
  char* FileName;
  int32_t StartAtX;
  int32_t StartAtY;
} TGISPluginParams;

static_assert(sizeof(TGISPluginParams) == 16, "TGISPluginParams is 16 bytes");
static_assert(offsetof(TGISPluginParams, StartAtX) == 8, "StartAtX at 8");
static_assert(offsetof(TGISPluginParams, StartAtY) == 12, "StartAtY at 12");

// corekit's export: 1 when the user chose a file (params filled), else 0 (params untouched).
typedef int32_t (*TShowGISPluginFormFunc)(TPluginHostTable* host, TGISPluginParams* params);
}

inline constexpr const char* kShowGISPluginFormName = "ShowGISPluginForm";
