/*
 * The binary contract between the editor and its plug-in modules (shared libraries named *.kpi in
 * the Plugins folder beside the program). The host and every module include this one header; it
 * compiles as C11 and as C++.
 *
 * The contract is Linux x86-64 (LP64, little-endian): every function uses the platform's native
 * calling convention with C linkage, records use natural alignment, and every size and offset below
 * is pinned by a static assertion, so a module built by another compiler or another language that
 * follows the platform ABI agrees with the host byte for byte.
 *
 * Text crossing the boundary is 8-bit UTF-8, NUL-terminated, except the fixed-width fields of
 * TPluginEntryInfo, which may fill their whole width without a NUL.
 *
 * A module exports three functions, found by their plain names with dlsym:
 *   GetInterfaceVersion()                -> int32, must be LW_PLUGIN_INTERFACE_VERSION (4)
 *   GetPluginDLLInfo(host table)         -> TPluginDLLInfo*, its list of entries
 *   RunPlugin(host table, entry index)   -> runs one entry
 * The host calls GetInterfaceVersion once right after loading; a module answering anything else is
 * unloaded. After every module is loaded the host calls GetPluginDLLInfo once per module, then
 * RunPlugin any number of times, one call at a time, all on the user-interface thread. A module may
 * call the host table only from inside those two calls (its own modal dialogs included), and may
 * keep the table's address for as long as it is loaded.
 *
 * Memory: both sides use one heap, the host's, through slots 20 to 23.
 *  - Blocks a module hands to the host (the TPluginDLLInfo record and its Entries block) come from
 *    HostMalloc/HostCalloc; the host frees them and the module must not touch them afterwards.
 *  - Every string the host hands to a module (slots 17, 18, 19, 29, 37, 38) and the pixel copy of
 *    slot 26 come from the host's allocator and belong to the module, which frees them with
 *    HostFree.
 *  - Buffers a module passes in (filters, keys, pixels, out-parameters) stay the module's; the host
 *    copies what it keeps.
 *  - A module never frees a host block with its own run time and never hands the host a block from
 *    its own allocator.
 */
#ifndef LANDWEAVER_PLUGIN_INTERFACE_H
#define LANDWEAVER_PLUGIN_INTERFACE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if !defined(__SIZEOF_POINTER__) || __SIZEOF_POINTER__ != 8 || !defined(__BYTE_ORDER__) || \
    __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "The plug-in interface is defined for 64-bit little-endian targets only"
#endif

#ifdef __cplusplus
#define LW_PLUGIN_STATIC_ASSERT(cond, text) static_assert(cond, text)
#define LW_PLUGIN_EXTERN_C extern "C"
#else
#define LW_PLUGIN_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#define LW_PLUGIN_EXTERN_C
#endif

/* Modules are built with hidden visibility; only what carries this mark leaves the module. */
#define LW_PLUGIN_EXPORT __attribute__((visibility("default")))

#define LW_PLUGIN_INTERFACE_VERSION 4
#define LW_PLUGIN_HOST_SLOT_COUNT 39
#define LW_PLUGIN_NAME_WIDTH 40
#define LW_PLUGIN_AUTHOR_WIDTH 40
#define LW_PLUGIN_DESCRIPTION_WIDTH 100

/* The names the host looks the exports up by. */
#define LW_PLUGIN_GET_INTERFACE_VERSION_NAME "GetInterfaceVersion"
#define LW_PLUGIN_GET_DLL_INFO_NAME "GetPluginDLLInfo"
#define LW_PLUGIN_RUN_NAME "RunPlugin"

#ifdef __cplusplus
extern "C" {
#endif

LW_PLUGIN_STATIC_ASSERT(sizeof(int32_t) == 4 && sizeof(float) == 4, "int32 and float are 4 bytes");
LW_PLUGIN_STATIC_ASSERT(sizeof(void*) == 8 && sizeof(void (*)(void)) == 8,
                        "data and function pointers are 8 bytes");

/* Where an entry appears in the editor. Any other value is outside the interface: such an entry
   gets no menu item and no row in the plug-in window. */
typedef int32_t TPluginKind;
enum {
  pkImporter = 0,      /* File > Import; "Importers" page */
  pkExporter = 1,      /* File > Export; "Exporters" page */
  pkHeightMapTool = 2  /* the Plugins menu; "Height Map Tools" page */
};

/* One entry of a module, 184 bytes without padding. Each text field is NUL-terminated within the
   field or fills it completely; readers take the text up to the first NUL or the end of the field,
   whichever comes first (LwPluginFixedLength). Writers fill it with LwPluginSetFixedString. */
typedef struct TPluginEntryInfo {
  char Name[LW_PLUGIN_NAME_WIDTH];               /* caption of the menu item and the list row */
  char Author[LW_PLUGIN_AUTHOR_WIDTH];           /* shown in the plug-in window; the menu hint's
                                                    "<Name> by <Author>" when Description is empty */
  char Description[LW_PLUGIN_DESCRIPTION_WIDTH]; /* the menu item's hint; the window's third column */
  TPluginKind Kind;
} TPluginEntryInfo;

LW_PLUGIN_STATIC_ASSERT(sizeof(TPluginEntryInfo) == 184, "TPluginEntryInfo is 184 bytes");
LW_PLUGIN_STATIC_ASSERT(offsetof(TPluginEntryInfo, Name) == 0, "Name at 0");
LW_PLUGIN_STATIC_ASSERT(offsetof(TPluginEntryInfo, Author) == 40, "Author at 40");
LW_PLUGIN_STATIC_ASSERT(offsetof(TPluginEntryInfo, Description) == 80, "Description at 80");
LW_PLUGIN_STATIC_ASSERT(offsetof(TPluginEntryInfo, Kind) == 180, "Kind at 180");

/* A module's list of entries: Count records, 184 bytes apart. An entry is identified by its
   0-based index, which RunPlugin receives. A module with no entries returns Count 0 (Entries may
   then be null). 16 bytes: Count, four bytes of alignment padding, the pointer. */
typedef struct TPluginDLLInfo {
  int32_t Count;
  TPluginEntryInfo* Entries;
} TPluginDLLInfo;

LW_PLUGIN_STATIC_ASSERT(sizeof(TPluginDLLInfo) == 16, "TPluginDLLInfo is 16 bytes");
LW_PLUGIN_STATIC_ASSERT(offsetof(TPluginDLLInfo, Count) == 0, "Count at 0");
LW_PLUGIN_STATIC_ASSERT(offsetof(TPluginDLLInfo, Entries) == 8, "Entries at 8");

/* The 39 services the host offers, one function pointer per slot, slot k at byte offset 8k. The
   host fills one table before loading any module, keeps it at a fixed address while modules are
   loaded and passes that address to every call.
   x, y are sample coordinates of the live heightmap, 0-based; an insert index counts the terrain's
   flat list of inserts (every level of the insert tree). Booleans are int32 0 or 1. Every string a
   slot hands out ("copy of ...") is NUL-terminated, from the host's allocator, freed by the module
   with HostFree.
   The host checks every coordinate, index and size a module hands it, so a faulty module cannot
   reach outside the document: writes outside the map are ignored, reads outside it give 0, u and v
   are clamped to 0..1, rectangles are clipped to the map, an insert, mesh or user-data index out of
   range gives -1 (slots 31, 32), 0 (36, 37), zeros (33 to 35) or copies of "" (29, 38), and a
   texture or resize request with a size below 1 (or a resize method outside 0..3) does nothing. */
typedef struct TPluginHostTable {
  /* 0 */ int32_t (*GetHeightMapWidth)(void);  /* samples */
  /* 1 */ int32_t (*GetHeightMapHeight)(void); /* samples */
  /* 2 */ float (*GetTerrainWidth)(void);      /* world extent along x */
  /* 3 */ float (*GetTerrainDepth)(void);      /* world extent along y */
  /* 4 */ float (*GetHeightScale)(void);       /* world height of one height unit */
  /* 5: the project's tile size (the terrain's world width); height scale kept. Undoable. */
  void (*SetTileSize)(float size);
  /* 6: spacing at or below 0.00001 does nothing; otherwise the tile size derived from the spacing
     and the map's proportions. Undoable. */
  void (*SetTileSizeFromSpacing)(float spacing);
  /* 7: the project's height scale; tile size kept. Undoable. */
  void (*SetHeightScale)(float scale);
  /* 8, 9: 1, 2, 4 or 8, the editor's sample-step settings. */
  int32_t (*GetXSampleStep)(void);
  int32_t (*GetYSampleStep)(void);
  /* 10: recomputes the lowest and highest sample; writes each through its pointer unless null. */
  void (*GetMinMaxHeight)(int32_t* min, int32_t* max);
  /* 11: resamples the live heightmap; method 0 nearest, 1 bilinear, 2 bicubic, 3 crop. Returns 0
     (nothing done) while windowed editing is active or when the request is refused, else 1.
     Undoable. */
  int32_t (*ResizeHeightMap)(int32_t width, int32_t height, int32_t method);
  /* 12: stores the low 16 bits of h as a signed sample at (x, y). Undoable. */
  void (*SetHeight)(int32_t x, int32_t y, int32_t h);
  /* 13: the sample at (x, y), sign-extended. */
  int32_t (*GetHeight)(int32_t x, int32_t y);
  /* 14: writes three floats, the surface normal at (u, v) given as fractions 0..1 of the map. */
  void (*GetNormal)(float u, float v, float* out);
  /* 15: 1 when no selection mask exists, else whether (x, y) is inside the mask and selected. */
  int32_t (*IsSelected)(int32_t x, int32_t y);
  /* 16: sets the selection cell to the low byte of value (0 unselected); cells outside the map are
     ignored. Undoable. */
  void (*SetSelected)(int32_t x, int32_t y, int32_t value);
  /* 17, 18: shows the open or save dialog with a filter of "description|pattern" pairs; on OK
     returns 1 and *name = copy of the chosen path; on cancel returns 0 and leaves *name. */
  int32_t (*OpenFileDialog)(char** name, const char* filter);
  int32_t (*SaveFileDialog)(char** name, const char* filter);
  /* 19: *key = copy of the program's settings key with its trailing backslash; modules append
     "Plugins\" and their own name. */
  void (*GetRegistryKey)(char** key);
  /* 20 to 23: the host's allocator. Sizes and counts below 0 give null. */
  void* (*HostMalloc)(int32_t size);
  void* (*HostRealloc)(void* block, int32_t size);
  void* (*HostCalloc)(int32_t count, int32_t size);
  void (*HostFree)(void* block);
  /* 24: repaints the 3D view and redraws the whole 2D view. */
  void (*RefreshViews)(void);
  /* 25: updates the inclusive sample rectangle in both views. */
  void (*UpdateRegion)(int32_t minX, int32_t maxX, int32_t minY, int32_t maxY);
  /* 26: *pixels = copy of the project texture, width x height pixels of 4 bytes (red, green,
     blue, alpha) in the image buffer's row order, or null when the texture is empty. The result
     is the host's own texture object and means nothing to a module. */
  void* (*GetTexture)(int32_t* width, int32_t* height, void** pixels);
  /* 27: replaces the project texture with width x height pixels of the slot-26 layout, resampled
     when the sizes differ; the module keeps its buffer. Not undoable. */
  void (*SetTexture)(int32_t width, int32_t height, const void* pixels);
  /* 28: objects in the world's mesh list (meshes, markers, animated meshes). */
  int32_t (*GetMeshCount)(void);
  /* 29: *name = copy of the repository file name of mesh-list object index, or of "" when the
     index names no such object. */
  void (*GetMeshFileName)(int32_t index, char** name);
  /* 30: inserts in the terrain's flat list of inserts. */
  int32_t (*GetInsertCount)(void);
  /* 31: the mesh-list index of a mesh insert's object; -1 otherwise. */
  int32_t (*GetInsertMeshIndex)(int32_t insert);
  /* 32: the flat-list index of the insert's parent; -1 when it has none. */
  int32_t (*GetParentIndex)(int32_t insert);
  /* 33: writes three floats, the translation of the insert's world transform. */
  void (*GetInsertPos)(int32_t insert, float* out);
  /* 34: writes three floats, the Euler angles in radians of the insert's local rotation. */
  void (*GetInsertRot)(int32_t insert, float* out);
  /* 35: writes one float, the x scale of the insert's world transform. */
  void (*GetInsertScale)(int32_t insert, float* out);
  /* 36: user-data items of the insert. */
  int32_t (*GetUserDataCount)(int32_t insert);
  /* 37: the first user-data item whose key equals key byte for byte: 1 and *value = copy of its
     value text; none: 0 and *value untouched. */
  int32_t (*FindUserData)(int32_t insert, const char* key, char** value);
  /* 38: user-data item index: *key = copy of its key, *value = copy of its value text. */
  void (*GetUserKeyValue)(int32_t insert, int32_t index, char** key, char** value);
} TPluginHostTable;

#define LW_PLUGIN_SLOT_AT(member, slot)                                       \
  LW_PLUGIN_STATIC_ASSERT(offsetof(TPluginHostTable, member) == (slot) * 8, \
                          #member " is host-table slot " #slot)
LW_PLUGIN_SLOT_AT(GetHeightMapWidth, 0);
LW_PLUGIN_SLOT_AT(GetHeightMapHeight, 1);
LW_PLUGIN_SLOT_AT(GetTerrainWidth, 2);
LW_PLUGIN_SLOT_AT(GetTerrainDepth, 3);
LW_PLUGIN_SLOT_AT(GetHeightScale, 4);
LW_PLUGIN_SLOT_AT(SetTileSize, 5);
LW_PLUGIN_SLOT_AT(SetTileSizeFromSpacing, 6);
LW_PLUGIN_SLOT_AT(SetHeightScale, 7);
LW_PLUGIN_SLOT_AT(GetXSampleStep, 8);
LW_PLUGIN_SLOT_AT(GetYSampleStep, 9);
LW_PLUGIN_SLOT_AT(GetMinMaxHeight, 10);
LW_PLUGIN_SLOT_AT(ResizeHeightMap, 11);
LW_PLUGIN_SLOT_AT(SetHeight, 12);
LW_PLUGIN_SLOT_AT(GetHeight, 13);
LW_PLUGIN_SLOT_AT(GetNormal, 14);
LW_PLUGIN_SLOT_AT(IsSelected, 15);
LW_PLUGIN_SLOT_AT(SetSelected, 16);
LW_PLUGIN_SLOT_AT(OpenFileDialog, 17);
LW_PLUGIN_SLOT_AT(SaveFileDialog, 18);
LW_PLUGIN_SLOT_AT(GetRegistryKey, 19);
LW_PLUGIN_SLOT_AT(HostMalloc, 20);
LW_PLUGIN_SLOT_AT(HostRealloc, 21);
LW_PLUGIN_SLOT_AT(HostCalloc, 22);
LW_PLUGIN_SLOT_AT(HostFree, 23);
LW_PLUGIN_SLOT_AT(RefreshViews, 24);
LW_PLUGIN_SLOT_AT(UpdateRegion, 25);
LW_PLUGIN_SLOT_AT(GetTexture, 26);
LW_PLUGIN_SLOT_AT(SetTexture, 27);
LW_PLUGIN_SLOT_AT(GetMeshCount, 28);
LW_PLUGIN_SLOT_AT(GetMeshFileName, 29);
LW_PLUGIN_SLOT_AT(GetInsertCount, 30);
LW_PLUGIN_SLOT_AT(GetInsertMeshIndex, 31);
LW_PLUGIN_SLOT_AT(GetParentIndex, 32);
LW_PLUGIN_SLOT_AT(GetInsertPos, 33);
LW_PLUGIN_SLOT_AT(GetInsertRot, 34);
LW_PLUGIN_SLOT_AT(GetInsertScale, 35);
LW_PLUGIN_SLOT_AT(GetUserDataCount, 36);
LW_PLUGIN_SLOT_AT(FindUserData, 37);
LW_PLUGIN_SLOT_AT(GetUserKeyValue, 38);
#undef LW_PLUGIN_SLOT_AT
LW_PLUGIN_STATIC_ASSERT(sizeof(TPluginHostTable) == LW_PLUGIN_HOST_SLOT_COUNT * 8,
                        "the host table is 39 slots of 8 bytes, 312 bytes");

/* The three exports. Declared here with C linkage and default visibility, so a module's own
   definitions of these names are exported unmangled even when the module is built with hidden
   visibility. */
typedef int32_t (*TGetInterfaceVersionFunc)(void);
typedef TPluginDLLInfo* (*TGetPluginDLLInfoFunc)(TPluginHostTable* host);
typedef void (*TRunPluginFunc)(TPluginHostTable* host, int32_t index);

LW_PLUGIN_EXPORT int32_t GetInterfaceVersion(void);
LW_PLUGIN_EXPORT TPluginDLLInfo* GetPluginDLLInfo(TPluginHostTable* host);
LW_PLUGIN_EXPORT void RunPlugin(TPluginHostTable* host, int32_t index);

/* ---- Helpers shared by both sides, so neither reads or writes past a fixed field or trusts a
   count it was handed. ---- */

/* The text length of a fixed-width field: up to the first NUL or the whole width. */
static inline size_t LwPluginFixedLength(const char* field, size_t width) {
  size_t n = 0;
  if (!field) return 0;
  while (n < width && field[n] != '\0') ++n;
  return n;
}

/* Writes text into a fixed-width field: at most width bytes, the rest of the field zeroed (a text
   of exactly width bytes fills the field without a NUL, which readers accept). A longer text is
   cut at the last whole UTF-8 character that fits. Null text writes the empty text. Returns 1 when
   the whole text fitted, 0 when it was cut. */
static inline int LwPluginSetFixedString(char* field, size_t width, const char* text) {
  size_t n = 0;
  int whole = 1;
  if (!field) return 0;
  if (text) {
    const char* end = text;
    while ((size_t)(end - text) < width && *end != '\0') ++end;
    n = (size_t)(end - text);
    if (*end != '\0') { /* only when the field is full and the text goes on */
      whole = 0;
      /* Never leave half a multibyte character: step back over continuation bytes. */
      while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) --n;
    }
    memcpy(field, text, n);
  }
  memset(field + n, 0, width - n);
  return whole;
}

/* Whether kind is one of the kinds the editor shows. */
static inline int LwPluginKindIsKnown(TPluginKind kind) {
  return kind == pkImporter || kind == pkExporter || kind == pkHeightMapTool;
}

/* The number of entries a host may read from what GetPluginDLLInfo returned: 0 for a null record,
   a count below 1 or a missing Entries block, else Count. */
static inline int32_t LwPluginEntryCount(const TPluginDLLInfo* info) {
  if (!info || info->Count <= 0 || !info->Entries) return 0;
  return info->Count;
}

/* For a module's GetPluginDLLInfo: a record with count zeroed entries, both blocks from the host's
   allocator as the host expects. Null when the host table is incomplete, count is negative or too
   large for a 32-bit byte size, or the host's allocator fails; nothing is left allocated then. */
static inline TPluginDLLInfo* LwPluginNewDLLInfo(const TPluginHostTable* host, int32_t count) {
  TPluginDLLInfo* info;
  if (!host || !host->HostCalloc || !host->HostFree) return NULL;
  if (count < 0 || (size_t)count > (size_t)INT32_MAX / sizeof(TPluginEntryInfo)) return NULL;
  info = (TPluginDLLInfo*)host->HostCalloc(1, (int32_t)sizeof(TPluginDLLInfo));
  if (!info) return NULL;
  info->Count = count;
  info->Entries = NULL;
  if (count > 0) {
    info->Entries = (TPluginEntryInfo*)host->HostCalloc(count, (int32_t)sizeof(TPluginEntryInfo));
    if (!info->Entries) {
      host->HostFree(info);
      return NULL;
    }
  }
  return info;
}

/* For the host, after copying the entries: frees the Entries block, then the record, through the
   table's allocator. Null is allowed. */
static inline void LwPluginFreeDLLInfo(const TPluginHostTable* host, TPluginDLLInfo* info) {
  if (!info || !host || !host->HostFree) return;
  if (info->Entries) host->HostFree(info->Entries);
  host->HostFree(info);
}

#ifdef __cplusplus
}
#endif

/* Defines the GetInterfaceVersion export; use it in exactly one source file of each module. */
#define LW_PLUGIN_DEFINE_GET_INTERFACE_VERSION()                                    \
  LW_PLUGIN_EXTERN_C LW_PLUGIN_EXPORT int32_t GetInterfaceVersion(void) {         \
    return LW_PLUGIN_INTERFACE_VERSION;                                             \
  }

#endif
