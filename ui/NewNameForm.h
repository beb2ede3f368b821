#pragma once
// A small dialog that asks for a name and a description (for brush groups, texture groups,
// preset categories). It shows the caller's two strings and writes them back only on OK.
//
// Caller's use: construct with the two strings, SetCaption, show modally (ExecModal), and read
// the strings when the result is OK.
#include <QString>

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

  // Both strings are the caller's; they must outlive the dialog.
  TNewNameForm(QWidget* owner, TSimpleString& description, TSimpleString& name);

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
};
