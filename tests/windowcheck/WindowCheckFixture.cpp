// Small windows each made to break one rule of the window check (and one that breaks none), shown
// with the program's window description on, so that the check can be seen to fail on each.
// Usage: window_check_fixture (LANDWEAVER_WIDGET_GEOMETRY names the description file).
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>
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

// An "Ok" and a "Cancel" on a bottom panel, their gap's middle `offset` pixels from the panel's.
void ButtonPair(QWidget* window, int offset) {
  auto* panel = new QWidget(window);
  panel->setObjectName("Panel");
  panel->setGeometry(0, 84, 240, 36);
  auto* ok = new QPushButton(QStringLiteral("Ok"), panel);
  ok->setObjectName("OkButton");
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), panel);
  cancel->setObjectName("CancelButton");
  ok->setGeometry(120 + offset - 4 - 75, 6, 75, 25);
  cancel->setGeometry(120 + offset + 4, 6, 75, 25);
}

QComboBox* Combo(QWidget* parent, const char* current, int width) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName("FileType");
  combo->addItems({QStringLiteral("JPEG"), QString::fromLatin1(current)});
  combo->setCurrentIndex(1);
  combo->setGeometry(8, 50, width, 22);
  return combo;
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
  // A list and a field with room for what they show, and a button pair either side of the middle
  // (a little off, as halves are truncated).
  windows.push_back(Window("sound controls"));
  Combo(windows.back().get(), "Windows Bitmap( *.bmp)", 224);
  auto* folder = new QLineEdit(QStringLiteral("/tmp/out"), windows.back().get());
  folder->setObjectName("Folder");
  folder->setGeometry(8, 8, 224, 22);
  ButtonPair(windows.back().get(), 1);
  // Ok centred in a row of three is no pair.
  windows.push_back(Window("row of three"));
  QWidget* row = windows.back().get();
  for (auto [caption, left] : {std::pair{"Create", 12}, std::pair{"Ok", 82}, std::pair{"Cancel", 152}}) {
    auto* b = new QPushButton(QString::fromLatin1(caption), row);
    b->setObjectName(QString::fromLatin1(caption));
    b->setGeometry(left, 80, 70 - 8, 25);
  }

  // A list too narrow for the text it shows.
  windows.push_back(Window("narrow combo"));
  Combo(windows.back().get(), "Windows Bitmap( *.bmp)", 90);
  // A field that shows only the end of the path it holds.
  windows.push_back(Window("narrow field"));
  auto* path = new QLineEdit(QStringLiteral("/home/someone/projects/terrain/export/meshes"), windows.back().get());
  path->setObjectName("Folder");
  path->setGeometry(8, 8, 120, 22);
  // Ok and Cancel 20 pixels left of the panel's middle.
  windows.push_back(Window("pair off centre"));
  ButtonPair(windows.back().get(), -20);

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

  // A button shown off and turned on once the program has settled, beside one left off: the window
  // is described again with the change, and with nothing else to bring that description.
  windows.push_back(Window("turned on"));
  auto* later = new QPushButton(QStringLiteral("Later"), windows.back().get());
  later->setObjectName("Later");
  later->setGeometry(8, 8, 100, 25);
  later->setEnabled(false);
  auto* off = new QPushButton(QStringLiteral("Off"), windows.back().get());
  off->setObjectName("Off");
  off->setGeometry(8, 48, 100, 25);
  off->setEnabled(false);

  int x = 0;
  int y = 0;
  for (auto& w : windows) {
    w->move(x, y);
    x += 260;
    if (x > 1000) x = 0, y += 160;
    w->show();
  }
  // The first window made the active one, the keys in its field in the group box: once that is
  // so, the description it brings is written a moment later, before the end.
  windows.front()->activateWindow();
  field->setFocus();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &app, [&] {
    if (!windows.front()->isActiveWindow() || !field->hasFocus()) return;
    poll.stop();
    QTimer::singleShot(200, later, [later] { later->setEnabled(true); });
    QTimer::singleShot(500, &app, &QApplication::quit);
  });
  poll.start(50);
  return app.exec();
}
