#pragma once
// The texture windows' saves through the save dialog: a picture as a 24-bit BMP ("Save Texture")
// and a list of texture layers as a ".kts" file ("Export Texture Settings"). A refused name or a
// failed write is said and the dialog asked again holding the name given, until written or
// cancelled. True when written.
#include <string>

class TDibBitmap;
class TTextureLayerList;

bool SaveTextureBitmap(const TDibBitmap& picture);
// Every save of the project's texture asks this first: before a texture is made there is only the
// white stand-in, so it says a texture must be generated first and gives false.
bool TextureExistsOrSay(bool exists);
// filter: the window's own filter line for the dialog.
bool ExportTextureSettings(const TTextureLayerList& layers, const std::string& filter);
