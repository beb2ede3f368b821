#pragma once
// The bases of every window. A window keeps its position and size (and the columns of its lists
// and the pages of its tab widgets) in the settings store under its own name: they are written
// when the window is destroyed, however it was closed, and read back by the next window of that
// name.
#include <QDialog>
#include <QPointer>

#include <initializer_list>

#include "components/FormSaver.h"
#include "platform/FieldFit.h"  // the windows' fields that widen with their text

class QLineEdit;

class TBasicForm : public QDialog {
  Q_OBJECT
public:
  // name: the window's name, which is also its key in the settings store.
  explicit TBasicForm(const QString& name, QWidget* parent = nullptr);
  ~TBasicForm() override;

  TRegistryFormSaver RegistryFormSaver{this};

  // A window that asks for a name opens on that field, its text selected, every time it shows: what
  // is typed replaces the name offered.
  void OpenWithNameSelected(QLineEdit* edit);

protected:
  // A dialog that names no default button gets its "Ok" button as one, so that Return presses it
  // whichever field holds the focus (Escape already cancels every dialog).
  void showEvent(QShowEvent* event) override;
  // Stores the layout; runs as the window is destroyed.
  void BeforeDestruction();
  // A layout is written back only once the stored one has been applied.
  bool FLayoutRestored = true;

private:
  QPointer<QLineEdit> FNameEdit;
};

// The base of the program's windows: their settings live under the product's key, and the stored
// layout is applied before the window first shows (or earlier, through LoadLayout, for a window
// that reads it while it is being built). Either way it is applied before the window system has a
// window for it, so that the stored place is taken as the frame's place, as it was stored.
class TTextureBasicForm : public TBasicForm {
  Q_OBJECT
public:
  explicit TTextureBasicForm(const QString& name, QWidget* parent = nullptr);

  void LoadLayout();
  bool LayoutLoaded() const { return FLayoutRestored; }

  void setVisible(bool visible) override;

private:
  // Where the frame of a window that is hidden and shown again (rather than made anew) stood when
  // it was hidden: the window system is given it back as the frame's place.
  QRect FHiddenNormal;  // the frame's place and the inside's size in the normal state
  Qt::WindowStates FHiddenState;
  bool FHiddenWithPlace = false;
};

// The two buttons of a bottom panel (OK and Cancel, or the like) either side of the panel's middle,
// gap pixels from it: at their own heights, or both at top. A button not sized yet first takes its
// own size, so that a placing before the first showing uses the width the button shows with.
void CentreButtonPair(const QWidget* panel, QWidget* left, QWidget* right, int gap = 4);
void CentreButtonPairAt(const QWidget* panel, QWidget* left, QWidget* right, int top, int gap = 4);
// The top that centres a button in the panel's height.
int CentredTop(const QWidget* panel, const QWidget* button);

class QLayout;
// A layout row whose two buttons stand either side of its middle, gap / 2 pixels from it, whatever
// their widths, with `leading` controls (an "Optimise..." button) at the row's left end.
QLayout* CentredButtonRow(QWidget* left, QWidget* right, std::initializer_list<QWidget*> leading = {}, int gap = 8);
