#pragma once
// The application object: its message loop shows any exception that escapes an event handler in
// one error box, and the program goes on.
#include <QApplication>

#include <string>

class TApplication : public QApplication {
  Q_OBJECT
public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // The help file of the program (product name + ".chm").
  const std::string& HelpFile() const { return FHelpFile; }
  void SetHelpFile(const std::string& file) { FHelpFile = file; }

  // Shows the exception being handled; call it inside a catch block. An exception that is not a
  // standard one is shown with an empty message.
  static void ShowCurrentException();

private:
  std::string FHelpFile;
};
