#include "shell/base/BasicForm.h"

#include "shell/base/Product.h"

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
