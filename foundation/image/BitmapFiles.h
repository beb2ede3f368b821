#pragma once
// The file half of the picture load and save dialogs: which reader or writer a file name picks,
// and the filters the dialogs offer. The dialogs themselves ask for the name through the
// platform's dialog service and hand it here.
#include <string>

class TDibBitmap;

// "All Bitmap files(*.bmp,*.jpg,*.tga,*.png)|..." and "All Bitmap files(*.bmp,*.jpg,*.tga)|...".
extern const char* const BitmapLoadFilter;
extern const char* const BitmapSaveFilter;
extern const char* const BitmapDefaultExtension;  // ".bmp"

// Loads the picture by the file name's extension, in any case: ".jpg" and ".jpeg" as JPEG,
// ".bmp", ".tga" and ".png" by their readers; scan line 0 is the picture's top row. False when no
// extension matches or the reader fails; the bitmap is then as it was.
bool LoadBitmapByName(const std::string& path, TDibBitmap& bitmap);
// Saves the picture by the file name's extension, in any case: ".bmp" as a 24-bit BMP, ".tga" as
// a 32-bit Targa, ".jpg" and ".jpeg" as JPEG. False when no extension matches or the write fails
// (a previous file is then kept).
bool SaveBitmapByName(const TDibBitmap& bitmap, const std::string& path);
