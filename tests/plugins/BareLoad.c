/* Loads one plug-in module the way any host may: a plain C program with nothing else loaded,
   every symbol resolved at once and nothing made global. Prints what it found and exits with 0
   only when the module loads and offers the three exports of interface version 4. */
#include <dlfcn.h>
#include <stdio.h>

#include "plugin-api/PluginInterface.h"

int main(int argc, char** argv) {
  void* module;
  TGetInterfaceVersionFunc version;
  int answer;
  if (argc != 2) return 2;
  module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    printf("not loaded: %s\n", dlerror());
    return 1;
  }
  version = (TGetInterfaceVersionFunc)dlsym(module, LW_PLUGIN_GET_INTERFACE_VERSION_NAME);
  if (!version || !dlsym(module, LW_PLUGIN_GET_DLL_INFO_NAME) || !dlsym(module, LW_PLUGIN_RUN_NAME)) {
    printf("exports missing\n");
    return 1;
  }
  answer = (int)version();
  printf("version %d\n", answer);
  dlclose(module);
  return answer == LW_PLUGIN_INTERFACE_VERSION ? 0 : 1;
}
