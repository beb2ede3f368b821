#pragma once
// A status bar panel of one line of text that follows the mouse: a new text only repaints the
// panel. A QLabel's new text lays the whole status bar out again (tens of microseconds at every
// mouse move); this panel keeps its size, widening only for a text longer than any before (rare).
#include <QString>
#include <QWidget>

#include <functional>

class TStatusTextPanel : public QWidget {
public:
  // `widest` is a sample of the widest text expected; the panel is at least `minimumWidth` wide.
  TStatusTextPanel(QWidget* parent, const QString& widest, int minimumWidth);

  // The text shown (a due one is made first).
  const QString& text() const;
  void setText(const QString& text);
  // A text that changes at every mouse move, of which a person sees what each paint shows: the
  // panel asks its source for it when it paints (or when asked for its text), once for all the
  // moves made in between, instead of being handed a new text at every move.
  void SetTextSource(std::function<QString()> source) { FSource = std::move(source); }
  // The source has a new text: the panel paints again.
  void MarkDue();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int WidthFor(const QString& text) const;
  // Widens the panel for a text longer than any before.
  void FitText();

  mutable QString FText;
  std::function<QString()> FSource;
  mutable bool FDue = false;
  // Texts up to this length fit the panel.
  int FFitLength = 0;
};
