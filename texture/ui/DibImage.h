#pragma once
// Showing a window-system bitmap in a Qt picture control.
#include <QImage>

class TDibBitmap;

// A 32-bit RGB copy of the picture (alpha ignored); a null image when the picture is empty.
QImage DibBitmapToImage(const TDibBitmap& bitmap);
