#pragma once
// What every window that writes files from what a person typed checks, in the words they all use,
// before anything is written: the program's windows and every plug-in's call these, so a name is
// refused, a folder named and a replace asked the same way wherever the file is written.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

struct TFilesSaved;

// Whether folder (backslashes allowed) names an existing directory; "" names none.
bool FolderExists(const std::string& folder);
// True when folder is a whole path to an existing directory; otherwise says that the kind
// ("picture", "terrain") could not be saved to path, naming the folder (a folder that is not a
// whole path would be taken against wherever the program happens to run).
bool FolderExistsOrSay(const std::string& kind, const std::string& folder, const std::string& path);
// True when path names no folder; otherwise says, before any work, that the kind could not be
// saved there because the name is a folder's.
bool IsNoFolderOrSay(const std::string& kind, const std::string& path);
// True when name can be a file's name: not empty, no path separator ("/" or "\"), no control
// character, not only dots and no dot at its end; otherwise says why and gives false.
bool IsFileNameOrSay(const std::string& name);
// The longest name of a file the file systems take, in bytes (the folders of its path not counted).
constexpr size_t kLongestFileName = 255;
// True when every path's file name is no longer than that; otherwise says, for the first that is,
// that the kind could not be saved there, in the system's words ("File name too long"), before
// anything is built: a longer name could only fail at the write.
bool FileNamesFitOrSay(const std::string& kind, const std::vector<std::string>& paths);
// The file a window writes from a name typed into it and the folder the window shows: the name
// without its outer spaces, in that folder, given extension (".raw") unless it ends in it; a dot
// followed by what is no known format's extension ("a b.v2") is part of the name. Nothing, the
// reason said, when the name is no file's name, ends in another format's extension (".png"), is
// too long, names a folder or the folder is not there. An empty extension takes the name as it is.
std::optional<std::string> TypedFileOrSay(const std::string& kind, const std::string& folder, const std::string& typed,
                                          const std::string& extension);
// The name typed into a field that is the prefix of an export's several files, in folder: a dot
// followed by what is no known format's extension is part of it, extension (the files' own, ".x")
// typed at its end is dropped. Nothing, the reason said, when it is no file's name, ends in another
// format's extension (".png": the export may write a single file of that name), is too long for a
// file's name, or the folder is not there.
std::optional<std::string> TypedPrefixOrSay(const std::string& kind, const std::string& folder,
                                            const std::string& typed, const std::string& extension);
// The same for a field holding a whole path (filled by a save dialog or typed).
std::optional<std::string> TypedPathOrSay(const std::string& kind, const std::string& typed,
                                          const std::string& extension);
// The end of a start-up message about the names a data file at path was read with, made unique:
// the promise that the file is written with them when the program closes, made only when a file
// can be made there now; else that they hold for this run only, with the system's reason. written,
// when given, tells which: a list told it holds its new names for this run only has nothing to write
// at close for them, and so no second message.
std::string NewNamesWrittenAtCloseOrNot(const std::string& path, bool* written = nullptr);
// The same end for names that could not be written, with the system's reason why.
std::string NewNamesForThisRunOnly(const std::string& why);
// For a name the user typed (no save dialog has asked about it): true when no file has that name or
// the user says it may be replaced.
bool MayReplaceOrAsk(const std::string& path);
// The same for the files of one export, asked once: how many of them exist, and whether to replace
// them. True when none exists or the user says Yes.
bool MayReplaceFilesOrAsk(const std::vector<std::string>& paths);
// The files an export is about to write, checked once before anything is built: every name fits
// (FileNamesFitOrSay), then the replace question for those already there (MayReplaceFilesOrAsk).
bool ExportFilesMayBeWrittenOrSay(const std::string& kind, const std::vector<std::string>& paths);
// Says which files an export could not write, each with the system's reason: the words for its
// error (an errno, one for each path) where the failed call gave one, else found by probing.
void SayFilesNotWritten(const std::vector<std::string>& paths, const std::vector<int>& errors = {});
// After the files of one export were written together: says which could not be (as above), and
// nothing after a stop, which changed no file. True when every file was written.
bool FilesSavedOrSay(const TFilesSaved& saved);
// Asks where to save through ask (given the answer it gave last, "" the first time; nothing when
// cancelled) and writes there with write while the person can still choose again: a name that is
// no file's, of another format or in a folder that is not there is refused, a file that could not
// be written is named with the system's reason, and the question comes back with the answer typed.
// A name without an extension gets extension and, no dialog having asked about that name, the
// replace question. write says nothing itself; the errno its failed call leaves is the reason
// given when the folder does not tell it (a full disk). True when written; false when cancelled.
bool SaveAskingAgain(const std::string& kind, const std::string& extension,
                     const std::function<std::optional<std::string>(const std::string& last)>& ask,
                     const std::function<bool(const std::string& file)>& write);
// The same through the program's own save dialog, asked again with the name last chosen.
bool SaveAskingAgain(const std::string& kind, const std::string& extension, TFileRequest request,
                     const std::function<bool(const std::string& file)>& write);
