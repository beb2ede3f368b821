#pragma once
// The dialogs that edit one paint brush or one paint texture: picture (loaded from a file), name,
// description and, for a texture, its scale. The item given is changed only on OK.
#include <QString>
#include <functional>
#include <string>

#include "foundation/image/Bitmap32.h"
#include "foundation/SimpleString.h"
#include "foundation/image/DibBitmap.h"
#include "ui/BasicForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFloatEdit;
class TPaintBrushBitmap;
class TPaintBrushBitmapList;
class TPaintTexture;
class TPaintTextureList;

// The part the two dialogs share: the picture with its preview, the two edits, OK and Cancel.
class TPaintItemFormBase : public TTextureBasicForm {
  Q_OBJECT
public:
  TPaintItemFormBase(const QString& name, QWidget* owner);

  // The open dialog; a confirmed file is decoded (JPEG by its extension, in any case, else the
  // picture reader of its kind), its title proposed as the name, the preview shown and OK offered.
  void LoadButtonClick();
  // The picture the dialog holds (empty until the item had one or one was loaded).
  const TBitmap32& Picture() const { return FPicture; }
  // The file title of the last file chosen in the open dialog.
  const QString& LastFileTitle() const { return FLastTitle; }

  QLabel* NameLabel = nullptr;
  QLineEdit* Name = nullptr;
  QLabel* DescriptionLabel = nullptr;
  QLineEdit* Description = nullptr;
  QLabel* Preview = nullptr;
  QPushButton* LoadButton = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  // The item's name and description in their fields, each field wide enough to show its text.
  void ShowTexts(const std::string& name, const std::string& description);
  // False, after saying so, while the typed name is empty or `taken` says another item of the
  // group holds it: the paint tool finds its brush and texture by name.
  bool NameIsFree(const std::string& another, const std::function<bool(const TSimpleString&)>& taken);
  void ShowPicture();
  // Called when a picture arrived (loaded or made), after the preview shows it.
  virtual void PictureReady() {}
  TBitmap32 FPicture;
  QString FLastTitle;
  class QVBoxLayout* FColumn = nullptr;
};

class TPaintBrushForm : public TPaintItemFormBase {
  Q_OBJECT
public:
  // `group`, when given, is the group the brush is (or is to be) kept in: OK refuses a name another
  // brush of it holds.
  TPaintBrushForm(QWidget* owner, TPaintBrushBitmap& brush, const TPaintBrushBitmapList* group = nullptr);
  void OkButtonClick();

private:
  TPaintBrushBitmap& FBrush;
  const TPaintBrushBitmapList* FGroup;
};

class TPaintTextureForm : public TPaintItemFormBase {
  Q_OBJECT
public:
  // `group` as for the brush dialog.
  TPaintTextureForm(QWidget* owner, TPaintTexture& texture, const TPaintTextureList* group = nullptr);
  void AutoScaleTextureClick();
  // The seamless bitmap dialog on the picture; "Please load an image first." without one.
  void MakeSeamlessClick();
  // Writes the picture as a 24-bit BMP to the file chosen.
  void SaveButtonClick();
  void OkButtonClick();

  QPushButton* SaveButton = nullptr;
  QPushButton* MakeSeamless = nullptr;
  QPushButton* CreateButton = nullptr;  // the noise texture window; offered once the program installs it
  // "&Create...": the noise texture window; a picture made there (true) replaces this one. The
  // program installs it; without it the button stays disabled.
  static inline std::function<bool(QWidget* owner, TDibBitmap& picture)> CreatePicture;
  void CreateButtonClick();
  QRadioButton* AutoScaleTexture = nullptr;
  QRadioButton* ManualScaleTexture = nullptr;
  TFloatEdit* TextureScale = nullptr;

protected:
  void PictureReady() override;

private:
  TPaintTexture& FTexture;
  const TPaintTextureList* FGroup;
};

// "photo.JPEG" and "C:/a/photo.jpg" give "photo".
QString FileTitle(const std::string& path);
