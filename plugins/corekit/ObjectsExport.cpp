#include "plugins/corekit/ObjectsExport.h"

#include <algorithm>
#include <limits>

#include "plugins/common/PluginFrame.h"

void WriteMesString(lwplugin::TByteWriter& file, const std::string& text) {
  file.I32(static_cast<int32_t>(std::min<size_t>(text.size(), std::numeric_limits<int32_t>::max())));
  file.Raw(text.data(), text.size());
}

namespace {

// Writes the string the host hands out and releases it at once.
void WriteHostString(lwplugin::TByteWriter& file, lwplugin::THostBlock& block) {
  WriteMesString(file, block.Text());
  block.Release();
}

}  // namespace

std::vector<uint8_t> BuildObjectsFile(const TPluginHostTable& host) {
  lwplugin::TByteWriter file;
  const int32_t meshes = std::max(host.GetMeshCount(), 0);
  file.I32(meshes);
  for (int32_t i = 0; i < meshes; ++i) {
    lwplugin::THostBlock name(&host);
    host.GetMeshFileName(i, name.StringSlot());
    WriteHostString(file, name);
  }

  const int32_t inserts = std::max(host.GetInsertCount(), 0);
  file.I32(inserts);
  for (int32_t i = 0; i < inserts; ++i) {
    file.I32(host.GetInsertMeshIndex(i));
    file.I32(host.GetParentIndex(i));
    float pos[3] = {0, 0, 0}, rot[3] = {0, 0, 0}, scale = 0;
    host.GetInsertPos(i, pos);
    host.GetInsertRot(i, rot);
    host.GetInsertScale(i, &scale);
    for (float v : pos) file.F32(v);
    for (float v : rot) file.F32(v * kRadiansToDegrees);
    file.F32(scale);
    const int32_t items = std::max(host.GetUserDataCount(i), 0);
    file.I32(items);
    for (int32_t j = 0; j < items; ++j) {
      lwplugin::THostBlock key(&host), value(&host);
      host.GetUserKeyValue(i, j, key.StringSlot(), value.StringSlot());
      WriteHostString(file, key);
      WriteHostString(file, value);
    }
  }
  return std::move(file.Bytes());
}

bool ExportObjectsFile(const TPluginHostTable& host, const std::string& path) {
  return lwplugin::SaveFileSafely(path, BuildObjectsFile(host));
}
