#include "components/DragFromShell.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <stdexcept>

namespace {

QWidget* WindowedOwner(QObject* owner) {
  auto* widget = qobject_cast<QWidget*>(owner);
  if (!widget) throw std::runtime_error("The DragFromShell's Owner must be a TWinControl");
  return widget;
}

// Blanks and control characters around a dropped name are not part of it.
QString Trimmed(const QString& name) {
  qsizetype begin = 0, end = name.size();
  while (begin < end && name[begin].unicode() <= 0x20) ++begin;
  while (end > begin && name[end - 1].unicode() <= 0x20) --end;
  return name.mid(begin, end - begin);
}

bool HasLocalFiles(const QMimeData* data) {
  if (!data || !data->hasUrls()) return false;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return true;
  return false;
}

}  // namespace

TDragFromShell::TDragFromShell(QObject* owner)
    : QObject(WindowedOwner(owner)), FOwner(static_cast<QWidget*>(parent())) {
  FOwner->setAcceptDrops(true);
  FOwner->installEventFilter(this);
}

TDragFromShell::~TDragFromShell() {
  // The owner's own handling of drops comes back.
  if (FOwner) FOwner->removeEventFilter(this);
}

void TDragFromShell::DoShellDragDrop(const std::string& fileName) {
  if (OnShellDragDrop) OnShellDragDrop(this, fileName);
}

bool TDragFromShell::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FOwner) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (!HasLocalFiles(drag->mimeData())) return false;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!HasLocalFiles(drop->mimeData())) return false;
      drop->acceptProposedAction();
      // Full paths whatever their length, one event per file in the listed order. The drop is
      // handled here and goes no further.
      const QList<QUrl> urls = drop->mimeData()->urls();
      const QPointer<TDragFromShell> alive(this);  // a handler may close the window
      for (const QUrl& url : urls) {
        if (!alive) break;
        if (!url.isLocalFile()) continue;
        const QString name = Trimmed(url.toLocalFile());
        if (!name.isEmpty()) DoShellDragDrop(name.toStdString());
      }
      return true;
    }
    default:
      return false;
  }
}
