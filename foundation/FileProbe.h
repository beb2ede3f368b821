#pragma once
// What the system says about making a file in a folder, for the messages of saves that failed.
#include <string>

// Why no new file can be made beside path (a native path), in the system's words ("Permission
// denied", "Read-only file system"), found by making one there and removing it again; empty when
// one can be made. Rights alone would not tell: root is refused only by the file system. A folder
// that is there but whose file system makes no files (/proc) is said so, not "No such file".
std::string WhyNoFileCanBeMade(const std::string& path);
