#pragma once
// Shows a layer's hand-painted colours over black by the share each pixel is covered and lets the user ask for them to be
// discarded: Clear only blacks out the preview and remembers the request; the caller deletes the
// layer's hand-paint bitmap when the dialog closes with OK after a Clear.
#include "foundation/image/Bitmap32.h"
#include "ui/BasicForm.h"

class QLabel;
class QPushButton;

class THandPaintTextureViewForm : public TTextureBasicForm {
  Q_OBJECT
public:
  explicit THandPaintTextureViewForm(QWidget* owner);

  // The bitmap's colours laid over black by their coverage (the alpha).
  void SetTexture(const TBitmap32& paint);
  bool WasCleared() const { return Cleared; }
  void ClearClick();
  // What the preview shows.
  const TBitmap32& Shown() const { return FShown; }

  QLabel* Preview = nullptr;
  QPushButton* Clear = nullptr;
  QWidget* Panel6 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

private:
  void ShowPreview();
  bool Cleared = false;
  TBitmap32 FShown;
};
