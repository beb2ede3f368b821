#pragma once
// What the system says about making a file in a folder, for the messages of saves that failed, and
// whether a named file is one that can be read.
#include <string>

// Why no new file can be made beside path (a native path), in the system's words ("Permission
// denied", "Read-only file system"), found by making one there and removing it again; empty when
// one can be made. Rights alone would not tell: root is refused only by the file system. A folder
// that is there but whose file system makes no files (/proc) is said so, not "No such file".
std::string WhyNoFileCanBeMade(const std::string& path);

// Why nothing could be written at path (backslashes allowed), in the system's words, for every
// message of a save or an export that failed: the name is a folder's ("Is a directory"); else why
// no file can be made beside it ("Permission denied", "Read-only file system"), found by trying,
// since what made the write fail is still there; else error, the errno of the call that failed
// ("No space left on device"), when the writer kept it; else that the write itself failed.
std::string WhyNotWritten(const std::string& path, int error = 0);

// Why path (a native path) is no file to read, said for a message ("it is a pipe (FIFO), not a
// file"); empty for a regular file, links followed. Every reader asks before it opens: opening a
// FIFO waits for a writer and reading a device may never end, so the program would freeze.
std::string WhyNotAFileToRead(const std::string& path);
