#pragma once
// A blue label that acts as a web link: the window that holds it underlines it while the mouse is
// over it and opens its address when it is clicked.
#include <QLabel>

#include <string>

class TLinkLabel : public QLabel {
  Q_OBJECT
public:
  explicit TLinkLabel(const QString& text, QWidget* parent = nullptr);

  void SetUnderline(bool underline);

signals:
  void MouseEnter();
  void MouseLeave();
  void Click();

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// Opens a web address (or a file) the way the desktop opens it; an address that cannot be opened
// is ignored.
void OpenInShell(const std::string& address);
