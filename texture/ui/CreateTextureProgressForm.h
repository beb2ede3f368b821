#pragma once
// "Progress": builds the project texture from every heightmap layer (each layer's texture, the
// base layer's light and shadow maps when it is lit, then the combination) a moment after it is
// shown, with a progress bar, an optional live preview and "Cancel". The finished texture is the
// preview picture; a cancelled build puts back every layer texture and up-to-date flag it replaced,
// so the document is as it was.
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <vector>

#include "foundation/image/Bitmap32.h"
#include "ui/BasicForm.h"
#include "texture/PaintGround.h"

class THeightMapLayerList;
class TBitmapImage;
class TDibBitmap;

class TCreateTextureProgressForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // The square texture's edge for a size index 0..7 (32..4096); 256 for any other.
  static int32_t EdgeForSizeIndex(int32_t index);

  TCreateTextureProgressForm(QWidget* owner, int32_t sizeIndex, THeightMapLayerList* layers);
  ~TCreateTextureProgressForm() override;

  // Shows the window modally (through the dialog service); the build closes it.
  int ShowModal();
  // True once "Cancel" was pressed (also when pressed before the build began).
  bool Stopped() const { return FStop; }
  // The build ran to its end (stopped or not).
  bool Finished() const { return FFinished; }
  const TDibBitmap& GetPreviewBitmap() const;
  // What lies under the main layer's painting in the finished texture (empty after a stop).
  const TPaintGround& Ground() const { return *FGround; }
  std::unique_ptr<TPaintGround> TakeGround() { return std::move(FGround); }
  int32_t ExpectedCalls() const { return FExpectedCalls; }
  int32_t CallbackCount() const { return FCallbackCount; }
  // The highest value the bar showed.
  int HighestBar() const { return FHighestBar; }

  TBitmapImage* PreviewImage;
  QPushButton* Preview;
  QProgressBar* ProgressBar;
  QPushButton* StopButton;
  QTimer Timer1;

  // The build (the timer's first tick).
  void Timer1Timer();
  // The progress callback of every build step.
  bool Step();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void PreviewClick();
  void RestoreLayers();

  THeightMapLayerList* FLayers;
  std::unique_ptr<TPaintGround> FGround = std::make_unique<TPaintGround>();
  bool FStop = false;
  bool FFinished = false;
  bool FBuilding = false;
  int32_t FCallbackCount = 0;
  int32_t FExpectedCalls = 1;
  float FProgress = 0;
  QElapsedTimer FLastPump;  // when the preview was last drawn and input last taken
  float FProgressStep = 0;
  int FHighestBar = 0;
  int FPreviewHeight = 0;
  bool FShowPreview = true;
  // What the build replaces, put back when it is stopped.
  struct TSavedLayer {
    std::unique_ptr<TBitmap32> Texture;
    bool UpToDate = false;
  };
  std::vector<TSavedLayer> FSaved;
};
