#pragma once
// The picture open and save dialogs every window uses: they ask for a file through the dialog
// service, remember the caller's folder, file name and filter between calls, and read or write
// the picture by its extension.
#include <memory>
#include <string>

#include "foundation/image/DibBitmap.h"

class TBitmapLoader {
public:
  // Asks for a picture at once. On OK, `fileName`, `folder` (the chosen file's folder) and
  // `filterIndex` take the user's choice and the picture is read; on cancel nothing changes.
  TBitmapLoader(std::string& fileName, std::string& folder, int& filterIndex, const std::string& title);

  // The picture read, or null when the dialog was cancelled or the file could not be read. With
  // `copy` the loader keeps its own and hands out a copy; otherwise it hands it over.
  std::unique_ptr<TDibBitmap> GetBitmap(bool copy = false);

private:
  std::unique_ptr<TDibBitmap> FBitmap;
};

class TBitmapSaver {
public:
  // Keeps its own copy of the picture, so the caller may change or free it before Execute.
  TBitmapSaver(const TDibBitmap& bitmap, std::string& fileName, std::string& folder, int& filterIndex,
               std::string title);

  // Asks for a file name and writes the picture: ".bmp" as a 24-bit BMP, ".tga" as a 32-bit Targa,
  // ".jpg" as JPEG. False on cancel, on another extension, or when the write fails; the last two
  // are said to the user (SaveBitmapOrSay).
  bool Execute();

private:
  TDibBitmap FBitmap;
  std::string& FFileName;
  std::string& FFolder;
  int& FFilterIndex;
  std::string FTitle;
};

// Writes the picture by its name's extension as TBitmapSaver does; a name of another kind, or a
// write that fails, is said to the user with the file's name. True when the file was written.
bool SaveBitmapOrSay(const TDibBitmap& bitmap, const std::string& path);
// The message of a picture whose file could not be written, for savers of their own.
void SayPictureNotWritten(const std::string& path);

// Says that a file of some kind ("picture", "project", "layer") could not be saved to path, and why,
// in the system's words (WhyNotWritten, given the errno of the failed call when the writer kept it).
void SayNotSaved(const std::string& kind, const std::string& path, int error = 0);
// For a window that writes one format only: true when path ends in that extension (".bmp");
// otherwise says so, in the words every such window uses, and gives false.
bool IsOwnFormatOrSay(const std::string& kind, const std::string& path, const std::string& extension);
