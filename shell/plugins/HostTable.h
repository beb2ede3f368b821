#pragma once
// The host table modules call: 39 plain functions that check what a module hands them and forward
// to the document services of the editor that is hosting (one at a time). The allocator of slots
// 20 to 23 records the size of every block it hands out, so a block from another heap is refused
// and a module's records are never read beyond their blocks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plugin-api/PluginInterface.h"

// The largest width or height a module may ask for (a resize or a texture); below 1 is refused too.
inline constexpr int32_t kPluginMaxSize = 16384;

// What the editor does for the slots. Out-pointers, string copies, size limits and the clamping of
// u and v are handled by the table; coordinates and indexes are checked here, against the document.
class TPluginHostServices {
public:
  virtual ~TPluginHostServices() = default;
  virtual int32_t MapWidth() = 0;
  virtual int32_t MapHeight() = 0;
  virtual float TerrainWidth() = 0;
  virtual float TerrainDepth() = 0;
  virtual float HeightScale() = 0;
  virtual void SetTileSize(float size) = 0;
  virtual void SetTileSizeFromSpacing(float spacing) = 0;
  virtual void SetHeightScale(float scale) = 0;
  virtual int32_t XSampleStep() = 0;
  virtual int32_t YSampleStep() = 0;
  virtual void MinMaxHeight(int32_t& min, int32_t& max) = 0;
  virtual bool ResizeHeightMap(int32_t width, int32_t height, int32_t method) = 0;
  virtual void SetHeight(int32_t x, int32_t y, int32_t h) = 0;
  virtual int32_t GetHeight(int32_t x, int32_t y) = 0;
  virtual void GetNormal(float u, float v, float out[3]) = 0;
  virtual bool IsSelected(int32_t x, int32_t y) = 0;
  virtual void SetSelected(int32_t x, int32_t y, uint8_t value) = 0;
  virtual std::optional<std::string> AskFile(bool save, const std::string& filter) = 0;
  virtual std::string RegistryKey() = 0;
  virtual void RefreshViews() = 0;
  virtual void UpdateRegion(int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) = 0;
  // Pixels of 4 bytes (red, green, blue, alpha), rows in the buffer's order; false when empty.
  virtual bool GetTexture(int32_t& width, int32_t& height, std::vector<uint8_t>& pixels, void*& object) = 0;
  virtual void SetTexture(int32_t width, int32_t height, const uint8_t* pixels) = 0;
  virtual int32_t MeshCount() = 0;
  virtual std::string MeshFileName(int32_t index) = 0;
  virtual int32_t InsertCount() = 0;
  virtual int32_t InsertMeshIndex(int32_t insert) = 0;
  virtual int32_t ParentIndex(int32_t insert) = 0;
  virtual bool InsertPos(int32_t insert, float out[3]) = 0;
  virtual bool InsertRot(int32_t insert, float out[3]) = 0;
  virtual bool InsertScale(int32_t insert, float& out) = 0;
  virtual int32_t UserDataCount(int32_t insert) = 0;
  virtual std::optional<std::string> FindUserData(int32_t insert, const std::string& key) = 0;
  virtual bool UserKeyValue(int32_t insert, int32_t index, std::string& key, std::string& value) = 0;
};

// Fills the table with the 39 slot functions and makes the services the ones they serve.
void FillHostTable(TPluginHostTable& table, TPluginHostServices* services);
// The services go: the slots answer as for an empty document until others are installed.
void ReleaseHostServices(TPluginHostServices* services);

// The allocator of slots 20 to 23, for the host's own use.
void* HostAllocate(size_t size);
void HostRelease(void* block);
// The size of a block the allocator handed out and that is not freed yet; 0 for any other pointer.
size_t HostBlockSize(const void* block);
// How many blocks the allocator has handed out that are not freed yet.
size_t HostLiveBlockCount();
// A NUL-terminated copy of the text in a block of the host's allocator.
char* HostCopyString(const std::string& text);
