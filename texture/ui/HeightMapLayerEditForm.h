#pragma once
// "Edit Height Map Layer": one heightmap layer's name (trimmed, and refused when empty or held by
// another layer of its list), how it is combined into the texture, its
// transparent colour, a picture of its mask and the mask saved as a raw or a bitmap file. Nothing
// reaches the layer before Ok.
#include <memory>
#include <string>

#include "ui/BasicForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TBitmapImage;
class THeightMapLayer;
class THeightMapLayerList;
class TTileHeightMap;

class THeightMapLayerEditForm : public TTextureBasicForm {
  Q_OBJECT
public:
  THeightMapLayerEditForm(QWidget* owner, bool embed, const std::string& repositoryFolder);
  ~THeightMapLayerEditForm() override;

  // The layer and the list it belongs to: Ok refuses a name another layer of the list holds.
  void SetLayer(THeightMapLayer* layer, const THeightMapLayerList* list = nullptr);
  void ApplyToLayer(THeightMapLayer& layer);
  // Through the dialog service: 1 Ok, 2 Cancel.
  int ShowModal();

  void OkButtonClick();
  void ChangeColourClick();
  void UseTransparencyClick();
  void SaveAsRawClick();
  void SaveAsBitmapClick();
  // The colour as the colour question and the swatch take it: red | green << 8 | blue << 16.
  unsigned PackedColour() const;

  QLineEdit* NameEdit = nullptr;
  TBitmapImage* MaskImage = nullptr;
  QPushButton* SaveAsBitmapButton = nullptr;
  QPushButton* SaveAsRawButton = nullptr;
  QComboBox* CombineCombo = nullptr;
  QCheckBox* TransparencyCheck = nullptr;
  QLabel* TransparentColourLabel = nullptr;
  QWidget* ColourSwatch = nullptr;
  QPushButton* ColourButton = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  THeightMapLayer* FLayer = nullptr;
  const THeightMapLayerList* FList = nullptr;
  std::unique_ptr<TTileHeightMap> FMask;
  std::string FMaskFile;
  bool FMaskFileRaw = false;
  float FColour[4] = {0, 0, 0, 1};
  std::string FRepositoryFolder;
  bool FEmbed;
};
