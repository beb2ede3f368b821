#pragma once
// A loaded shared library, closed when the object goes.
#include <string>

class TDynamicLibrary {
public:
  TDynamicLibrary() = default;
  explicit TDynamicLibrary(const std::string& path) { Load(path); }
  ~TDynamicLibrary() { Unload(); }
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;
  TDynamicLibrary(TDynamicLibrary&& other) noexcept;
  TDynamicLibrary& operator=(TDynamicLibrary&& other) noexcept;

  // Loads with every symbol bound now and kept local to the library. A relative name resolves
  // against the program's folder; stored backslashes and a differing case in the name are accepted.
  bool Load(const std::string& path);
  void Unload();
  bool IsLoaded() const { return FHandle != nullptr; }
  void* Symbol(const char* name) const;
  template <class F>
  F Function(const char* name) const {
    return reinterpret_cast<F>(Symbol(name));
  }
  const std::string& Error() const { return FError; }

private:
  void* FHandle = nullptr;
  std::string FError;
};
