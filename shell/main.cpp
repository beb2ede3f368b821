// The program's entry point.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <clocale>

#include "foundation/FileVersion.h"
#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Numbers as text always use "." whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Korvalen3d");
  QApplication::setApplicationVersion(BuildVersionText());
  TWidgetDialogs dialogs;
  SetDialogService(&dialogs);

  QMainWindow window;
  window.setWindowTitle("Korvalen3d");
  auto* label = new QLabel(QStringLiteral("Landweaver %1").arg(BuildVersionText()), &window);
  label->setAlignment(Qt::AlignCenter);
  window.setCentralWidget(label);
  window.resize(800, 600);
  window.show();
  int result = app.exec();
  SetDialogService(nullptr);
  return result;
}
