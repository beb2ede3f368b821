#pragma once
// "Save Preset Name": asks for the name a noise preset is saved under when one of that name
// already exists. Keeping the name overwrites that preset; another name adds a new one. "Ok" (or
// Enter) is refused while the name is empty; Cancel, Escape and the title bar always close it.
#include <QString>

#include "ui/BasicForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TSavePresetNameForm : public TTextureBasicForm {
  Q_OBJECT
public:
  TSavePresetNameForm(QWidget* owner, const QString& name);

  QString GetName() const;

  QLabel* NameLabel = nullptr;
  QLineEdit* SettingsName = nullptr;
  QLabel* HintLabel = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

  void done(int result) override;
};
