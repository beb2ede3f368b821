#pragma once
// "Add Group": the name and user data of a new group and whether the selected inserts move into
// it. It edits values its caller owns; only the move choice is remembered between openings.
#include "ui/BasicForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TSimpleString;
class TUserDataEditor;
class TUserDataList;
class TUserDataTemplateList;

class TKorAddGroupForm : public TTextureBasicForm {
  Q_OBJECT
public:
  TKorAddGroupForm(QWidget* owner, const TUserDataTemplateList& templates, TUserDataList& userData,
                   TSimpleString& name, bool& moveSelected);

  void OkButtonClick();
  void TemplateComboChange();

  QLineEdit* NameEdit = nullptr;
  QComboBox* TemplateCombo = nullptr;
  QCheckBox* MoveSelectedInserts = nullptr;
  TUserDataEditor* UserData = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  const TUserDataTemplateList& FTemplates;
  TUserDataList& FUserData;
  TSimpleString& FName;
  bool& FMove;
  QWidget* FBottomPanel = nullptr;
};
