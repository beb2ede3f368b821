#pragma once
// The settings key under which the program's windows keep their stores ("\Forms\" + a window's
// name below it), for code that reads or mends a window's store while the window is not open.
#include <string>

#include "ui/Product.h"

inline std::string WindowsSettingsKey() {
  // Built in place: a concatenation of temporaries trips a false array-bounds warning of GCC 12.
  std::string key = "Software\\Amberlode Works\\";
  key.append(ProductName);
  return key;
}
