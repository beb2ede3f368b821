#pragma once
// A status bar panel of one line of text that follows the mouse: a new text only repaints the
// panel. A QLabel's new text lays the whole status bar out again (tens of microseconds at every
// mouse move); this panel keeps its size, widening only for a text longer than any before (rare).
#include <QString>
#include <QWidget>

class TStatusTextPanel : public QWidget {
public:
  // `widest` is a sample of the widest text expected; the panel is at least `minimumWidth` wide.
  TStatusTextPanel(QWidget* parent, const QString& widest, int minimumWidth);

  const QString& text() const { return FText; }
  void setText(const QString& text);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int WidthFor(const QString& text) const;

  QString FText;
  // Texts up to this length fit the panel.
  int FFitLength = 0;
};
