#pragma once
// The small property dialogs of the world's objects. They only show and collect values: the
// owner installs an apply routine that turns the collected values into one undo step; "Apply"
// runs it at once and "Ok" closes the dialog, after which the owner runs it once more. "Cancel"
// runs nothing, so steps already applied stay and can be undone one by one.
#include <functional>
#include <string>

#include "objects/KorMarker.h"
#include "objects/UserData.h"
#include "ui/BasicForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class TFloatEdit;
class TKorInsert;
class TUserDataEditor;
class TUserDataTemplateList;
class TWorldObject;

class TKorPropertiesForm : public TTextureBasicForm {
  Q_OBJECT
public:
  explicit TKorPropertiesForm(const QString& name, QWidget* parent = nullptr);

  // The owner's routine, called with the dialog on every "Apply".
  std::function<void(TKorPropertiesForm&)> ApplyHandler;
  void ApplyButtonClick();
  // False, after a message saying why, while the name typed is empty or one that another object
  // of the edited one's kind carries: a saved project names the objects its inserts place, and
  // inserts are found by name, so two alike would swap places after a reopen. "Ok" and "Apply"
  // ask it.
  bool NameIsFree();
  // Stores the open tab of remembered pages, then closes.
  void done(int result) override;

  QWidget* Panel2 = nullptr;
  QPushButton* ApplyButton = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  // The object whose name `field` edits, for NameIsFree.
  void NamesObject(const TWorldObject* object, QLineEdit* field) {
    FNamed = object;
    FNameField = field;
  }
  // A name `field` gives several inserts when `tick` is ticked: refused empty, never compared with
  // other names (each insert's is made unique as it is given).
  void NamesSeveral(QLineEdit* field, QCheckBox* tick) {
    FNameField = field;
    FNameTick = tick;
  }
  // The area above the buttons that each dialog fills.
  QVBoxLayout* Body() const { return FBody; }
  // "PageControl1" at the bottom of the body, whose tab the dialog remembers: RestorePage, once the
  // pages are in, opens the tab stored ("PageIndex") when such a dialog last closed.
  QTabWidget* AddRememberedPages();
  void RestorePage();
  void Panel2Resize();
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QVBoxLayout* FBody = nullptr;
  QTabWidget* FPages = nullptr;
  const TWorldObject* FNamed = nullptr;
  QLineEdit* FNameField = nullptr;
  QCheckBox* FNameTick = nullptr;
};

class TKorMarkerPropertiesForm : public TKorPropertiesForm {
  Q_OBJECT
public:
  struct TProperties {
    TSimpleString Name, FileName, TemplateName, TextLabel;
    TMarkerColour Colour{};
    float Size = 1;
    uint8_t Shape = MarkerCube;
  };

  TKorMarkerPropertiesForm(QWidget* owner, const std::string& repositoryFolder,
                           const TUserDataTemplateList& templates, TKorMarker* marker);

  // The template name is written only when a template is chosen; the file name as shown.
  void GetProperties(TProperties& properties);
  TKorMarker* Marker() const { return FMarker; }
  bool OutsideRepository() const { return FOutside; }
  const TMarkerColour& WorkingColour() const { return FColour; }
  void FilenameChange();
  void ChangeFileNameClick();
  void ChangeColourClick();

  QLineEdit* NameEdit = nullptr;
  QLineEdit* Filename = nullptr;
  QPushButton* ChangeFileName = nullptr;
  QComboBox* TemplateCombo = nullptr;
  QLineEdit* TextLabel = nullptr;
  QComboBox* Shape = nullptr;
  QWidget* PaintBox1 = nullptr;
  QPushButton* ChangeColour = nullptr;
  TFloatEdit* Alpha = nullptr;
  TFloatEdit* Size = nullptr;

private:
  void UpdateButtons();

  TKorMarker* FMarker;
  const TUserDataTemplateList& FTemplates;
  TMarkerColour FColour{};
  std::string FRepository;
  bool FOutside = false;
  bool FWarned = false;
};

class TKorMeshPropertiesForm : public TKorPropertiesForm {
  Q_OBJECT
public:
  TKorMeshPropertiesForm(QWidget* owner, const TUserDataTemplateList& templates, TWorldObject* mesh);

  // The template name is written only when a template is chosen.
  void GetProperties(TSimpleString& name, TSimpleString& templateName, TSimpleString& textLabel) const;
  TWorldObject* Mesh() const { return FMesh; }

  QLineEdit* NameEdit = nullptr;
  QComboBox* TemplateCombo = nullptr;
  QLineEdit* TextLabel = nullptr;

private:
  TWorldObject* FMesh;
  const TUserDataTemplateList& FTemplates;
};

class TKorGroupPropertiesForm : public TKorPropertiesForm {
  Q_OBJECT
public:
  TKorGroupPropertiesForm(QWidget* owner, TKorInsert* group);

  // The name, and the user data without the rows whose key and value are both empty.
  void GetProperties(TSimpleString& name, TUserDataList& userData) const;
  TKorInsert* Group() const { return FGroup; }

  QLineEdit* NameEdit = nullptr;
  TUserDataEditor* UserData = nullptr;

private:
  TKorInsert* FGroup;
};
