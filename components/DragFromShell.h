#pragma once
// Lets files be dropped from the desktop onto its owner window and reports each dropped file by
// its full path, one event per file, in the order the desktop lists them.
#include <QObject>

#include <functional>
#include <string>

class QWidget;

using TShellDragEvent = std::function<void(QObject* sender, const std::string& fileName)>;

class TDragFromShell : public QObject {
  Q_OBJECT
public:
  // The owner must be a widget; otherwise std::runtime_error is thrown and nothing is made. The
  // owner's window accepts dropped files from then on.
  explicit TDragFromShell(QObject* owner);
  ~TDragFromShell() override;

  void DoShellDragDrop(const std::string& fileName);
  void SetOnShellDragDrop(TShellDragEvent event) { OnShellDragDrop = std::move(event); }

  TShellDragEvent OnShellDragDrop;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* FOwner;
};
