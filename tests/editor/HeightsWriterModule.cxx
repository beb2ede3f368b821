// A module with two exporters that write the heightmap to a file they ask the host for: one asks
// the host's open dialog (which must take a name that does not exist yet), the other its save
// dialog. The file: int32 width, int32 height, then the samples as int16, row by row, little-endian.
#include "plugin-api/PluginInterface.h"

#include <cstdio>
#include <vector>

namespace {

constexpr const char* kFilter = "Test heights(*.lwh)|*.lwh";

void WriteHeights(TPluginHostTable* host, const char* path) {
  const int32_t width = host->GetHeightMapWidth(), height = host->GetHeightMapHeight();
  std::vector<int16_t> samples;
  samples.reserve(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) samples.push_back(int16_t(host->GetHeight(x, y)));
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return;
  std::fwrite(&width, 4, 1, file);
  std::fwrite(&height, 4, 1, file);
  std::fwrite(samples.data(), 2, samples.size(), file);
  std::fclose(file);
}

}  // namespace

extern "C" LW_PLUGIN_EXPORT int32_t GetInterfaceVersion(void) { return LW_PLUGIN_INTERFACE_VERSION; }

extern "C" LW_PLUGIN_EXPORT TPluginDLLInfo* GetPluginDLLInfo(TPluginHostTable* host) {
  TPluginDLLInfo* info = LwPluginNewDLLInfo(host, 3);
  if (!info) return nullptr;
  // The third entry does nothing: it keeps the Plugins menu enabled when this is the only module.
  const char* names[3] = {"Open Dialog Heights...", "Save Dialog Heights...", "Heights Writer Idle"};
  for (int32_t i = 0; i < 3; ++i) {
    LwPluginSetFixedString(info->Entries[i].Name, LW_PLUGIN_NAME_WIDTH, names[i]);
    LwPluginSetFixedString(info->Entries[i].Author, LW_PLUGIN_AUTHOR_WIDTH, "Landweaver tests");
    LwPluginSetFixedString(info->Entries[i].Description, LW_PLUGIN_DESCRIPTION_WIDTH, "");
    info->Entries[i].Kind = i < 2 ? pkExporter : pkHeightMapTool;
  }
  return info;
}

extern "C" LW_PLUGIN_EXPORT void RunPlugin(TPluginHostTable* host, int32_t index) {
  if (index > 1) return;
  char* name = nullptr;
  const int32_t chosen = index == 0 ? host->OpenFileDialog(&name, kFilter) : host->SaveFileDialog(&name, kFilter);
  if (chosen && name) WriteHeights(host, name);
  host->HostFree(name);
}
