#pragma once
// The dialog that asks where the tester program is: its path (stored under the editor's key +
// "Plugins\Tester" when the dialog closes with Ok), a file dialog to pick it, and a link to the
// maker's download page. Ok is enabled only while the path names an existing file.
#include <string>

#include "plugins/common/PluginForm.h"

class QLabel;
class QLineEdit;

// The maker's web address; the link opens its download page.
inline constexpr const char* kTesterMakerAddress = "http://www.amberlode-works.example";

class TTesterForm : public TPluginForm {
  Q_OBJECT
public:
  explicit TTesterForm(const TPluginHostTable* host);

  QLabel* Label1 = nullptr;
  QLineEdit* TesterPath = nullptr;
  QPushButton* Button1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* HyperLink = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  std::string GetTesterPath() const;
  // Whether the path names an existing file.
  bool HasValidPath() const;
  void UpdateOkButton();
  void TesterPathChange();
  void Button1Click();
  void HyperLinkClick();
  void HyperLinkMouseEnter();
  void HyperLinkMouseLeave();
  // Stores the path and closes with Ok.
  void OkBtnClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
