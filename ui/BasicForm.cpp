#include "ui/BasicForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "ui/SettingsKey.h"

TBasicForm::TBasicForm(const QString& name, QWidget* parent) : QDialog(parent) {
  setObjectName(name);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  setFont(f);
  RegistryFormSaver.setObjectName("RegistryFormSaver");
  RegistryFormSaver.SaveSize = true;
  RegistryFormSaver.SetRegistryKey("Software\\Amberlode Works\\Plotwright");
}

TBasicForm::~TBasicForm() { BeforeDestruction(); }

void TBasicForm::showEvent(QShowEvent* event) {
  const QList<QPushButton*> buttons = findChildren<QPushButton*>();
  const bool hasDefault = std::any_of(buttons.begin(), buttons.end(), [this](const QPushButton* b) {
    return b->isDefault() && b->window() == this;
  });
  if (!hasDefault)
    for (QPushButton* b : buttons)
      if (b->window() == this && b->text().remove('&').compare(QStringLiteral("ok"), Qt::CaseInsensitive) == 0) {
        b->setDefault(true);
        break;
      }
  QDialog::showEvent(event);
  if (FNameEdit) {
    // The window is not active yet: the field becomes the one that takes the focus as it activates,
    // and activation keeps the selection.
    FNameEdit->setFocus(Qt::OtherFocusReason);
    FNameEdit->selectAll();
  }
}

void TBasicForm::OpenWithNameSelected(QLineEdit* edit) { FNameEdit = edit; }

void TBasicForm::BeforeDestruction() {
  if (!FLayoutRestored) return;
  try {
    RegistryFormSaver.Save();
  } catch (...) {
    // A window that cannot store its layout still closes.
  }
}

TTextureBasicForm::TTextureBasicForm(const QString& name, QWidget* parent) : TBasicForm(name, parent) {
  RegistryFormSaver.SaveListViews = true;
  RegistryFormSaver.SavePageControls = true;
  RegistryFormSaver.SetRegistryKey(WindowsSettingsKey());
  FLayoutRestored = false;
}

void TTextureBasicForm::LoadLayout() {
  FLayoutRestored = true;
  RegistryFormSaver.Load();
}

void TTextureBasicForm::setVisible(bool visible) {
  // Before the window exists: a place given then is the frame's place, whereas one given once the
  // window exists but before the window manager has framed it would be the inside's, and the window
  // would come back a title bar higher each time. A window with no stored place is centred on its
  // parent as it shows.
  if (visible && !FLayoutRestored) LoadLayout();
  constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;
  if (!visible && isVisible()) {
    // The place and size it has in its normal state, and whether it stood maximized: a maximized
    // window comes back maximized and is restored to where the person had it.
    FHiddenNormal = RegistryFormSaver.NormalRect(this);
    FHiddenState = windowState() & kLarge;
    FHiddenWithPlace = true;
  } else if (visible && !isVisible() && FHiddenWithPlace) {
    // A window kept while hidden is made anew as it shows again, its place given before it exists:
    // given to the window that exists, the frame's place would be taken for the inside's.
    destroy();
    setWindowState(windowState() & ~kLarge);
    resize(FHiddenNormal.size());
    move(FHiddenNormal.topLeft());
    if (FHiddenState) setWindowState(windowState() | FHiddenState);
  }
  TBasicForm::setVisible(visible);
}

namespace {

// A widget not yet shown has a default size of its own (100 x 30) until its first showing: the
// size it will show with is the one to place it by.
void TakeOwnSize(QWidget* w) {
  if (!w->testAttribute(Qt::WA_Resized)) w->resize(w->sizeHint());
}

}  // namespace

void CentreButtonPair(const QWidget* panel, QWidget* left, QWidget* right, int gap) {
  TakeOwnSize(left);
  TakeOwnSize(right);
  const int middle = panel->width() / 2;
  left->move(middle - gap - left->width(), left->y());
  right->move(middle + gap, right->y());
}

void CentreButtonPairAt(const QWidget* panel, QWidget* left, QWidget* right, int top, int gap) {
  TakeOwnSize(left);
  TakeOwnSize(right);
  const int middle = panel->width() / 2;
  left->move(middle - gap - left->width(), top);
  right->move(middle + gap, top);
}

int CentredTop(const QWidget* panel, const QWidget* button) { return (panel->height() - button->height()) / 2; }

QLayout* CentredButtonRow(QWidget* left, QWidget* right, std::initializer_list<QWidget*> leading, int gap) {
  // Two columns of equal stretch meet at the row's middle: the left button at the right end of the
  // first, the right button at the left end of the second, the spacing between them.
  auto* row = new QGridLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setHorizontalSpacing(gap);
  auto* first = new QHBoxLayout;
  for (QWidget* w : leading) first->addWidget(w);
  first->addStretch(1);
  first->addWidget(left);
  auto* second = new QHBoxLayout;
  second->addWidget(right);
  second->addStretch(1);
  row->addLayout(first, 0, 0);
  row->addLayout(second, 0, 1);
  row->setColumnStretch(0, 1);
  row->setColumnStretch(1, 1);
  return row;
}
