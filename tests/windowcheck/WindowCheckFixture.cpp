// Small windows each made to break one rule of the window check (and one that breaks none), shown
// with the program's window description on, so that the check can be seen to fail on each.
// Usage: window_check_fixture (LANDWEAVER_WIDGET_GEOMETRY names the description file).
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include "ui/Application.h"

namespace {

std::unique_ptr<QWidget> Window(const char* title) {
  auto w = std::make_unique<QWidget>();
  w->setWindowTitle(QString::fromLatin1(title));
  w->setFixedSize(240, 120);
  return w;
}

QLabel* Label(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(name);
  label->setGeometry(x, y, label->sizeHint().width(), label->sizeHint().height());
  return label;
}

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  std::vector<std::unique_ptr<QWidget>> windows;

  // Nothing wrong: a caption beside its field, both in a group box that holds them.
  windows.push_back(Window("sound"));
  auto* box = new QGroupBox(QStringLiteral("Tile"), windows.back().get());
  box->setObjectName("Box");
  box->setGeometry(4, 4, 232, 112);
  Label(box, "Caption", "Count:", 8, 28);
  auto* field = new QLineEdit(box);
  field->setObjectName("Field");
  field->setGeometry(120, 24, 100, 22);

  // A caption whose rectangle runs under the field beside it.
  windows.push_back(Window("overlap"));
  auto* wide = Label(windows.back().get(), "Caption", "Number in X Axis:", 8, 28);
  wide->resize(130, wide->height());
  auto* edit = new QLineEdit(windows.back().get());
  edit->setObjectName("Field");
  edit->setGeometry(120, 24, 100, 22);

  // A caption given the room its plain font needs, then drawn bold.
  windows.push_back(Window("bold caption"));
  QLabel* bold = Label(windows.back().get(), "Caption", "Number in X Axis:", 8, 28);
  QFont font = bold->font();
  font.setBold(true);
  bold->setFont(font);

  // A group box given the room its title needs in a smaller font than the one it is drawn in.
  windows.push_back(Window("group title"));
  auto* titled = new QGroupBox(QStringLiteral("A Rather Long Group Title"), windows.back().get());
  titled->setObjectName("Titled");
  QFont small = titled->font();
  small.setPointSizeF(small.pointSizeF() * 0.7);
  titled->setGeometry(4, 4, QFontMetrics(small).horizontalAdvance(titled->title()) + 12, 60);

  int x = 0;
  for (auto& w : windows) {
    w->move(x, 0);
    x += 260;
    w->show();
  }
  // The description is written a moment after the windows show.
  QTimer::singleShot(500, &app, &QApplication::quit);
  return app.exec();
}
