#include "platform/BitmapDialogs.h"

#include "foundation/FileProbe.h"
#include "foundation/Paths.h"
#include "foundation/image/BitmapFiles.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"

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
  // A folder that is not there is named, as every save names it, rather than left to the system's
  // "No such file or directory".
  if (!FolderExistsOrSay("picture", FolderOf(path), path)) return false;
  if (!SaveBitmapByName(bitmap, path)) {
    SayPictureNotWritten(path);
    return false;
  }
  return true;
}

void SayPictureNotWritten(const std::string& path) { SayNotSaved("picture", path); }

void SayNotSaved(const std::string& kind, const std::string& path, int error) {
  MessageDlg("The " + kind + " could not be saved to " + path + ": " + WhyNotWritten(path, error) + ".",
             TMsgDlgType::Error, mbOK);
}

bool IsOwnFormatOrSay(const std::string& kind, const std::string& path, const std::string& extension) {
  if (HasExtension(path, extension)) return true;
  MessageDlg("The " + kind + " could not be saved to " + path + ": this window saves " + extension + " files only.",
             TMsgDlgType::Error, mbOK);
  return false;
}
