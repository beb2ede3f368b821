#pragma once
// The formats of the files the program and its modules read and write, named once: the filters
// their file dialogs offer and the extensions of the files their exports make from a typed name.
// The checks of a typed name know a format's extension ("hill.png") from a dot that is part of the
// name ("hill v1.2") by these, so a format added here is known to every window at once.
#include <string>
#include <vector>

// File dialog filters ("Name(*.ext)|*.ext|...").
// The project's and the object file's follow the product's name.
inline constexpr const char* kProjectFileFilter = " Project(*.kpj)|*.kpj|All Files(*.*)|*.*";
inline constexpr const char* kObjectFileFilter = " Object files(*.kof)|*.kof|All Files(*.*)|*.*";
inline constexpr const char* kTextureSettingsFilter =
    "Korvalen3d Texture Settings(*.kts)|*.kts|All Files(*.*)|*.*";
inline constexpr const char* kRawFileFilter = "RAW(*.raw)|*.raw|All Files(*.*)|*.*";
inline constexpr const char* kTerragenFilter = "Terragen .ter files(*.ter)|*.ter";
inline constexpr const char* kObjectsListFilter = "Mesh File(*.mes)|*.mes|All Files(*.*)|*.*";
inline constexpr const char* kDarkBasicFilter = "DarkBasic Matrices(*.dbm)|*.dbm";
inline constexpr const char* kGISFileFilter =
    "USGS ASCII DEM (*.dem) |*.DEM|USGS SDTS DEM (*CATD.DDF) |*CATD.DDF|VTP Binary Terrain Format (.bt) |*.bt|"
    "JPEG Files|*.jpg;*.jpeg|All Files(*.*)|*.*";

// The mesh export's files, by mesh type (the DirectX text, .b3d, 3D Studio and MDL5 writers).
inline constexpr const char* kMeshFileExtensions[] = {".x", ".b3d", ".3ds", ".mdl"};
// What the other exports write from a typed name, in no dialog: HMP5 tiles, DarkBASIC and tile
// lists, the plug-in modules.
inline constexpr const char* kTypedExportFiles = "*.hmp;*.gdb;*.txt;*.kpi";

// Every extension the filters above, the picture filters and the exports name (".kpj", ".bmp"),
// each once.
const std::vector<std::string>& KnownFileExtensions();
// Whether extension (".PNG", any case) is one of them.
bool IsKnownFileExtension(const std::string& extension);
// The extensions a dialog filter names ("*.bmp;*.jpg" gives ".bmp", ".jpg"; "*.*" none).
std::vector<std::string> ExtensionsOfFilter(const std::string& filter);
