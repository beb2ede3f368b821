#pragma once
// The small modal dialog that asks for the name of a recorded list of point groups.
#include "foundation/SimpleString.h"
#include "ui/BasicForm.h"

class QLineEdit;
class QPushButton;

class TSavedPointsNameForm : public TTextureBasicForm {
  Q_OBJECT
public:
  explicit TSavedPointsNameForm(QWidget* owner = nullptr);

  void SetPointsName(const TSimpleString& name);
  // The text of the edit; the empty string when it is empty.
  TSimpleString GetPointsName() const;

  QLineEdit* Name;
  QPushButton* OkButton;
  QPushButton* CancelButton;
};
