#include "components/FormSaver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVariant>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Settings.h"
#include "platform/WindowPlace.h"

namespace {

// A window that cannot be resized has the dialog border: its size is its own, never the store's.
bool HasDialogBorder(const QWidget* form) { return form->minimumSize() == form->maximumSize(); }

bool IsMaximizedOrMinimized(const QWidget* form) {
  return form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
}

int StateCode(const QWidget* form) {
  const Qt::WindowStates state = form->windowState();
  if (state & Qt::WindowMinimized) return 1;
  if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) return 2;
  return 0;
}

std::string NameOf(const QObject* object) { return object->objectName().toStdString(); }

}  // namespace

QHeaderView* ListViewHeader(QAbstractItemView* list) {
  if (auto* tree = qobject_cast<QTreeView*>(list)) return tree->header();
  if (auto* table = qobject_cast<QTableView*>(list)) return table->horizontalHeader();
  return nullptr;
}

QPoint FrameOffset(const QWidget* form) {
  const auto framed = [](const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return !(w->windowFlags() & Qt::FramelessWindowHint) && type != Qt::Popup && type != Qt::ToolTip &&
           type != Qt::SplashScreen;
  };
  const auto offsetOf = [](const QWidget* w) { return w->geometry().topLeft() - w->frameGeometry().topLeft(); };
  const QPoint offset = offsetOf(form);
  if (!offset.isNull() || !form->isWindow() || !framed(form)) return offset;
  // The window it was opened over (its parent, or the active one for a window without a parent),
  // then any other framed window on the screen: the window manager frames them all alike.
  std::vector<const QWidget*> others;
  if (form->parentWidget()) others.push_back(form->parentWidget()->window());
  others.push_back(QApplication::activeWindow());
  for (const QWidget* w : QApplication::topLevelWidgets()) others.push_back(w);
  for (const QWidget* w : others)
    if (w && w != form && w->isVisible() && framed(w) && !offsetOf(w).isNull()) return offsetOf(w);
  return offset;
}

// ---------------------------------------------------------------------------------------------

TFormSaver::TFormSaver(QObject* owner) : QObject(owner) {}

TFormSaver::~TFormSaver() = default;

QWidget* TFormSaver::OwnerForm() const { return qobject_cast<QWidget*>(parent()); }

void TFormSaver::Loaded() {
  if (OwnerForm()) Load();
}

// ---------------------------------------------------------------------------------------------

TRegistryFormSaver::TRegistryFormSaver(QObject* owner) : TFormSaver(owner) {
  if (owner) owner->installEventFilter(this);
}

namespace {

// The stored state of a window loaded before it was made, kept on the window until it shows.
constexpr char kPendingState[] = "lwPendingFormState";

void ApplyState(QWidget* form, int state) {
  switch (state) {
    case 0: form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); break;
    case 1: form->setWindowState((form->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized); break;
    case 2: form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
    default: break;  // not a state: keep the window's own
  }
}

}  // namespace

bool TRegistryFormSaver::eventFilter(QObject* watched, QEvent* event) {
  // The show event comes before the window is mapped: the state still reaches the window manager
  // with the window.
  if (watched == parent() && event->type() == QEvent::Show) {
    QWidget* form = OwnerForm();
    if (const QVariant pending = form ? form->property(kPendingState) : QVariant(); pending.isValid()) {
      form->setProperty(kPendingState, QVariant());
      ApplyState(form, pending.toInt());
    }
  }
  // Any event will do: the window manager tells the frame's size some time after the window shows,
  // and nothing is sent to the window then.
  if (watched == parent() && event->type() != QEvent::WindowStateChange) {
    const QWidget* form = OwnerForm();
    if (form && form->isWindow() && form->isVisible() && !IsMaximizedOrMinimized(form)) {
      const QPoint offset = FrameOffset(form);
      if (!offset.isNull()) {
        FNormalFrameOffset = offset;
        FNormalFrameSeen = true;
      }
    }
  }
  return TFormSaver::eventFilter(watched, event);
}

QRect TRegistryFormSaver::NormalRect(const QWidget* form) const {
  QRect normal = form->normalGeometry();
  if (!normal.isValid()) normal = form->geometry();
  if (!IsMaximizedOrMinimized(form)) return QRect(InsidePlaceOnScreen(form) - FrameOffset(form), normal.size());
  // The normal rectangle of a maximized window is its inside's as it last stood in its normal frame;
  // a window that has not stood normal since it was given its stored place still holds that place,
  // which is the frame's already.
  return QRect(normal.topLeft() - (FNormalFrameSeen ? FNormalFrameOffset : QPoint()), normal.size());
}

TRegistryFormSaver::~TRegistryFormSaver() { CloseRegistry(); }

void TRegistryFormSaver::SetRegistryKey(const std::string& key) {
  FRegistryKey = key;
  if (!FRegistryKey.empty() && FRegistryKey.back() == '\\') FRegistryKey.pop_back();
}

std::string TRegistryFormSaver::GetFormRegistryKey() const {
  const QWidget* form = OwnerForm();
  return FRegistryKey + "\\Forms\\" + (form ? NameOf(form) : std::string());
}

bool TRegistryFormSaver::OpenRegistry() {
  if (!OwnerForm() || FRegistryKey.empty()) return false;
  CloseRegistry();
  FRegistry = std::make_unique<TRegistry>();
  if (!FRegistry->OpenKey(GetFormRegistryKey(), true)) CloseRegistry();
  return FRegistry != nullptr;
}

void TRegistryFormSaver::CloseRegistry() {
  if (!FRegistry) return;
  FRegistry->CloseKey();
  FRegistry.reset();
}

void TRegistryFormSaver::Save() {
  QWidget* form = OwnerForm();
  if (!form || FRegistryKey.empty()) return;
  struct TCloser {
    TRegistryFormSaver* Saver;
    ~TCloser() { Saver->CloseRegistry(); }
  } closer{this};
  if (!OpenRegistry()) return;
  // Only windows have a geometry of their own; a form docked into another window keeps its
  // settings and child layouts but is placed by its dock.
  if (form->isWindow()) {
    const QRect r = NormalRect(form);
    if (SaveSize && !HasDialogBorder(form)) {
      SaveInteger("Width", r.width());
      SaveInteger("Height", r.height());
    }
    if (SavePosition) {
      SaveInteger("FormState", StateCode(form));
      SaveInteger("Top", r.top());
      SaveInteger("Left", r.left());
    }
  }
  if (SaveListViews || SavePageControls) SaveChildLayouts(form);
}

void TRegistryFormSaver::Load() {
  QWidget* form = OwnerForm();
  if (!form || FRegistryKey.empty()) return;
  if (OpenRegistry()) {
    struct TCloser {
      TRegistryFormSaver* Saver;
      ~TCloser() { Saver->CloseRegistry(); }
    } closer{this};
    if (form->isWindow()) {
      int v = 0;
      // Size first, then position, then state: a maximized window keeps the stored rectangle as
      // the one it returns to.
      if (SaveSize && !HasDialogBorder(form)) {
        if (ReadInteger("Width", v)) form->resize(std::max(v, 0), form->height());
        if (ReadInteger("Height", v)) form->resize(form->width(), std::max(v, 0));
      }
      if (SavePosition) {
        if (ReadInteger("Top", v)) form->move(form->x(), v);
        if (ReadInteger("Left", v)) form->move(v, form->y());
        if (ReadInteger("FormState", v) && v >= 0 && v <= 2) {
          // Setting a state makes the window system's window; one made before the window is
          // complete is made again (a 3D view added to it changes its kind), and forgets the
          // state. A window not made yet takes its state as it shows.
          if (form->testAttribute(Qt::WA_WState_Created))
            ApplyState(form, v);
          else
            form->setProperty(kPendingState, v);
        }
      }
    }
    if (SaveListViews || SavePageControls) LoadChildLayouts(form);
  }
  if (form->isWindow()) PullFormOnScreen();
}

void TRegistryFormSaver::PullFormOnScreen() {
  QWidget* form = OwnerForm();
  if (!form) return;
  QPoint pos = form->pos();
  const QSize size = form->frameGeometry().size();
  QScreen* screen = QGuiApplication::screenAt(pos);
  if (!screen) screen = QGuiApplication::screenAt(QRect(pos, size).center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // A window standing over the edge by no more than a frame's border (where the window manager put
  // it, and where the stored frame position says it was) stays where it was, so that it comes back
  // to the same place run after run.
  constexpr int border = 4;
  // Right and bottom first, then left and top, so that a window larger than the screen keeps its
  // title bar and its left edge on the screen.
  if (pos.x() + size.width() > area.x() + area.width() + border) pos.setX(area.x() + area.width() - size.width());
  if (pos.y() + size.height() > area.y() + area.height() + border) pos.setY(area.y() + area.height() - size.height());
  if (pos.x() < area.x() - border) pos.setX(area.x());
  if (pos.y() < area.y() - border) pos.setY(area.y());
  if (pos != form->pos()) form->move(pos);
}

void TRegistryFormSaver::SaveChildLayouts(QObject* component) {
  for (QObject* child : component->children()) {
    if (auto* list = qobject_cast<QAbstractItemView*>(child); list && SaveListViews && ListViewHeader(list))
      SaveListViewColumns(list);
    if (auto* pages = qobject_cast<QTabWidget*>(child); pages && SavePageControls) SavePageControl(pages);
    // Separate windows that this one happens to own keep their own layouts.
    if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isWindow()) continue;
    SaveChildLayouts(child);
  }
}

void TRegistryFormSaver::LoadChildLayouts(QObject* component) {
  for (QObject* child : component->children()) {
    if (auto* list = qobject_cast<QAbstractItemView*>(child); list && SaveListViews && ListViewHeader(list))
      LoadListViewColumns(list);
    if (auto* pages = qobject_cast<QTabWidget*>(child); pages && SavePageControls) LoadPageControl(pages);
    if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isWindow()) continue;
    LoadChildLayouts(child);
  }
}

template <class F>
bool TRegistryFormSaver::WithSubKey(const std::string& sub, bool create, F&& work) {
  bool opened = false;
  if (!FRegistry) {
    if (!OpenRegistry()) return false;
    opened = true;
  }
  bool ok = false;
  try {
    const std::string key = GetFormRegistryKey() + "\\" + sub;
    if ((create || FRegistry->KeyExists(key)) && FRegistry->OpenKey(key, create)) ok = work();
  } catch (...) {
    ok = false;
  }
  // The form key is the open key again, whatever happened above.
  if (FRegistry && !FRegistry->OpenKey(GetFormRegistryKey(), true)) CloseRegistry();
  if (opened) CloseRegistry();
  return ok;
}

bool TRegistryFormSaver::SaveListViewColumns(QAbstractItemView* list) {
  QHeaderView* header = list ? ListViewHeader(list) : nullptr;
  if (!header) return false;
  return WithSubKey("Lists\\" + NameOf(list), true, [&] {
    const int count = header->count();
    FRegistry->WriteInteger("ColumnCount", count);
    for (int i = 0; i < count; ++i) FRegistry->WriteInteger("Column" + std::to_string(i), header->sectionSize(i));
    return true;
  });
}

bool TRegistryFormSaver::LoadListViewColumns(QAbstractItemView* list) {
  QHeaderView* header = list ? ListViewHeader(list) : nullptr;
  if (!header) return false;
  return WithSubKey("Lists\\" + NameOf(list), false, [&] {
    int32_t stored = 0;
    if (!FRegistry->ReadInteger("ColumnCount", stored)) return false;
    for (int i = 0; i < stored && i < header->count(); ++i) {
      // The stored width replaces automatic sizing of the column.
      header->setSectionResizeMode(i, QHeaderView::Interactive);
      if (i == header->count() - 1) header->setStretchLastSection(false);
      int32_t width = 0;
      if (!FRegistry->ReadInteger("Column" + std::to_string(i), width)) return false;
      header->resizeSection(i, std::max(width, 0));
    }
    return true;
  });
}

bool TRegistryFormSaver::SavePageControl(QTabWidget* pages) {
  if (!pages) return false;
  return WithSubKey("PageControls\\" + NameOf(pages), true, [&] {
    FRegistry->WriteInteger("PageIndex", pages->currentIndex());
    return true;
  });
}

bool TRegistryFormSaver::LoadPageControl(QTabWidget* pages) {
  if (!pages) return false;
  return WithSubKey("PageControls\\" + NameOf(pages), false, [&] {
    int32_t index = 0;
    if (!FRegistry->ReadInteger("PageIndex", index)) return false;
    if (index < pages->count()) pages->setCurrentIndex(index);
    return true;
  });
}

// --- typed values ----------------------------------------------------------------------------

void TRegistryFormSaver::SaveInteger(const std::string& name, int value) {
  if (FRegistry) FRegistry->WriteInteger(name, value);
}

void TRegistryFormSaver::SaveFloat(const std::string& name, float value) {
  if (FRegistry) FRegistry->WriteFloat(name, static_cast<double>(value));
}

void TRegistryFormSaver::SaveBool(const std::string& name, bool value) {
  if (FRegistry) FRegistry->WriteBool(name, value);
}

void TRegistryFormSaver::SaveString(const std::string& name, const std::string& value) {
  if (FRegistry) FRegistry->WriteString(name, value);
}

void TRegistryFormSaver::SaveBinary(const std::string& name, const void* buffer, int size) {
  if (FRegistry) FRegistry->WriteBinary(name, buffer, size);
}

bool TRegistryFormSaver::ReadInteger(const std::string& name, int& value) {
  if (!FRegistry) return false;
  try {
    int32_t v = 0;
    if (!FRegistry->ReadInteger(name, v)) return false;
    value = v;
    return true;
  } catch (...) {
    return false;
  }
}

bool TRegistryFormSaver::ReadFloat(const std::string& name, float& value) {
  if (!FRegistry) return false;
  try {
    double v = 0;
    if (!FRegistry->ReadFloat(name, v)) return false;
    value = static_cast<float>(v);
    return true;
  } catch (...) {
    return false;
  }
}

bool TRegistryFormSaver::ReadBool(const std::string& name, bool& value) {
  if (!FRegistry) return false;
  try {
    return FRegistry->ReadBool(name, value);
  } catch (...) {
    return false;
  }
}

bool TRegistryFormSaver::ReadString(const std::string& name, std::string& value) {
  if (!FRegistry) return false;
  try {
    return FRegistry->ReadString(name, value);
  } catch (...) {
    return false;
  }
}

bool TRegistryFormSaver::ReadBinary(const std::string& name, void* buffer, int& size) {
  if (!FRegistry || size < 0) return false;
  try {
    int32_t n = size;
    if (!FRegistry->ReadBinary(name, buffer, n)) return false;
    size = n;
    return true;
  } catch (...) {
    return false;
  }
}
