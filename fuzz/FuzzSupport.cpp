#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace lwfuzz {

namespace {

// /dev/shm keeps the scratch files in memory where there is one: every run writes one.
std::filesystem::path ScratchFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path base = "/dev/shm";
    if (const char* tmp = std::getenv("LW_FUZZ_SCRATCH")) base = tmp;
    else if (!std::filesystem::is_directory(base)) base = std::filesystem::temp_directory_path();
    std::filesystem::path own = base / ("lw-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(own);
    // The folder goes with the process however the run ends normally.
    static const std::filesystem::path removeAtExit = own;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removeAtExit, ignored);
    });
    return own;
  }();
  return folder;
}

}  // namespace

std::string WriteInput(const uint8_t* data, size_t size, const std::string& extension) {
  const std::string path = (ScratchFolder() / ("input" + extension)).string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

bool TFuzzTerrain::IsMeshUsed(const TWorldObject* mesh) const {
  for (int32_t i = 0; i < Inserts.Count(); ++i)
    if (Inserts.GetInsert(i)->GetObject() == mesh) return true;
  return false;
}

void TFuzzTerrain::ReplaceMesh(const TWorldObject* oldMesh, TWorldObject* newMesh) {
  for (int32_t i = 0; i < Inserts.Count(); ++i)
    if (Inserts.GetInsert(i)->GetObject() == oldMesh) Inserts.GetInsert(i)->SetObject(newMesh);
}

TInsert* TFuzzTerrain::FindInsert(const TSimpleString& name, const TInsert* except) const {
  for (int32_t i = 0; i < Inserts.Count(); ++i) {
    TInsert* insert = Inserts.GetInsert(i);
    if (insert != except && insert->GetName() == name) return insert;
  }
  return nullptr;
}

void TFuzzTerrain::RemoveAllInserts() {
  while (Inserts.Count() > 0) Inserts.Remove(Inserts.GetInsert(Inserts.Count() - 1), true);
}

void TFuzzTerrain::GetInserts(TSimpleList& list) const {
  for (int32_t i = 0; i < Inserts.Count(); ++i)
    if (!Inserts.GetInsert(i)->GetParent()) list.Add(Inserts.GetInsert(i));
}

void TFuzzTerrain::AddInserts(const TSimpleList& list) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    auto* insert = static_cast<TInsert*>(list[i]);
    Inserts.Add(insert);
    TSimpleList below;
    insert->GetDescendants(below);
    for (int32_t j = 0; j < below.Count(); ++j) Inserts.Add(static_cast<TInsert*>(below[j]));
  }
}

}  // namespace lwfuzz
