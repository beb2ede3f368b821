#include "platform/SaveContract.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "foundation/FileFormats.h"
#include "foundation/FileProbe.h"
#include "foundation/Paths.h"
#include "foundation/SafeFile.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"

namespace {

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool Refuse(const std::string& text) {
  MessageDlg(text, TMsgDlgType::Warning, mbOK);
  return false;
}

bool IsNameOrSay(const std::string& name, const std::string& advice);

// The name with its extension: given one when it carries none the program knows, refused when it
// carries another format's. Typed with its extension, what comes before it is the name, and must
// be one (".raw" or "hill..raw" names no file).
std::optional<std::string> WithExtensionOrSay(const std::string& kind, const std::string& folder,
                                              const std::string& name, const std::string& extension) {
  std::string path = folder.empty() ? name : JoinPath(folder, name);
  if (extension.empty()) return path;
  if (HasExtension(name, extension)) {
    if (!IsNameOrSay(ChangeExtension(BaseName(name), ""), "Type a name before " + extension + ".")) return std::nullopt;
    return path;
  }
  if (!IsKnownFileExtension(ExtensionOf(name))) return path + extension;
  IsOwnFormatOrSay(kind, path, extension);
  return std::nullopt;
}

// As IsFileNameOrSay, with the advice fitting the field the name was typed in.
bool IsNameOrSay(const std::string& name, const std::string& advice) {
  if (Trimmed(name).empty()) return Refuse("The name cannot be empty. Type a name for it.");
  for (const char separator : {'/', '\\'})
    if (name.find(separator) != std::string::npos)
      return Refuse(std::string("The name cannot hold \"") + separator + "\". " + advice);
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return Refuse("The name cannot hold a control character (a tab or a line break). " + advice);
  // "." and ".." name folders, and a name ending in a dot loses it on other systems the file is
  // taken to, or gets an extension after an empty one ("hill..raw").
  const std::string trimmed = Trimmed(name);
  if (trimmed.find_first_not_of('.') == std::string::npos)
    return Refuse("The name cannot be made of dots only (\"" + trimmed + "\"). Type a name with letters in it.");
  if (trimmed.back() == '.')
    return Refuse("The name cannot end in a dot (\"" + trimmed + "\"). Type it without the dot at its end.");
  return true;
}

}  // namespace

bool FolderExists(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_directory(NativePath(folder), ec);
}

bool FolderExistsOrSay(const std::string& kind, const std::string& folder, const std::string& path) {
  std::string why;
  if (folder.empty())
    why = "no folder is given";
  else if (NativePath(folder).front() != '/')
    why = "the folder " + folder + " is not a whole path (one starting with \"/\")";
  else if (std::error_code ec; std::filesystem::exists(NativePath(folder), ec) && !FolderExists(folder))
    why = folder + " is a file, not a folder";
  else if (!FolderExists(folder))
    why = "the folder " + folder + " does not exist";
  else
    return true;
  MessageDlg("The " + kind + " could not be saved to " + path + ": " + why + ".", TMsgDlgType::Error, mbOK);
  return false;
}

bool IsNoFolderOrSay(const std::string& kind, const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_directory(NativePath(path), ec)) return true;
  SayNotSaved(kind, path);
  return false;
}

bool IsFileNameOrSay(const std::string& name) {
  return IsNameOrSay(name, "Type the file's name only and choose its folder with \"...\".");
}

bool FileNamesFitOrSay(const std::string& kind, const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    if (BaseName(path).size() > kLongestFileName) {
      SayNotSaved(kind, path, ENAMETOOLONG);
      return false;
    }
  return true;
}

std::optional<std::string> TypedFileOrSay(const std::string& kind, const std::string& folder, const std::string& typed,
                                          const std::string& extension) {
  const std::string name = Trimmed(typed);
  if (!IsFileNameOrSay(name)) return std::nullopt;
  std::optional<std::string> path = WithExtensionOrSay(kind, folder, name, extension);
  if (!path || !FileNamesFitOrSay(kind, {*path}) || !FolderExistsOrSay(kind, folder, *path) ||
      !IsNoFolderOrSay(kind, *path))
    return std::nullopt;
  return path;
}

std::optional<std::string> TypedPrefixOrSay(const std::string& kind, const std::string& folder,
                                            const std::string& typed, const std::string& extension) {
  const std::string name = Trimmed(typed);
  if (!IsFileNameOrSay(name)) return std::nullopt;
  // Taken as the name of one file of the export (as it is when the export writes a single file):
  // another format's extension is refused, the files' own dropped.
  const std::optional<std::string> path = WithExtensionOrSay(kind, folder, name, extension);
  if (!path || !FileNamesFitOrSay(kind, {*path}) || !FolderExistsOrSay(kind, folder, *path)) return std::nullopt;
  return extension.empty() ? name : ChangeExtension(BaseName(*path), "");
}

std::optional<std::string> TypedPathOrSay(const std::string& kind, const std::string& typed,
                                          const std::string& extension) {
  const std::string whole = Trimmed(typed);
  const size_t slash = whole.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : whole.substr(0, std::max<size_t>(slash, 1));
  const std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
  // The field holds a whole path, so the advice is about the path, not a separate folder field.
  if (!IsNameOrSay(name, "Type the file's whole path, its folders separated by \"/\".")) return std::nullopt;
  std::optional<std::string> path = WithExtensionOrSay(kind, "", whole, extension);
  if (!path || !FileNamesFitOrSay(kind, {*path}) || !FolderExistsOrSay(kind, folder, *path) ||
      !IsNoFolderOrSay(kind, *path))
    return std::nullopt;
  return path;
}

bool MayReplaceOrAsk(const std::string& path) { return MayReplaceFilesOrAsk({path}); }

bool MayReplaceFilesOrAsk(const std::vector<std::string>& paths) {
  std::vector<std::string> existing;
  for (const std::string& path : paths)
    if (FileExists(NativePath(path))) existing.push_back(path);
  if (existing.empty()) return true;
  const std::string question =
      existing.size() == 1
          ? existing[0] + " already exists. Do you want to replace it?"
          : std::to_string(existing.size()) + " of the " + std::to_string(paths.size()) +
                " files of this export already exist in " + FolderOf(existing[0]) +
                ". Do you want to replace them?";
  // No is the default: Return typed out of habit must not lose the files already there.
  TMessageRequest request{question, "", TMsgDlgType::Confirmation, mbYes | mbNo};
  request.DefaultButton = mbNo;
  return Dialogs().ShowMessage(request) == TModalResult::Yes;
}

bool ExportFilesMayBeWrittenOrSay(const std::string& kind, const std::vector<std::string>& paths) {
  return FileNamesFitOrSay(kind, paths) && MayReplaceFilesOrAsk(paths);
}

bool FilesSavedOrSay(const TFilesSaved& saved) {
  if (!saved.Failed.empty()) SayFilesNotWritten(saved.Failed, saved.Errors);
  return saved.AllWritten();
}

void SayFilesNotWritten(const std::vector<std::string>& paths, const std::vector<int>& errors) {
  // Grouped by folder and reason, a few names each: a tiled export to a folder that takes no files
  // fails for hundreds of them, and a line each made a box taller than the screen.
  constexpr size_t kNamesShown = 3;
  struct TGroup {
    std::string Folder, Why;
    std::vector<std::string> Paths;
  };
  std::vector<TGroup> groups;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    const std::string folder = FolderOf(path);
    const int error = i < errors.size() ? errors[i] : 0;
    const std::string why = WhyNotWritten(path, error);
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const TGroup& g) { return g.Folder == folder && g.Why == why; });
    if (group == groups.end()) group = groups.insert(groups.end(), TGroup{folder, why, {}});
    group->Paths.push_back(path);
  }
  std::string text = "The export could not write these files:";
  for (const TGroup& group : groups) {
    if (group.Paths.size() <= kNamesShown) {
      for (const std::string& path : group.Paths) text += "\n" + path + ": " + group.Why;
      continue;
    }
    text += "\n" + std::to_string(group.Paths.size()) + " files in " + group.Folder + ": " + group.Why + " (";
    for (size_t i = 0; i < kNamesShown; ++i) text += (i ? ", " : "") + BaseName(group.Paths[i]);
    text += " and " + std::to_string(group.Paths.size() - kNamesShown) + " more)";
  }
  MessageDlg(text, TMsgDlgType::Error, mbOK);
}

bool SaveAskingAgain(const std::string& kind, const std::string& extension,
                     const std::function<std::optional<std::string>(const std::string& last)>& ask,
                     const std::function<bool(const std::string& file)>& write) {
  std::string last;
  for (;;) {
    const std::optional<std::string> chosen = ask(last);
    if (!chosen || Trimmed(*chosen).empty()) return false;
    last = *chosen;
    const std::optional<std::string> file = TypedPathOrSay(kind, *chosen, extension);
    if (!file) continue;
    if (*file != Trimmed(*chosen) && !MayReplaceOrAsk(*file)) continue;
    // What the writer's own failed call leaves in errno is its reason (a full disk); a stale value
    // would mislead.
    errno = 0;
    if (write(*file)) return true;
    SayNotSaved(kind, *file, errno);
  }
}

bool SaveAskingAgain(const std::string& kind, const std::string& extension, TFileRequest request,
                     const std::function<bool(const std::string& file)>& write) {
  return SaveAskingAgain(
      kind, extension,
      [&request](const std::string& last) {
        if (!last.empty()) request.FileName = last;
        return Dialogs().AskSaveFile(request);
      },
      write);
}

std::string NewNamesWrittenAtCloseOrNot(const std::string& path, bool* written) {
  // A file is made beside the old one and renamed over it at close: the folder decides.
  const std::string why = WhyNoFileCanBeMade(NativePath(path));
  if (written) *written = why.empty();
  if (why.empty()) return "; the file is written with the new names when the program closes.";
  return NewNamesForThisRunOnly(why);
}

std::string NewNamesForThisRunOnly(const std::string& why) {
  return ". The new names hold for this run only: the file cannot be written (" + why + ").";
}
