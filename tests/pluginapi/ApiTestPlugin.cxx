// A plug-in module for the interface tests, built like the real ones: hidden visibility, only the
// three exports leave it. Its entries fill the fixed fields to their limits, and its first entry
// calls every host-table slot once with arguments derived from what the earlier slots answered, so
// a slot out of order or a value lost on the way shows in the host's call log. Everything it reads
// is reported in one text, handed to the host as the key of a final FindUserData call on insert -1.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "plugin-api/PluginInterface.h"

static_assert(std::is_same_v<decltype(&GetInterfaceVersion), TGetInterfaceVersionFunc>);
static_assert(std::is_same_v<decltype(&GetPluginDLLInfo), TGetPluginDLLInfoFunc>);
static_assert(std::is_same_v<decltype(&RunPlugin), TRunPluginFunc>);

LW_PLUGIN_DEFINE_GET_INTERFACE_VERSION()

// Has a plain C name but no export mark: the tests check that it stays inside the module.
extern "C" int32_t ApiTestPluginInternal(void) { return 7; }

TPluginDLLInfo* GetPluginDLLInfo(TPluginHostTable* host) {
  TPluginDLLInfo* info = LwPluginNewDLLInfo(host, 3);
  if (!info) return nullptr;
  TPluginEntryInfo* e = info->Entries;
  // Exactly 40 characters: the field holds them without a NUL.
  LwPluginSetFixedString(e[0].Name, LW_PLUGIN_NAME_WIDTH, "Probe every slot of the host table 40chr");
  LwPluginSetFixedString(e[0].Author, LW_PLUGIN_AUTHOR_WIDTH, "Landweaver tests");
  LwPluginSetFixedString(e[0].Description, LW_PLUGIN_DESCRIPTION_WIDTH, "");
  e[0].Kind = pkHeightMapTool;
  // 39 letters and a two-byte character: cut before the character, not through it.
  LwPluginSetFixedString(e[1].Name, LW_PLUGIN_NAME_WIDTH, "Throwsxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\xC3\xA9");
  LwPluginSetFixedString(e[1].Author, LW_PLUGIN_AUTHOR_WIDTH, "Landweaver tests");
  LwPluginSetFixedString(e[1].Description, LW_PLUGIN_DESCRIPTION_WIDTH,
                         std::string(120, 'd').c_str());
  e[1].Kind = pkExporter;
  LwPluginSetFixedString(e[2].Name, LW_PLUGIN_NAME_WIDTH, "Does nothing");
  LwPluginSetFixedString(e[2].Author, LW_PLUGIN_AUTHOR_WIDTH, nullptr);
  LwPluginSetFixedString(e[2].Description, LW_PLUGIN_DESCRIPTION_WIDTH, "An importer with no author");
  e[2].Kind = pkImporter;
  return info;
}

namespace {
std::string Text(const char* s) { return s ? s : "null"; }

std::string Floats(const float* f, int n) {
  std::string out;
  char buf[32];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%s%g", i ? "," : "", f[i]);
    out += buf;
  }
  return out;
}

void Probe(TPluginHostTable* host) {
  char buf[64];
  std::string report;
  auto add = [&](const std::string& s) { report += (report.empty() ? "" : " ") + s; };

  const int32_t w = host->GetHeightMapWidth();
  const int32_t h = host->GetHeightMapHeight();
  const float tw = host->GetTerrainWidth();
  const float td = host->GetTerrainDepth();
  const float hs = host->GetHeightScale();
  host->SetTileSize(tw * 2);
  host->SetTileSizeFromSpacing(td / 2);
  host->SetHeightScale(hs + 1);
  const int32_t xs = host->GetXSampleStep();
  const int32_t ys = host->GetYSampleStep();
  int32_t mn = -1, mx = -1;
  host->GetMinMaxHeight(nullptr, &mx);
  host->GetMinMaxHeight(&mn, nullptr);
  const int32_t resized = host->ResizeHeightMap(w * xs, h * ys, 3);
  host->SetHeight(w - 1, h - 1, mx + mn + resized);
  const int32_t got = host->GetHeight(w - 1, h - 1);
  float normal[3] = {-1, -1, -1};
  host->GetNormal(0.25f, 0.5f, normal);
  const int32_t sel = host->IsSelected(1, 1);
  host->SetSelected(1, 1, sel ? 256 + 7 : 0);
  std::snprintf(buf, sizeof buf, "w=%d h=%d xs=%d ys=%d min=%d max=%d resized=%d got=%d", w, h, xs, ys,
                mn, mx, resized, got);
  add(buf);
  add("normal=" + Floats(normal, 3));

  char* opened = nullptr;
  char* saved = nullptr;
  char* key = nullptr;
  const int32_t openOk = host->OpenFileDialog(&opened, "Terragen .ter files(*.ter)|*.ter");
  const int32_t saveOk = host->SaveFileDialog(&saved, "Raw files(*.raw)|*.raw");
  host->GetRegistryKey(&key);
  add("open=" + std::to_string(openOk) + ":" + Text(opened));
  add("save=" + std::to_string(saveOk) + ":" + Text(saved));

  // The module's own key, built in a block of the host's heap and grown in place.
  const char* suffix = "Plugins\\ApiTestPlugin";
  const size_t keyLen = std::strlen(key);
  char* ownKey = static_cast<char*>(host->HostMalloc(static_cast<int32_t>(keyLen + 1)));
  std::memcpy(ownKey, key, keyLen + 1);
  ownKey = static_cast<char*>(host->HostRealloc(ownKey, static_cast<int32_t>(keyLen + std::strlen(suffix) + 1)));
  std::strcat(ownKey, suffix);
  add(std::string("key=") + ownKey);
  int32_t* zeros = static_cast<int32_t*>(host->HostCalloc(4, sizeof(int32_t)));
  add("calloc=" + std::to_string(zeros[0] | zeros[1] | zeros[2] | zeros[3]));
  host->HostFree(zeros);

  host->RefreshViews();
  host->UpdateRegion(0, w - 1, 0, h - 1);

  int32_t texW = 0, texH = 0;
  void* pixels = nullptr;
  void* texture = host->GetTexture(&texW, &texH, &pixels);
  add("texture=" + std::to_string(texW) + "x" + std::to_string(texH) + (texture ? ":object" : ":none"));
  if (pixels) {
    unsigned char* p = static_cast<unsigned char*>(pixels);
    for (int32_t i = 0; i < texW * texH; ++i) std::swap(p[4 * i], p[4 * i + 2]);
    host->SetTexture(texW, texH, pixels);
    host->HostFree(pixels);
  }

  const int32_t meshes = host->GetMeshCount();
  for (int32_t i = 0; i < meshes; ++i) {
    char* name = nullptr;
    host->GetMeshFileName(i, &name);
    add("mesh" + std::to_string(i) + "=" + Text(name));
    host->HostFree(name);
  }
  const int32_t inserts = host->GetInsertCount();
  for (int32_t i = 0; i < inserts; ++i) {
    float pos[3], rot[3], scale = 0;
    host->GetInsertPos(i, pos);
    host->GetInsertRot(i, rot);
    host->GetInsertScale(i, &scale);
    const int32_t items = host->GetUserDataCount(i);
    const int32_t meshIndex = host->GetInsertMeshIndex(i);
    const int32_t parent = host->GetParentIndex(i);
    std::snprintf(buf, sizeof buf, "insert%d=mesh%d,parent%d,items%d", i, meshIndex, parent, items);
    add(buf);
    add("pos=" + Floats(pos, 3) + " rot=" + Floats(rot, 3) + " scale=" + Floats(&scale, 1));
    char* value = nullptr;
    const int32_t found = host->FindUserData(i, "Kind", &value);
    add("found=" + std::to_string(found) + ":" + Text(value));
    host->HostFree(value);
    char* missing = nullptr;
    add("missing=" + std::to_string(host->FindUserData(i, "None", &missing)) + ":" + Text(missing));
    for (int32_t k = 0; k < items; ++k) {
      char* itemKey = nullptr;
      char* itemValue = nullptr;
      host->GetUserKeyValue(i, k, &itemKey, &itemValue);
      add("item" + std::to_string(k) + "=" + Text(itemKey) + ":" + Text(itemValue));
      host->HostFree(itemKey);
      host->HostFree(itemValue);
    }
  }

  host->HostFree(opened);
  host->HostFree(saved);
  host->HostFree(key);
  host->HostFree(ownKey);
  char* unused = nullptr;
  host->FindUserData(-1, report.c_str(), &unused);
}
}  // namespace

void RunPlugin(TPluginHostTable* host, int32_t index) {
  switch (index) {
    case 0:
      Probe(host);
      break;
    case 1:
      host->SetHeight(0, 0, 5);
      throw std::runtime_error("the module failed half way");
    default:
      break;
  }
}
