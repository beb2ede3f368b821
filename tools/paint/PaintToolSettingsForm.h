#pragma once
// The paint settings dialog: manages the brushes, the textures and their groups, and picks the
// brush and the texture or solid colour a tool paints with. It edits a private copy of the
// settings and writes the copy back on OK; Cancel drops every edit, those of the group dialogs
// opened from it included.
#include <QString>

#include <string>

#include "ui/BasicForm.h"
#include "tools/paint/PaintToolSettings.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

class TPaintToolSettingsForm : public TTextureBasicForm {
  Q_OBJECT
public:
  TPaintToolSettingsForm(QWidget* owner, TPaintToolSettings& target);

  // Choosing a brush and a texture ("Textures" page), a brush and a colour ("SolidColour" page),
  // or a brush only (the lower part hidden, OK always allowed). A group name that no group bears
  // selects the first group; a missing item selects the group's first.
  void SelectForTexture(const TSimpleString& brushGroup, const TSimpleString& brush, const TSimpleString& texture,
                        const TSimpleString& textureGroup);
  void SelectForColour(const TSimpleString& brushGroup, const TSimpleString& brush, const float colour[3]);
  void SelectBrushOnly(const TSimpleString& brushGroup, const TSimpleString& brush);
  // What is selected; an argument without a selection is left as it was.
  void GetTextureSelection(TSimpleString& brushGroup, TSimpleString& brush, TSimpleString& texture,
                           TSimpleString& textureGroup) const;
  void GetColourSelection(TSimpleString& brushGroup, TSimpleString& brush, float colour[3]) const;
  void GetBrushSelection(TSimpleString& brushGroup, TSimpleString& brush) const;

  // Commands.
  void AddBrushButtonClick();
  void ChangeBrushButtonClick();
  void DeleteBrushButtonClick();
  void AddTextureButtonClick();
  void ChangeTextureButtonClick();
  void DeleteTextureButtonClick();
  void ChangeBrushGroupButtonClick();
  void ChangeTextureGroupButtonClick();
  // The colour question, starting at the colour shown.
  void Button1Click();
  // In choosing mode the selection is checked before anything is written back: without a brush
  // (and, on the textures page, a texture) the dialog says why and stays open with the target
  // unchanged; when something was edited here, it offers to keep the edits and close without a
  // choice (the dialog then ends with Cancel and KeptWithoutChoice() tells).
  void OkButtonClick();
  // Why OK is refused now; empty when it is not.
  std::string RefusalReason() const;
  bool KeptWithoutChoice() const { return FKeptWithoutChoice; }

  const TPaintToolSettings& WorkingCopy() const { return Settings; }
  const float* GetColour() const { return Colour; }
  bool ShowsTextures() const;

  QComboBox* BrushGroups = nullptr;
  QPushButton* ChangeBrushGroupButton = nullptr;
  QTreeWidget* BrushesListView = nullptr;
  QPushButton* AddBrushButton = nullptr;
  QPushButton* ChangeBrushButton = nullptr;
  QPushButton* DeleteBrushButton = nullptr;
  QLabel* BrushPreview = nullptr;
  QStackedWidget* Notebook1 = nullptr;
  QLabel* PaintBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QComboBox* TextureGroups = nullptr;
  QPushButton* ChangeTextureGroupButton = nullptr;
  QTreeWidget* TexturesListView = nullptr;
  QPushButton* AddTextureButton = nullptr;
  QPushButton* ChangeTextureButton = nullptr;
  QPushButton* DeleteTextureButton = nullptr;
  QLabel* TexturePreview = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TPaintBrushBitmapList* SelectedBrushGroup() const;
  TPaintTextureList* SelectedTextureGroup() const;
  TPaintBrushBitmap* SelectedBrush() const;
  TPaintTexture* SelectedTexture() const;
  void FillBrushGroups(const TSimpleString& wanted);
  void FillBrushes(const TSimpleString& wanted);
  void FillTextureGroups(const TSimpleString& wanted);
  void FillTextures(const TSimpleString& wanted);
  void BrushSelectionChanged();
  void TextureSelectionChanged();
  void PaintColour();
  void MarkEdited();

  TPaintToolSettings Settings;
  TPaintToolSettings& Target;
  bool ChoosingPaint = false;
  float Colour[3] = {0, 0, 0};
  bool FFilling = false;
  bool FEdited = false;  // brushes, textures or groups changed in this run
  bool FKeptWithoutChoice = false;
};
