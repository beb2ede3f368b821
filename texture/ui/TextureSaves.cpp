#include "texture/ui/TextureSaves.h"

#include "foundation/SimpleString.h"
#include "platform/Dialogs.h"
#include "platform/SaveContract.h"
#include "texture/TextureLayerList.h"
#include "texture/TextureStreamer.h"

bool SaveTextureBitmap(const TDibBitmap& picture) {
  TFileRequest request;
  request.Caption = "Save Texture";
  request.Filter = "Bitmaps (*.bmp)|*.bmp|All Files (*.*)|*.*";
  request.DefaultExtension = "bmp";
  TTextureStreamer streamer;
  streamer.SetFromBitmap(picture);
  return SaveAskingAgain("picture", ".bmp", request,
                         [&streamer](const std::string& file) { return streamer.SaveToFiles(file.c_str()); });
}

bool TextureExistsOrSay(bool exists) {
  if (!exists)
    MessageDlg("There is no texture generated yet to save. Press \"Generate\" first.", TMsgDlgType::Information,
               mbOK);
  return exists;
}

bool ExportTextureSettings(const TTextureLayerList& layers, const std::string& filter) {
  TFileRequest request;
  request.Caption = "Export Texture Settings";
  request.Filter = filter;
  request.DefaultExtension = "kts";
  // Settings only: a picture's name would have its picture replaced by them.
  return SaveAskingAgain("texture settings", ".kts", request, [&layers](const std::string& file) {
    return layers.SaveToFile(TSimpleString(file.c_str()));
  });
}
