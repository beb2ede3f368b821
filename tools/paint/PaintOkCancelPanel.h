#pragma once
// The bottom panel of the paint dialogs.
class QPushButton;
class QWidget;

struct TPaintOkCancelPanel {
  QWidget* Panel = nullptr;
  QPushButton* Ok = nullptr;
  QPushButton* Cancel = nullptr;
};

// The panel (at least 36 pixels high, of the name) holding "Ok" ("OkButton", the dialog's default)
// and "Cancel" ("CancelButton"). The panel is in no layout yet; the dialog centres the buttons in
// it with CentreButtonPairAt(panel, ok, cancel, 4) whenever it resizes.
TPaintOkCancelPanel MakePaintOkCancelPanel(QWidget* owner, const char* name);
