#pragma once
// Stored paths keep the form the files use ("textures\detail1.tga"); this is the one place where
// they meet the file system. Path joins, base names and extension tests all go through here.
#include <string>

// Backslashes become "/"; when the exact name is absent, each missing component is matched
// case-insensitively in its folder. Returns the converted path even when nothing matches.
std::string NativePath(const std::string& stored);
// Joins a folder and a (possibly backslashed, possibly relative) name; an absolute name stays.
std::string JoinPath(const std::string& folder, const std::string& name);
// The name after the last "/" or "\".
std::string BaseName(const std::string& path);
// The folder part before the last "/" or "\" (empty when none).
std::string FolderOf(const std::string& path);
// The extension with its dot, as stored (".Kpj"); empty when none.
std::string ExtensionOf(const std::string& path);
// Case-insensitive extension test; `extension` includes the dot (".kpj").
bool HasExtension(const std::string& path, const std::string& extension);
std::string ChangeExtension(const std::string& path, const std::string& extension);
bool FileExists(const std::string& path);
// The folder of the running executable (never the current folder), where the program keeps its
// plug-ins and the files it reads at start and writes at close.
std::string ProgramFolder();
// Moves the program folder of this process. Test programs run side by side from one build folder;
// each gets a folder of its own so that the files the program writes beside itself never collide.
// Empty restores the executable's folder.
void SetProgramFolder(const std::string& folder);
