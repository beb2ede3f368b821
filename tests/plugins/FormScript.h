#pragma once
// Answers a module's dialog from a test: the scripted dialog service hands over the window, and
// these helpers fill its controls by name and press its buttons as a user would.
#include <gtest/gtest.h>

#include <QDialog>
#include <QObject>
#include <QPushButton>
#include <QString>

#include <string>

#include "platform/Dialogs.h"
#include "platform/Settings.h"

template <class W>
W* Child(QObject& window, const char* name) {
  W* child = window.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << "no control " << name;
  return child;
}

// Presses the button and answers with the result the dialog closed with (Cancel when still open).
inline TModalResult Press(QObject& window, const char* button) {
  if (QPushButton* b = Child<QPushButton>(window, button)) b->click();
  auto* dialog = qobject_cast<QDialog*>(&window);
  if (!dialog || dialog->isVisible() || dialog->result() == 0) return TModalResult::Cancel;
  return static_cast<TModalResult>(dialog->result());
}

// A settings key of its own for each test, so no test sees another's stored values.
inline std::string TestSettingsKey() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string("Software\\LandweaverTests\\") + info->test_suite_name() + "_" + info->name() + "\\";
}

// A value stored under key; nothing when missing.
inline std::string StoredString(const std::string& key, const std::string& name) {
  TRegistry r;
  std::string v = "<missing>";
  if (r.OpenKey(key, false)) r.ReadString(name, v);
  return v;
}
inline int StoredInteger(const std::string& key, const std::string& name, int missing = -12345) {
  TRegistry r;
  int32_t v = missing;
  if (r.OpenKey(key, false)) r.ReadInteger(name, v);
  return v;
}
