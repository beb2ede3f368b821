#pragma once
// What the object dialogs share: text conversion, numeric fields made to a range, the template
// list over a user-data grid, the size fields that follow a scale, the object repository test and
// the bottom button rule.
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "foundation/SimpleString.h"
#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Matrix.h"
#include "objects/UserDataTemplate.h"
// The object dialogs' names follow the program's one naming rule.
#include "ui/NameRules.h"

class QComboBox;
class QFormLayout;
class QPushButton;
class QWidget;
class TConvertEdit;
class TFloatEdit;
class TUserDataList;
class TUserDataTemplate;
class TUserDataTemplateList;
class TWorld;
class TWorldObject;

QString ToQt(const TSimpleString& text);
TSimpleString FromQt(const QString& text);
QPushButton* MakeDialogButton(QWidget* parent, const QString& text, const char* name);

// A float field of the range and step; with buttons it has up and down arrows.
TFloatEdit* MakeFloatEdit(QWidget* parent, const char* name, float minimum, float maximum, float step, bool buttons);
// The value held to the field's range, as the field would correct a typed one.
void SetClamped(TFloatEdit* edit, float value);
// Whether the field can hold the value as it is (NaN it cannot).
bool InFieldRange(const TFloatEdit* edit, float value);
// An angle read from a matrix, in degrees, as its field shows it (six significant digits): the
// float noise of a stored whole angle (30.0000117) is not kept, so the field holds what it shows.
float AngleAsShown(double degrees);
// A "grid units"/"metres" field without unit buttons, with spin buttons and a value bar.
TConvertEdit* MakeUnitEdit(QWidget* parent, const char* name, double minimum, double maximum, float nominalMin,
                           float nominalMax, float step);
// The "InsertWidth", "InsertHeight" and "InsertDepth" size fields (0 to 100000, nominally to 1000).
void MakeSizeEdits(QWidget* page, TConvertEdit*& width, TConvertEdit*& height, TConvertEdit*& depth);
// A "User Data" tab ("UserDataPage") holding the user data grid with its add and delete buttons.
class TUserDataEditor;
class QTabWidget;
TUserDataEditor* AddUserDataPage(QTabWidget* pages, const char* addName, const char* deleteName);
// Commits what is being typed in the field, corrected to its range.
void CommitTyping(TFloatEdit* edit);
void CommitTyping(TConvertEdit* edit);

// The rotation of the degree fields: roll about Z, then yaw about Y, then pitch about X.
TMatrix TurnOf(const TFloatEdit* pitch, const TFloatEdit* yaw, const TFloatEdit* roll);
// What the placement fields say, their typing committed first: the turn, the even scale, then the
// move to x, y, z.
TMatrix PlacementOf(TFloatEdit* x, TFloatEdit* y, TFloatEdit* z, TFloatEdit* pitch, TFloatEdit* yaw, TFloatEdit* roll,
                    TConvertEdit* scale);
class TUserDataList;
class TUserDataEditor;
// The list takes the chosen template's rows and an empty row to type into; the grid shows the list.
// With none chosen (no templates, or an object's template the list no longer holds) only the empty
// row is left: the rows shown are always the chosen template's, never an earlier choice's.
void ShowTemplateRows(TUserDataEditor* editor, const TUserDataTemplate* chosen, TUserDataList& rows);

// Fills the combo with the templates' names in list order and chooses the last template of that
// name, else the first; true when a template is chosen.
bool FillTemplateCombo(QComboBox* combo, const TUserDataTemplateList& templates, const TSimpleString& name);
// Adds an empty entry standing for no template and chooses it: ChosenTemplate then gives none.
void ChooseNoTemplate(QComboBox* combo);
// For a window that remembers the template chosen last: the template of the remembered name, or
// none when the name is empty or no template holds it (the windows follow renames and forget a
// deleted template, so a name not found is not to be guessed at). Before anything was remembered
// the first template is offered. True when a template is chosen.
bool FillRememberedTemplateCombo(QComboBox* combo, const TUserDataTemplateList& templates, const TSimpleString& name,
                                 bool remembered);
// As FillTemplateCombo, for an object's own template: an object of none chooses none (an empty
// entry), and a name the list no longer holds is shown as an entry of its own and chosen, so the
// window keeps it (ChosenTemplate gives none) unless the person picks a template; false then, as
// there are no template rows to show.
bool FillObjectTemplateCombo(QComboBox* combo, const TUserDataTemplateList& templates, const TSimpleString& name);
// The chosen template, or none.
const TUserDataTemplate* ChosenTemplate(const QComboBox* combo, const TUserDataTemplateList& templates);
// The template name of an editor mesh or marker; empty for other objects.
TSimpleString ObjectTemplateName(TWorldObject* object);
TSimpleString ObjectTextLabel(TWorldObject* object);
// An object whose template a rename moved: the object itself, and the rename that moved it.
struct TObjectTemplateMove {
  TWorldObject* Object = nullptr;
  TTemplateRename Rename;
};
// Every editor mesh and marker of the world whose template was renamed takes the new name; all
// renames apply at once, so two templates may trade names. Returns the objects it changed.
std::vector<TObjectTemplateMove> RenameObjectTemplates(TWorld& world, const std::vector<TTemplateRename>& renames);
// Moves again exactly the objects a rename moved, forward or back, and only those still in the
// world, holding the name the move starts from, whose template's rename is among `holding`: an
// object that merely names the same template is left alone.
void MoveObjectTemplates(TWorld& world, const std::vector<TObjectTemplateMove>& moves,
                         const std::vector<TTemplateRename>& holding, bool back);
// The object's own box (the zero box for an object without one).
TBoundingBox ObjectBox(TWorldObject* object);

// OK at middle - 4 - its width, Cancel at middle + 4, middle = the panel's left + half its width.
void PlaceOkCancel(QWidget* panel, QPushButton* ok, QPushButton* cancel);
// The 36 pixel high "BottomPanel" with 75 x 25 "OkButton" (the default) and "CancelButton", whose
// resizes the owner watches (it places the buttons). The panel is not yet in any layout.
QWidget* MakeOkCancelPanel(QWidget* owner, const QString& okText, QPushButton*& ok, QPushButton*& cancel);

// Files of the object repository. The folder is taken with a trailing separator, so "Repo" does
// not contain "Repository2/x"; case is ignored; the folder itself is not inside.
bool IsInRepository(const std::string& file, const std::string& folder);
// The name relative to the folder as the objects store it (backslashes), or the name unchanged
// when it is not inside.
std::string RepositoryRelative(const std::string& file, const std::string& folder);
// A stored relative name shown as a path under the folder; empty stays empty.
std::string RepositoryPath(const std::string& stored, const std::string& folder);

// The scale field and the three size fields of a box kept in step: size = box size x scale /
// base scale; typing a size sets the scale from it and the other two sizes follow. A field whose
// axis has no extent (a flat object) is disabled, and nothing divides by it.
class TDimensionFields {
public:
  TDimensionFields(TConvertEdit* scale, TConvertEdit* width, TConvertEdit* height, TConvertEdit* depth);

  // Sets the box and base scale and fills the sizes from the scale; active: the sizes follow.
  void SetBox(const TBoundingBox& box, double baseScale);
  void SetActive(bool active);
  bool Active() const { return FActive; }
  // Enables the size fields that have an extent (all off when inactive or disabled).
  void EnableSizes(bool enabled);
  void FillFromScale();
  const TBoundingBox& Box() const { return FBox; }
  double BaseScale() const { return FBase; }
  // Called after each change the user makes (scale or a size).
  std::function<void()> OnScaleChanged;

private:
  void ScaleChange();
  void SizeChange(int axis);
  float Size(int axis) const;

  TConvertEdit* FScale;
  TConvertEdit* FSizes[3];
  TBoundingBox FBox;
  double FBase = 1;
  bool FActive = false;
  bool FBusy = false;
};

#include <QWidget>

// The 21 x 21 colour swatch of the marker dialogs: filled with the colour its owner gives.
class TColourSwatch : public QWidget {
public:
  TColourSwatch(QWidget* parent, std::function<unsigned()> packedColour);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  std::function<unsigned()> FColour;
};

// A colour of floats packed red | green << 8 | blue << 16, each channel times 255 truncated.
unsigned PackColour(float red, float green, float blue);
// Asks for a colour starting from the given one; on a choice the three channels take it (each /255)
// and the answer is true.
bool AskColourInto(float colour[3]);
class QLineEdit;
// Asks for any existing file; on a choice the field shows its name.
void AskFileInto(QLineEdit* field);
class QHBoxLayout;
// The file field with its "..." button ("ChangeFileName") to its right.
QHBoxLayout* MakeFileRow(QWidget* owner, QLineEdit* file, QPushButton*& change);
// The swatch ("PaintBox1") of the three channels at `colour` and its "..." button ("ChangeColour"),
// to the left.
QHBoxLayout* MakeColourRow(QWidget* owner, const float* colour, QWidget*& swatch, QPushButton*& change);

class TAngleEdit;
// A degrees field and its dial kept in step: the field sets the dial (field x pi/180 radians),
// turning the dial writes its degrees into the field.
TAngleEdit* MakeAngleDial(QWidget* parent, const char* name, TFloatEdit* edit);
// The "XEdit", "YEdit" and "ZEdit" position fields (-10000 to 10000, no buttons).
void MakePositionFields(QWidget* page, TFloatEdit*& x, TFloatEdit*& y, TFloatEdit*& z);
// The rows the insert dialogs open with: name (starting as "Insert"), object, user data template
// and text label, in a form layout the caller may add rows to.
QFormLayout* MakeInsertHeader(QWidget* owner, const char* nameObject, QLineEdit*& name, QComboBox*& mesh,
                              QComboBox*& templates, QLineEdit*& textLabel);
// The "PitchAngleEdit", "YawAngleEdit" and "RollAngleEdit" degree fields (-360 to 360, with
// buttons), then their dials "PitchRotationAngle", "YawRotationAngle" and "RollRotationAngle".
void MakeAngleFields(QWidget* page, TFloatEdit*& pitch, TFloatEdit*& yaw, TFloatEdit*& roll, TAngleEdit*& pitchDial,
                     TAngleEdit*& yawDial, TAngleEdit*& rollDial);
class QGridLayout;
// The three placement rows of an insert dialog from row on: "X:", "Y:", "Z:" and the position
// fields in columns 0 and 1, "Pitch:", "Yaw:", "Roll:", the degree fields and their dials in
// columns 2 to 4.
void AddPlacementRows(QGridLayout* grid, int row, TFloatEdit* x, TFloatEdit* y, TFloatEdit* z, TFloatEdit* pitch,
                      TFloatEdit* yaw, TFloatEdit* roll, TAngleEdit* pitchDial, TAngleEdit* yawDial,
                      TAngleEdit* rollDial);
// Degrees to radians and back with the factors the stored values were made with.
constexpr float kDegToRad = 0.0174533f;
constexpr float kRadToDeg = 57.29578f;
