#pragma once
// "Raw Import": reads a headerless raw heightmap (width x width samples of one type) into a map
// the caller provides, and, when the caller asks for it, how the import is to be combined with
// the current heights. The combining is the caller's. A refused or failed load leaves the target
// as it was and keeps the window open.
#include <QWidget>
#include <cstdint>
#include <string>

#include "foundation/heightmap/MemoryBlock.h"
#include "ui/BasicForm.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TTileHeightMap;

class TRawImporterForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // The largest width accepted; the file must hold width x width samples in any case.
  static constexpr int kMaxWidth = 16384;

  // embed: any folder is accepted; otherwise the file must lie in or under the repository folder.
  // combineMode: 0 Replace, 1 Add, 2 Subtract, 3 Average; null hides the combine controls.
  TRawImporterForm(QWidget* owner, bool embed, const std::string& repositoryFolder, TTileHeightMap* target,
                   uint8_t* combineMode, std::string& fileName);

  // Shows the window through the dialog service: 1 after a successful load, 2 for "Cancel".
  int ShowModal();

  void OkButtonClick();
  void RawChageFilenameClick();
  void Panel2Resize();

  QLineEdit* RawFilename = nullptr;
  QPushButton* RawChageFilename = nullptr;
  QComboBox* RawWidth = nullptr;
  QComboBox* RawTypes = nullptr;
  QGroupBox* CombineMethod = nullptr;
  QComboBox* MethodCombo = nullptr;
  QWidget* Panel2 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // What the chosen file holds when it is not width x width samples of the type; empty when it is,
  // or when its size cannot be told (the load then says it cannot read it).
  std::string SizeMismatch(int width, TElementType type) const;

  std::string& FFileName;
  uint8_t* FCombineMode;
  TTileHeightMap* FTarget;
  std::string FRepositoryFolder;
  bool FEmbed;
};
