#pragma once
// The independent readers of the plug-in modules' files, for every test that checks what a module
// wrote: Python's struct (read_hmp5.py, read_mes.py, read_dbm.py, read_raw.py), ImageMagick,
// GDAL and assimp. Each answers what the reader printed, or "<failed>" when it refused the file,
// so a test compares the output with what it predicts from the map.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CommandOutput.h"

namespace lwreaders {

inline std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The folders of the Python readers, in the source tree's tests folder (an absolute path: a test
// may work in another folder, and __FILE__ is relative when the compiler was given relative paths).
inline std::string ScriptIn(const char* folder, const char* script) {
  return (std::filesystem::path(LW_TEST_SOURCE_DIR) / folder / script).string();
}

inline std::string Python(const std::string& script, const std::string& args) {
  return CommandOutput("python3 " + Quoted(script) + " " + args);
}

// HMP5 tile: "verts .. rows .. skin .. frame .. name .. box ..", then heights and normals lines.
inline std::string ReadHmp5(const std::string& path) {
  return Python(ScriptIn("plugins-formats", "read_hmp5.py"), Quoted(path));
}
// .mes object list: one line per object and insert.
inline std::string ReadMes(const std::string& path) {
  return Python(ScriptIn("plugins-formats", "read_mes.py"), Quoted(path));
}
// DarkBasic tile or tile list.
inline std::string ReadDbm(const std::string& path) { return Python(ScriptIn("plugins", "read_dbm.py"), Quoted(path)); }
// Raw samples of type "u8" or "u16".
inline std::string ReadRaw(const std::string& path, const std::string& type) {
  return Python(ScriptIn("plugins", "read_raw.py"), Quoted(path) + " " + type);
}

// ImageMagick: "width height" of a picture, and its pixels as grey or rgb bytes, top row first.
inline std::string ImageSize(const std::string& path) {
  return CommandOutput("identify -format '%w %h' " + Quoted(path));
}
inline std::string ImagePixels(const std::string& path, const std::string& format) {
  return CommandOutput("convert " + Quoted(path) + " -depth 8 " + format + ":-");
}

// GDAL: the description gdalinfo prints, and the values of the first band in GDAL's row order
// (top row first), unscaled to the file's units.
inline std::string GdalInfo(const std::string& path) { return CommandOutput("gdalinfo " + Quoted(path)); }
inline std::vector<double> GdalValues(const std::string& path) {
  std::istringstream in(CommandOutput("gdal_translate -q -unscale -ot Float64 -of AAIGrid " + Quoted(path) +
                                      " /vsistdout/"));
  std::vector<double> values;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || std::isalpha(static_cast<unsigned char>(line[0]))) continue;
    std::istringstream row(line);
    for (double v; row >> v;) values.push_back(v);
  }
  return values;
}

// assimp's summary of a model file.
inline std::string AssimpInfo(const std::string& path) { return CommandOutput("assimp info " + Quoted(path)); }

}  // namespace lwreaders
