#pragma once
// Text in and out of the main window tests: a file read whole as text, and typing that replaces
// what a field holds.
#include <QString>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace editor_text {

// The file's bytes as text; empty when it cannot be read.
inline std::string ReadText(const std::string& path) {
  const std::vector<unsigned char> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Ctrl+A, Delete, then the text typed key by key.
inline void TypeInto(QWidget* edit, const QString& text) {
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

}  // namespace editor_text
