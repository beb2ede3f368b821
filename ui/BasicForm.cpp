#include "ui/BasicForm.h"

#include "ui/Product.h"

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
  std::string key = "Software\\Amberlode Works\\";
  key.append(ProductName).append("\\");
  RegistryFormSaver.SetRegistryKey(key);
  FLayoutRestored = false;
}

void TTextureBasicForm::LoadLayout() {
  FLayoutRestored = true;
  RegistryFormSaver.Load();
}

void TTextureBasicForm::showEvent(QShowEvent* event) {
  // The dialog places itself first (centred on its parent); a stored position then wins.
  TBasicForm::showEvent(event);
  if (!FLayoutRestored) LoadLayout();
}

void CentreButtonPair(const QWidget* panel, QWidget* left, QWidget* right, int gap) {
  const int middle = panel->width() / 2;
  left->move(middle - gap - left->width(), left->y());
  right->move(middle + gap, right->y());
}

void CentreButtonPairAt(const QWidget* panel, QWidget* left, QWidget* right, int top, int gap) {
  const int middle = panel->width() / 2;
  left->move(middle - gap - left->width(), top);
  right->move(middle + gap, top);
}

int CentredTop(const QWidget* panel, const QWidget* button) { return (panel->height() - button->height()) / 2; }
