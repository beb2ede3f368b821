#include "platform/SanitizerSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

// Memory that system libraries keep until the process ends (the session bus connection, font
// caches, the GL driver) is not ours to free: the leak check of the sanitizer build skips it. Only
// allocations made inside these libraries match, so a leak of our own still fails the test.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libQt6DBus.so\n"
         "leak:libfontconfig.so\n"
         "leak:_dri.so\n";
}

// The GL driver is unloaded when the display closes, before the leak check runs, and what it
// leaves behind could then not be traced to it. Keeping every loaded driver in memory until the
// process ends lets the check name it (and skip it).
void KeepGLDriversLoaded() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        std::string_view name(info->dlpi_name ? info->dlpi_name : "");
        if (name.find("/dri/") != std::string_view::npos && name.ends_with("_dri.so"))
          static_cast<std::vector<std::string>*>(found)->emplace_back(name);
        return 0;
      },
      &drivers);
  for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void KeepGLDriversLoaded() {}
#endif
