#pragma once
// "Korvalen3d Marker": describes a new marker (name, a file of the object repository, user-data
// template, label, shape, colour, alpha and size) and builds it on OK. The last confirmed values
// are remembered in the window's settings; the label always starts empty.
#include <memory>
#include <string>

#include "ui/BasicForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TFloatEdit;
class TKorMarker;
class TUserDataTemplateList;
class TWorld;

class TKorMarkerForm : public TTextureBasicForm {
  Q_OBJECT
public:
  TKorMarkerForm(QWidget* owner, const std::string& repositoryFolder, const TUserDataTemplateList& templates,
                 TWorld* world);

  // A new marker outside any world, from the fields; the caller owns it. Its file name is stored
  // relative to the repository folder.
  std::unique_ptr<TKorMarker> CreateMarker();
  void FilenameChange();
  void ChangeFileNameClick();
  void ChangeColourClick();
  void OkButtonClick();
  bool Refused() const { return FRefused; }
  float Red() const { return FColour[0]; }
  float Green() const { return FColour[1]; }
  float Blue() const { return FColour[2]; }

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
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  const TUserDataTemplateList& FTemplates;
  std::string FRepository;
  float FColour[3] = {1, 1, 0};
  bool FRefused = false;
  QWidget* FBottomPanel = nullptr;
};
