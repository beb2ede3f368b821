#pragma once
// The plug-in tests' fake host with what corekit's tools and exports also reach: a selection mask
// (created on the first write, every cell selected, as the editor does), the regions the module
// asks to redraw, and a world of objects and inserts with user data. Every string it hands out is
// recorded, so a test sees that the module released it.
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/plugins/FakeHost.h"

struct TWorldInsert {
  int32_t Mesh = -1, Parent = -1;
  std::array<float, 3> Pos{}, Rot{};
  float Scale = 1;
  std::vector<std::pair<std::string, std::string>> UserData;
};

class TCorekitHost : public TFakeHost {
public:
  TCorekitHost(int32_t width, int32_t height) : TFakeHost(width, height), FPreviousSelf(Self) {
    Self = this;
    Table.IsSelected = [](int32_t x, int32_t y) -> int32_t {
      if (Self->Mask.empty()) return 1;
      return Self->Inside(x, y) && Self->Mask[Self->Cell(x, y)] != 0;
    };
    Table.SetSelected = [](int32_t x, int32_t y, int32_t value) {
      ++Self->SetSelectedCalls;
      if (Self->Mask.empty()) Self->Mask.assign(size_t(Self->Width) * Self->Height, 1);
      if (Self->Inside(x, y)) Self->Mask[Self->Cell(x, y)] = static_cast<uint8_t>(value);
    };
    Table.UpdateRegion = [](int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) {
      Self->Regions.push_back({minX, maxX, minY, maxY});
    };
    Table.GetXSampleStep = [] { return 2; };
    Table.GetMeshCount = [] { return int32_t(Self->Meshes.size()); };
    Table.GetMeshFileName = [](int32_t i, char** name) {
      *name = Self->HandOut(i >= 0 && i < int32_t(Self->Meshes.size()) ? Self->Meshes[i] : "");
    };
    Table.GetInsertCount = [] { return int32_t(Self->Inserts.size()); };
    Table.GetInsertMeshIndex = [](int32_t i) { return Self->Insert(i) ? Self->Insert(i)->Mesh : -1; };
    Table.GetParentIndex = [](int32_t i) { return Self->Insert(i) ? Self->Insert(i)->Parent : -1; };
    Table.GetInsertPos = [](int32_t i, float* out) { Self->Copy3(i, &TWorldInsert::Pos, out); };
    Table.GetInsertRot = [](int32_t i, float* out) { Self->Copy3(i, &TWorldInsert::Rot, out); };
    Table.GetInsertScale = [](int32_t i, float* out) { *out = Self->Insert(i) ? Self->Insert(i)->Scale : 0; };
    Table.GetUserDataCount = [](int32_t i) { return Self->Insert(i) ? int32_t(Self->Insert(i)->UserData.size()) : 0; };
    Table.GetUserKeyValue = [](int32_t i, int32_t j, char** key, char** value) {
      const TWorldInsert* insert = Self->Insert(i);
      const bool inside = insert && j >= 0 && j < int32_t(insert->UserData.size());
      *key = Self->HandOut(inside ? insert->UserData[j].first : "");
      *value = Self->HandOut(inside ? insert->UserData[j].second : "");
    };
  }
  ~TCorekitHost() { Self = FPreviousSelf; }

  std::vector<uint8_t> Mask;  // empty: no selection mask
  int SetSelectedCalls = 0;
  std::vector<std::array<int32_t, 4>> Regions;  // minX, maxX, minY, maxY
  std::vector<std::string> Meshes;
  std::vector<TWorldInsert> Inserts;

  uint8_t& MaskAt(int32_t x, int32_t y) { return Mask[Cell(x, y)]; }
  void SetAll(std::initializer_list<int> values) {
    size_t i = 0;
    for (int v : values) Heights.at(i++) = static_cast<int16_t>(v);
  }

  static inline TCorekitHost* Self = nullptr;

private:
  TCorekitHost* FPreviousSelf;
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
  size_t Cell(int32_t x, int32_t y) const { return size_t(y) * Width + x; }
  const TWorldInsert* Insert(int32_t i) const {
    return i >= 0 && i < int32_t(Inserts.size()) ? &Inserts[i] : nullptr;
  }
  void Copy3(int32_t i, std::array<float, 3> TWorldInsert::*field, float* out) const {
    for (int k = 0; k < 3; ++k) out[k] = Insert(i) ? (Insert(i)->*field)[k] : 0;
  }
  char* HandOut(const std::string& text) {
    char* s = static_cast<char*>(Table.HostMalloc(int32_t(text.size() + 1)));
    std::memcpy(s, text.c_str(), text.size() + 1);
    HandedOut.push_back(s);
    return s;
  }
};
