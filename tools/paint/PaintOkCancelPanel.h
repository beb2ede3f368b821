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
// and "Cancel" ("CancelButton") centred side by side; its layout asks for the room both need. The
// dialog adds the panel to its own layout.
TPaintOkCancelPanel MakePaintOkCancelPanel(QWidget* owner, const char* name);
