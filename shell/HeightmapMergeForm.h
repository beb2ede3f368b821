#pragma once
// The Merge Heightmaps dialog: the source layer, the merge method and the relative height scale
// by which the source's heights are multiplied before they are merged into the destination
// layer (the layer the command was started on, which cannot be changed here). The relative
// scale follows the two layers' height scales unless the user overrides it; the override, its
// value and the method are remembered in the settings store.
#include <QString>

#include <cstdint>

#include "ui/BasicForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class TFloatEdit;

// What the dialog needs to know of the project's heightmap layers: their names and height scales
// (world units per height unit), in list order.
class IHeightMapLayerNames {
public:
  virtual ~IHeightMapLayerNames() = default;
  virtual int32_t LayerCount() const = 0;
  virtual QString LayerName(int32_t index) const = 0;
  virtual float LayerHeightScale(int32_t index) const = 0;
};

class THeightmapMergeForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // method: a TMergeMethod. The caller's values must outlive the dialog; the indexes must be
  // indexes of the list.
  THeightmapMergeForm(QWidget* editor, float& factor, uint8_t& method, int32_t& source, int32_t& destination,
                      const IHeightMapLayerNames& layers);

  void OkButtonClick();
  void MergeMethodChange();
  void OverrideHeightScaleClick();
  void OtherChange();
  void RelativeHeightScaleChange();
  void Panel2Resize();

  float OverriddenScale() const { return FOverriddenScale; }

  QComboBox* Destination = nullptr;
  QComboBox* Other = nullptr;
  QComboBox* MergeMethod = nullptr;
  QLabel* DestHeightScaleLabel = nullptr;
  QLabel* SourceHeightScaleLabel = nullptr;
  TFloatEdit* RelativeHeightScale = nullptr;
  QCheckBox* OverrideHeightScale = nullptr;
  QWidget* Panel2 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Source scale / destination scale; 1 when that is not a finite number (a layer without a
  // height scale).
  float ProposedScale() const;
  float LayerScale(int index) const;

  float& FFactor;
  uint8_t& FMethod;
  int32_t& FSource;
  int32_t& FDestination;
  const IHeightMapLayerNames& FLayers;
  float FOverriddenScale = 1.0f;
  float FDestHeightScale = 0;
  float FSourceHeightScale = 0;
};
