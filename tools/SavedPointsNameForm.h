#pragma once
// The small modal dialog that asks for the name of a recorded list of point groups. The name is
// taken trimmed, and Ok is refused (the dialog staying open) while it is empty or, when the caller
// gave a judge, held by another list.
#include <functional>
#include <utility>

#include "foundation/SimpleString.h"
#include "ui/BasicForm.h"

class QLineEdit;
class QPushButton;

class TSavedPointsNameForm : public TTextureBasicForm {
  Q_OBJECT
public:
  explicit TSavedPointsNameForm(QWidget* owner = nullptr);

  void SetPointsName(const TSimpleString& name);
  // The text of the edit without outer spaces; the empty string when it is empty.
  TSimpleString GetPointsName() const;
  // True when another list holds the name.
  void SetNameTaken(std::function<bool(const TSimpleString&)> taken) { FTaken = std::move(taken); }
  void OkButtonClick();

  QLineEdit* Name;
  QPushButton* OkButton;
  QPushButton* CancelButton;

private:
  std::function<bool(const TSimpleString&)> FTaken;
};
