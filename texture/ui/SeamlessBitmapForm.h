#pragma once
// "Seamless Bitmap": crops a rectangle out of a picture if the user wants, cross-fades an overlap
// of columns and rows so that the result repeats without seams, and shows, tests, exports or
// hands back the result. The caller's picture is written only by "Ok".
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWidget>
#include <string>

#include "foundation/AreaRect.h"
#include "foundation/image/DibBitmap.h"
#include "ui/BasicForm.h"
#include "viewers/HeightMapOverview.h"

class TXPThemeSpeedButton;

class TSeamlessBitmapForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // The source stays the caller's; the window works on a 24-bit copy of it.
  TSeamlessBitmapForm(QWidget* owner, TDibBitmap* source);
  ~TSeamlessBitmapForm() override;

  // Recomputes the result from the working copy, the crop and the overlap. A crop without pixels
  // keeps the previous result.
  void MakeSeamless();

  const TDibBitmap& GetResult() const { return FResult; }
  const TDibBitmap& GetWorkingCopy() const { return FWorking; }
  const TAreaRect& GetCrop() const { return FCrop; }
  // The rectangle the source view shows (the crop, or the one being drawn or moved).
  const TAreaRect& GetViewRect() const { return InputImage->GetViewRect(); }

  // Mouse handlers of the source view, in client pixels.
  void InputImageMouseDown(Qt::MouseButton button, int x, int y);
  void Panel1MouseMove(int x, int y);
  void InputImageMouseUp(Qt::MouseButton button, int x, int y);

  THeightMapOverview* InputImage;
  QWidget* Panel1;
  QSlider* OverlapTrackBar;
  TXPThemeSpeedButton* SpeedButton1;  // "Clear Crop"
  QPushButton* TestBtn;
  QPushButton* ExportButton;
  QLabel* SeemlessXY;
  QWidget* Panel2;
  QPushButton* OkButton;
  QPushButton* CancelButton;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void OverlapTrackBarChange();
  void SpeedButton1Click();
  void Button1Click();
  void ExportButtonClick();
  void OkButtonClick();
  void Panel1Resize();
  void Panel2Resize();
  void ShowResult();
  // Centres the view rectangle on the picture point; refused when it would leave the picture.
  bool CentreViewRectAt(float x, float y);
  void SetDrawnRect(float x, float y);
  void DragTo(int x, int y);

  TDibBitmap* FSource;
  TDibBitmap FWorking;
  TDibBitmap FResult;
  TAreaRect FCrop;
  bool FDragging = false;
  bool FMoving = false;
  float FPressX = 0;
  float FPressY = 0;
  std::string FExportFolder;
  std::string FExportFileName;
  int FExportFilterIndex = 1;
};
