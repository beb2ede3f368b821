#pragma once
// A small dialog that asks for a name and a description (for brush groups, texture groups,
// preset categories). It shows the caller's two strings and writes them back only on OK.
//
// The name is taken as the other name dialogs take one: trimmed, and refused (the dialog staying
// open) while empty or held by another item of the caller's list.
//
// Caller's use: construct with the two strings and the list's judge, SetCaption, show modally
// (ExecModal), and read the strings when the result is OK.
#include <QString>

#include <functional>
#include <string>

#include "foundation/SimpleString.h"
#include "ui/BasicForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TNewNameForm : public TTextureBasicForm {
  Q_OBJECT
public:
  // The longest text either edit takes while typing.
  static constexpr int MaxTextLength = 200;

  // True when another item of the list holds the name.
  using TNameTaken = std::function<bool(const TSimpleString&)>;

  // Both strings are the caller's; they must outlive the dialog. `another` starts the refusal
  // ("Another category").
  TNewNameForm(QWidget* owner, TSimpleString& description, TSimpleString& name, TNameTaken taken,
               std::string another);

  void SetCaption(const QString& text);
  void OkButtonClick();
  void Panel1Resize();

  QLabel* NameLabel = nullptr;
  QLineEdit* Name = nullptr;
  QLabel* DescriptionLabel = nullptr;
  QLineEdit* Description = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TSimpleString& FDescription;
  TSimpleString& FName;
  TNameTaken FTaken;
  std::string FAnother;
};
