#include "ui/Application.h"

#include <exception>

#include "platform/Dialogs.h"
#include "ui/Product.h"
#include "ui/WidgetGeometryLog.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) { InstallWidgetGeometryLog(*this); }

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowCurrentException();
    return false;
  }
}

void TApplication::ShowCurrentException() {
  std::string text;
  try {
    throw;
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  TMessageRequest request;
  request.Text = text;
  request.Caption = ProductName;
  request.Type = TMsgDlgType::Error;
  request.Buttons = mbOK;
  try {
    Dialogs().ShowMessage(request);
  } catch (...) {
    // The display itself failed: nothing is left to report it with.
  }
}
