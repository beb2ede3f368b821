#include "platform/BitmapDialogs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "foundation/FileProbe.h"
#include "foundation/Paths.h"
#include "foundation/image/BitmapFiles.h"
#include "platform/Dialogs.h"

namespace {

// Asks through the service; on OK writes the choice back to the caller's variables.
std::optional<std::string> AskPicture(bool save, const std::string& title, const char* filter, std::string& fileName,
                                      std::string& folder, int& filterIndex) {
  int chosenFilter = filterIndex;
  TFileRequest request{title, filter, folder, fileName, BitmapDefaultExtension, filterIndex, &chosenFilter};
  std::optional<std::string> path = save ? Dialogs().AskSaveFile(request) : Dialogs().AskOpenFile(request);
  if (!path) return std::nullopt;
  fileName = *path;
  folder = FolderOf(*path);
  filterIndex = chosenFilter;
  return path;
}

}  // namespace

TBitmapLoader::TBitmapLoader(std::string& fileName, std::string& folder, int& filterIndex, const std::string& title) {
  std::optional<std::string> path = AskPicture(false, title, BitmapLoadFilter, fileName, folder, filterIndex);
  if (!path) return;
  auto bitmap = std::make_unique<TDibBitmap>();
  if (LoadBitmapByName(*path, *bitmap)) FBitmap = std::move(bitmap);
}

std::unique_ptr<TDibBitmap> TBitmapLoader::GetBitmap(bool copy) {
  if (!FBitmap) return nullptr;
  if (copy) return std::make_unique<TDibBitmap>(*FBitmap);
  return std::move(FBitmap);
}

TBitmapSaver::TBitmapSaver(const TDibBitmap& bitmap, std::string& fileName, std::string& folder, int& filterIndex,
                           std::string title)
    : FBitmap(bitmap), FFileName(fileName), FFolder(folder), FFilterIndex(filterIndex), FTitle(std::move(title)) {}

bool TBitmapSaver::Execute() {
  std::optional<std::string> path = AskPicture(true, FTitle, BitmapSaveFilter, FFileName, FFolder, FFilterIndex);
  return path && SaveBitmapOrSay(FBitmap, *path);
}

bool SaveBitmapOrSay(const TDibBitmap& bitmap, const std::string& path) {
  // Every save either writes its file or says why it did not: a name the writers do not know
  // would otherwise be passed over in silence.
  const bool known = HasExtension(path, ".bmp") || HasExtension(path, ".tga") || HasExtension(path, ".jpg") ||
                     HasExtension(path, ".jpeg");
  if (!known) {
    MessageDlg("The picture could not be saved to " + path + ": pictures are saved as .bmp, .tga or .jpg files.",
               TMsgDlgType::Error, mbOK);
    return false;
  }
  if (!SaveBitmapByName(bitmap, path)) {
    SayPictureNotWritten(path);
    return false;
  }
  return true;
}

void SayPictureNotWritten(const std::string& path) { SayNotSaved("picture", path); }

std::string WhyNotWritten(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path file(path);
  if (fs::is_directory(file, error)) return "the name is that of a folder";
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, error)) return "the folder " + folder.string() + " does not exist";
  // The effective rights, so that a process that gave up its override of permission bits is told
  // the truth about a read-only folder.
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
    return "the folder " + folder.string() + " may not be written to";
  if (fs::exists(file, error) && faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
    return "the file is read-only";
  // What the rights allow the file system may still refuse (root in a system folder).
  if (const std::string why = WhyNoFileCanBeMade(path); !why.empty())
    return "the folder " + folder.string() + " takes no new file (" + why + ")";
  return "the file could not be written (the disk may be full)";
}

void SayNotSaved(const std::string& kind, const std::string& path, int error) {
  const std::string why = error ? std::string(std::strerror(error)) : WhyNotWritten(path);
  MessageDlg("The " + kind + " could not be saved to " + path + ": " + why + ".", TMsgDlgType::Error, mbOK);
}

bool IsOwnFormatOrSay(const std::string& kind, const std::string& path, const std::string& extension) {
  if (HasExtension(path, extension)) return true;
  MessageDlg("The " + kind + " could not be saved to " + path + ": this window saves " + extension + " files only.",
             TMsgDlgType::Error, mbOK);
  return false;
}
