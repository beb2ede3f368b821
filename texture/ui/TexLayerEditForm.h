#pragma once
// "Texture Layer Edit": edits one texture layer - its name, its texture (loaded, created by the
// noise texture window, made seamless, a solid colour, rotated, saved), how the texture is scaled
// and weighted, and the altitude, slope and aspect rules with their blend curves - with a preview
// over the owning heightmap layer's mask. OK writes the controls into the layer; any other close
// leaves the layer exactly as it was.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <memory>
#include <string>

#include "foundation/image/DibBitmap.h"
#include "ui/BasicForm.h"
#include "texture/TextureLayer.h"

class TAngleEdit;
class TConvertEdit;
class TEditorServices;
class TFloatEdit;
class TIntegerEdit;
class TBitmapImage;
class THeightMapLayer;
class QGroupBox;

class TTexLayerEditForm : public TTextureBasicForm {
  Q_OBJECT
public:
  TTexLayerEditForm(QWidget* owner, bool embed, const std::string& repository, THeightMapLayer* baseLayer,
                    THeightMapLayer* ownerLayer);
  ~TTexLayerEditForm() override;

  // Fills every control from the layer and remembers it as the layer OK writes.
  void SetLayer(TTextureLayer* layer);
  // Writes every control into a layer.
  void StoreLayer(TTextureLayer& layer) const;
  // 1 after a successful OK, 2 after Cancel or closing (through the dialog service).
  int ShowModal();

  // The file title: after the last "\" (or "/"), up to the last "." that follows it.
  static std::string ExtractFileTitle(const std::string& path);

  const TDibBitmap& Texture() const;
  bool TextureShown() const { return FTextureShown; }
  bool HasUnrotatedCopy() const { return FUnrotated != nullptr; }
  const TDibBitmap& PreviewPicture() const;

  QTabWidget* Pages;
  QLineEdit* NameEdit;
  QCheckBox* Enabled;
  QCheckBox* JPEG;
  TBitmapImage* TextureImage;
  QPushButton* LoadButton;
  QPushButton* SaveButton;
  QPushButton* MakeSeamless;
  QPushButton* Button1;  // "Create..."
  QPushButton* SolidColour;
  QRadioButton* AutoScaleTexture;
  QRadioButton* ManualScaleTexture;
  QLineEdit* TextureScale;
  QSlider* OverallWeight;
  QLineEdit* RotateAngle;
  QPushButton* DoRotate;  // "Apply"
  QCheckBox* UseAltitude;
  QGroupBox* AltitudeGroup;
  TConvertEdit* AltitudeMin;
  TConvertEdit* AltitudeMax;
  QComboBox* AltitudeBlendFn;
  QSlider* AltitudeBlendParam;
  TBitmapImage* AltitudeDial;
  QCheckBox* UseSlope;
  QGroupBox* SlopeGroup;
  TConvertEdit* SlopeMin;
  TConvertEdit* SlopeMax;
  QComboBox* SlopeBlendFn;
  QSlider* SlopeBlendParam;
  TBitmapImage* SlopeDial;
  QCheckBox* UseAspect;
  QGroupBox* AspectGroup;
  TFloatEdit* AspectDir;
  TAngleEdit* AspectDirAng;
  TConvertEdit* AspectRange;
  QComboBox* AspectBlendFn;
  QSlider* AspectBlendParam;
  TBitmapImage* AspectDial;
  // The roughness and fractal-coverage page: never shown, its controls carry the layer's values.
  QWidget* RoughnessPage;
  QCheckBox* UseRoughness;
  QGroupBox* RoughnessGroup;
  TConvertEdit* RoughScale;
  TConvertEdit* RoughBlend;
  TConvertEdit* RoughFractal;
  TConvertEdit* RoughMimic;
  TIntegerEdit* RoughSeed;
  QCheckBox* UseFractalCoverage;
  QGroupBox* FractalGroup;
  TConvertEdit* FractalCoverage;
  TConvertEdit* FractalCoverageStrength;
  TIntegerEdit* FractalSeed;
  QCheckBox* FractalSeamless;
  QCheckBox* FractalReversePhase;
  QRadioButton* FractalEverywhere;
  QRadioButton* FractalContraintBlend;
  TBitmapImage* RoughImage;
  TBitmapImage* FractalImage;
  TBitmapImage* PreviewImage;
  QPushButton* UpdatePreview;
  QPushButton* StopButton;
  QPushButton* OkButton;
  QPushButton* CancelButton;

  // Where "Create..." gets a texture: true with the picture and the chosen preset's name when the
  // noise texture window was confirmed. Installed by the window that offers it.
  using TTextureCreator = std::function<bool(QWidget* owner, TDibBitmap& picture, std::string& presetName)>;
  static TTextureCreator TextureCreator;

  void LoadButtonClick();
  void SolidColourClick();
  void DoRotateClick();
  void UpdatePreviewClick();
  void OkButtonClick();

protected:
  void reject() override;

private:
  void Button1Click();
  void MakeSeamlessClick();
  void SaveClick();
  void ShowTexture();
  void UseGroupClick(QCheckBox* use, QGroupBox* group);
  void CurveChange(QComboBox* curve, QSlider* param);
  void DrawDials();
  // The noise the roughness and fractal-coverage settings would lay over the terrain.
  void DrawRoughness();
  void DrawFractal();

  // The main window's services, found above the owner: the unit editors ask it how many metres a
  // grid unit is and are registered with it while the dialog lives. Null in bare use.
  TEditorServices* FServices = nullptr;
  THeightMapLayer* FBaseLayer;
  THeightMapLayer* FOwnerLayer;
  TTextureLayer* FLayer = nullptr;
  // False, after saying so, while the typed name is empty or another layer of the list holds it.
  bool NameIsFree();
  bool FEmbed;
  std::string FRepository;
  std::string FTextureFile;
  std::unique_ptr<TDibBitmap> FUnrotated;
  bool FTextureShown = false;
  bool FSolid = false;
  uint32_t FSolidColour = 0xFFFFFF;
  std::string FLastTexturePath, FLastSaveTexturePath;
  int FLastTextureIndex = 1, FLastSaveTextureIndex = 1;
  bool FStop = false;
  bool FPreviewing = false;
  bool FCloseRequested = false;
  bool FCoupling = false;
};
