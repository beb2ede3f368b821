#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include "foundation/Paths.h"

TDynamicLibrary::TDynamicLibrary(TDynamicLibrary&& other) noexcept
    : FHandle(other.FHandle), FError(std::move(other.FError)) {
  other.FHandle = nullptr;
}

TDynamicLibrary& TDynamicLibrary::operator=(TDynamicLibrary&& other) noexcept {
  if (this != &other) {
    Unload();
    FHandle = other.FHandle;
    FError = std::move(other.FError);
    other.FHandle = nullptr;
  }
  return *this;
}

bool TDynamicLibrary::Load(const std::string& path) {
  Unload();
  FError.clear();
  // A relative name ("Plugins\\corekit.kpi") means the program's own folder, never the current
  // folder, and never the system folders that dlopen would search for a bare name.
  if (path.empty()) {
    FError = "no library name";
    return false;
  }
  std::string native = path;
  if (native[0] != '/' && native[0] != '\\') native = JoinPath(ProgramFolder(), native);
  native = NativePath(native);
  FHandle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FHandle) {
    const char* e = dlerror();
    FError = e ? e : "cannot load library";
  }
  return FHandle != nullptr;
}

void TDynamicLibrary::Unload() {
  if (FHandle) dlclose(FHandle);
  FHandle = nullptr;
}

void* TDynamicLibrary::Symbol(const char* name) const {
  if (!FHandle || !name) return nullptr;
  dlerror();
  return dlsym(FHandle, name);
}
