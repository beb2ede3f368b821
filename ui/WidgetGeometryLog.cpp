#include "ui/WidgetGeometryLog.h"

#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/BasicForm.h"

namespace {

QJsonArray RectArray(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

QString Caption(const QString& text) {
  QString plain = text;
  plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  plain.remove(QLatin1Char('&'));
  plain.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return plain;
}

// The room a control's caption needs, or an invalid size for a control without one.
QSize CaptionNeed(const QWidget* w) {
  const QFontMetrics fm = w->fontMetrics();
  if (auto* label = qobject_cast<const QLabel*>(w)) {
    if (label->text().isEmpty() || label->wordWrap()) return {};
    return {label->sizeHint().width(), fm.height()};
  }
  if (auto* tabs = qobject_cast<const QTabBar*>(w)) {
    int width = 0;
    for (int i = 0; i < tabs->count(); ++i) width += tabs->tabRect(i).width();
    return {width, 0};
  }
  if (auto* box = qobject_cast<const QGroupBox*>(w)) {
    if (box->title().isEmpty()) return {};
    // The style may draw the title in a font of its own (bold, in the Fusion style): the room is the
    // one the style lays the title out in, measured as it measures it.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.textAlignment = box->alignment();
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    return {label.right() + 1, label.height()};
  }
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
    if (static_cast<const QAbstractButton*>(w)->text().isEmpty()) return {};
    return {w->sizeHint().width(), fm.height()};
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
    if (button->text().isEmpty()) return {};
    if (auto* tool = qobject_cast<const QToolButton*>(w); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
      return {};
    return {fm.horizontalAdvance(Caption(button->text())) + 2, fm.height()};
  }
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
    // The whole text, with the frame and margins the field draws around it: a field narrower than
    // this shows only a part of what it holds (a path cut at its start).
    // A combo box's own field is measured as the box (its arrow beside it).
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal ||
        qobject_cast<const QComboBox*>(edit->parentWidget()))
      return {0, fm.height()};
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    constexpr int kLineEditMargin = 2;  // the field's own margin either side of its text
    const int around = edit->width() - contents.width() + margins.left() + margins.right() + 2 * kLineEditMargin;
    int width = fm.horizontalAdvance(edit->text()) + around;
    // A text wider than its window could show on this screen (a long folder) scrolls in its field:
    // such a field needs what is left of the screen's width beside the rest of its window and a frame.
    if (const QScreen* screen = edit->screen())
      width = std::min(width, screen->availableGeometry().width() - kWindowFrameRoom - (edit->window()->width() - edit->width()));
    return {width, fm.height()};
  }
  if (auto* combo = qobject_cast<const QComboBox*>(w)) {
    // The current text with the frame and the arrow the style draws beside it, measured as the
    // box measures its own hint, but for the text it shows now.
    if (combo->currentText().isEmpty()) return {};
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    int width = fm.horizontalAdvance(combo->currentText());
    if (!combo->itemIcon(combo->currentIndex()).isNull()) width += combo->iconSize().width() + 4;
    const QSize need =
        combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(width, fm.height()), combo);
    return {need.width(), fm.height()};
  }
  return {};
}

// A tree's items in order (each item before its children, collapsed ones too): [caption, depth,
// x, y, w, h] with the part of the row in sight in the window (a row cut at the tree's edge counts
// only its part a click can reach), or an empty place for a row out of sight. A long tree lists its
// first items, then every row in sight past them, so a row scrolled to is always there.
QJsonArray TreeItems(const QTreeWidget* tree, QPoint at) {
  constexpr int kMostItems = 2000;
  QJsonArray list;
  const QPoint viewport = tree->viewport()->mapTo(tree, QPoint(0, 0)) + at;
  const QRect inView = tree->viewport()->rect();
  const auto append = [&](const QTreeWidgetItem* item, int depth) {
    const QRect r = tree->visualItemRect(item).intersected(inView);
    const QRect place = r.isEmpty() ? QRect() : r.translated(viewport);
    list.append(QJsonArray{item->text(0), depth, place.x(), place.y(), place.width(), place.height()});
  };
  std::unordered_set<const QTreeWidgetItem*> listed;
  std::vector<std::pair<const QTreeWidgetItem*, int>> pending;
  for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) pending.emplace_back(tree->topLevelItem(i), 0);
  while (!pending.empty() && list.size() < kMostItems) {
    const auto [item, depth] = pending.back();
    pending.pop_back();
    append(item, depth);
    listed.insert(item);
    for (int i = item->childCount() - 1; i >= 0; --i) pending.emplace_back(item->child(i), depth + 1);
  }
  if (pending.empty()) return list;
  for (const QTreeWidgetItem* item = tree->itemAt(inView.topLeft()); item && tree->visualItemRect(item).intersects(inView);
       item = tree->itemBelow(item)) {
    if (listed.contains(item)) continue;
    int depth = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
    append(item, depth);
  }
  return list;
}

// A menu's or a menu bar's entries in order: [caption, x, y, w, h, enabled, separator] with the
// entry's place in the window; hidden entries are left out.
template <class Menu>
QJsonArray MenuActions(const Menu* menu, QPoint at) {
  QJsonArray list;
  for (QAction* action : menu->actions()) {
    if (!action->isVisible()) continue;
    const QRect r = menu->actionGeometry(action).translated(at);
    // The shortcut a menu shows right of the caption is not part of it.
    list.append(QJsonArray{Caption(action->text().section(QLatin1Char('\t'), 0, 0)), r.x(), r.y(), r.width(),
                           r.height(), action->isEnabled(), action->isSeparator()});
  }
  return list;
}

class TWidgetGeometryLog : public QObject, public QAbstractNativeEventFilter {
public:
  explicit TWidgetGeometryLog(QString path, QObject* parent) : QObject(parent), FPath(std::move(path)) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(20);
    connect(&FTimer, &QTimer::timeout, this, [this] { Flush(); });
    // Only on an X display (the offscreen platform may name an X interface without a connection).
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 && QGuiApplication::platformName() == "xcb" ? x11->connection() : nullptr) {
      static constexpr char kPing[] = "_LANDWEAVER_GEOMETRY_PING";
      const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, sizeof kPing - 1, kPing);
      if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
        FPingAtom = reply->atom;
        std::free(reply);
      }
    }
  }

  // A test's ping: a client message of the ping atom sent to one of the program's windows, its
  // first number the ping's. It reaches the event loop after the input sent before it, and is
  // answered with a line {"ping": number} once the descriptions due by then are written, at the
  // next turn of the loop at the soonest: a test that sees the answer knows the program has
  // handled that input and described what it changed.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (FPingAtom == XCB_ATOM_NONE || type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* ping = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (ping->type != FPingAtom || ping->format != 32) return false;
    FPings.push_back(ping->data.data32[0]);
    if (!FTimer.isActive()) FTimer.start();
    return true;
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A window as it shows or changes size, and again when a control of it shows (a tool bar that
    // docks, a page that turns).
    // A window is described again each time it becomes the active one, so a test can read what
    // its controls hold after a dialog over it has closed.
    // A control with a native window of its own (a 3D view) is described again each time it moves
    // or changes size, so a test can compare the window system's place of it with the layout's.
    // A menu is described as it shows, with its entries' places.
    // A window is described again when the keyboard focus moves to a control of it, so a test can
    // wait until keys it sends will reach that control; and when it stops being the active window
    // (another took the keys, the window manager gave them back late), so that its latest
    // description never calls it active while keys go elsewhere.
    // A window is described again when a control of it in sight is turned on or off: work the
    // program runs in its own loop without a progress window (a texture build, a preview) shows
    // its start and end there, in its Stop and Generate buttons.
    const QEvent::Type type = event->type();
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return QObject::eventFilter(watched, event);
    const bool native = !w->isWindow() && w->internalWinId() && (type == QEvent::Move || type == QEvent::Resize);
    const bool focus = type == QEvent::FocusIn;
    const bool enabling = type == QEvent::EnabledChange && w->isVisible();
    const bool activation = type == QEvent::WindowActivate || type == QEvent::WindowDeactivate;
    // A tree, or a panel holding it, that moves, changes size, shows or hides (a splitter dragged,
    // a panel beside it hidden): its rows stand elsewhere in the window.
    const bool treeMoves = (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Hide) &&
                           w->property(kHoldsTree).toBool();
    if (treeMoves && !IsPopup(w->window())) Schedule(w->window());
    if (type == QEvent::Show || type == QEvent::Resize || activation || native || focus || enabling)
      if (w->isWindow() || type == QEvent::Show || native || focus || enabling)
        if (QWidget* window = w->window(); !IsPopup(window) || (type == QEvent::Show && qobject_cast<QMenu*>(window)))
          Schedule(window);
    return QObject::eventFilter(watched, event);
  }

private:
  static bool IsPopup(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen;
  }

  // Written once the window's own show and layout work (posted events) is done.
  void Schedule(QWidget* window) {
    for (const QPointer<QWidget>& p : FPending)
      if (p == window) return;
    FPending.emplace_back(window);
    if (!FTimer.isActive()) FTimer.start();
  }

  void Flush() {
    std::vector<QPointer<QWidget>> windows;
    windows.swap(FPending);
    std::vector<quint32> pings;
    pings.swap(FPings);
    QFile file(FPath);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    for (const QPointer<QWidget>& w : windows)
      if (w && w->isVisible()) file.write(QJsonDocument(Describe(w)).toJson(QJsonDocument::Compact) + '\n');
    if (pings.empty()) return;
    // The windows that hold the program's input as it answers: shown by the program, mapped or not.
    const QWidget* modal = QApplication::activeModalWidget();
    QJsonArray progress;
    for (const QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->property(kProgressWindowProperty).toBool()) progress.append(w->windowTitle());
    for (const quint32 ping : pings)
      file.write(QJsonDocument(QJsonObject{{"ping", qint64(ping)},
                                           {"modal", modal ? QJsonValue(modal->windowTitle()) : QJsonValue()},
                                           {"progress", progress}})
                     .toJson(QJsonDocument::Compact) +
                 '\n');
  }

  // A tree's rows move without any window event: items added, taken away or renamed, a branch
  // opened or closed, the list scrolled. Its window is described again each time, so that a test
  // finding a row by its caption reads where the row is now, never where it was.
  void WatchTree(QTreeWidget* tree) {
    if (tree->property(kWatched).toBool()) return;
    tree->setProperty(kWatched, true);
    for (QWidget* w = tree; w && !w->isWindow(); w = w->parentWidget()) w->setProperty(kHoldsTree, true);
    // The window is held, not the tree: a model may signal while the tree is being taken down.
    const auto again = [this, window = QPointer<QWidget>(tree->window())] {
      if (window) Schedule(window);
    };
    QAbstractItemModel* model = tree->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, again);
    connect(model, &QAbstractItemModel::rowsRemoved, this, again);
    connect(model, &QAbstractItemModel::rowsMoved, this, again);
    connect(model, &QAbstractItemModel::dataChanged, this, again);
    connect(model, &QAbstractItemModel::layoutChanged, this, again);
    connect(model, &QAbstractItemModel::modelReset, this, again);
    connect(tree, &QTreeView::expanded, this, again);
    connect(tree, &QTreeView::collapsed, this, again);
    connect(tree->verticalScrollBar(), &QScrollBar::valueChanged, this, again);
    connect(tree->horizontalScrollBar(), &QScrollBar::valueChanged, this, again);
  }

  QJsonObject Describe(QWidget* window) {
    QJsonObject o;
    o["window"] = QString::number(window->winId());
    o["title"] = window->windowTitle();
    o["name"] = window->objectName();
    o["class"] = QString::fromLatin1(window->metaObject()->className());
    o["frame"] = RectArray(window->frameGeometry());
    o["client"] = RectArray(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    QJsonValue defaultButton = QJsonValue::Null;
    bool defaultEnabled = false;
    QJsonArray controls;
    // Each control's place in the list, so that a control names its parent: controls of one parent
    // are siblings, which must not overlap.
    std::unordered_map<const QWidget*, int> index;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (!w->isVisible() || w->window() != window) continue;
      if (auto* push = qobject_cast<QPushButton*>(w); push && push->isDefault()) {
        defaultButton = Caption(push->text());
        defaultEnabled = push->isEnabled();
      }
      QRect rect(w->mapTo(window, QPoint(0, 0)), w->size());
      QJsonValue shown = RectArray(rect);
      QRect visible = rect & window->rect();
      bool scrolled = false;
      for (QWidget* a = w->parentWidget(); a && a != window; a = a->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(a->parentWidget()); area && area->viewport() == a) {
          scrolled = true;
          break;
        }
        visible &= QRect(a->mapTo(window, QPoint(0, 0)), a->size());
      }
      if (scrolled) continue;  // inside a scrolling list or area: out of sight by design
      shown = RectArray(visible.isValid() ? visible : QRect(rect.topLeft(), QSize(0, 0)));
      QJsonObject c;
      c["class"] = QString::fromLatin1(w->metaObject()->className());
      c["name"] = w->objectName();
      QString text;
      if (auto* b = qobject_cast<QAbstractButton*>(w)) text = Caption(b->text());
      else if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
      else if (auto* g = qobject_cast<QGroupBox*>(w)) text = Caption(g->title());
      else if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
      else if (auto* box = qobject_cast<QComboBox*>(w)) text = box->currentText();
      // A read-only memo shows the person a result (New File's details): its lines as shown.
      else if (auto* m = qobject_cast<QPlainTextEdit*>(w); m && m->isReadOnly()) text = m->toPlainText();
      // So does a read-only text field (a message box's details).
      else if (auto* t = qobject_cast<QTextEdit*>(w); t && t->isReadOnly()) text = t->toPlainText();
      c["text"] = text;
      c["enabled"] = w->isEnabled();
      if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        c["items"] = TreeItems(tree, rect.topLeft());
        WatchTree(tree);
      }
      if (auto* bar = qobject_cast<QMenuBar*>(w)) c["actions"] = MenuActions(bar, rect.topLeft());
      // The X window a control has of its own, as the window system names it.
      if (w->internalWinId()) c["native"] = QString::number(w->internalWinId());
      if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        QJsonArray list;
        for (int i = 0; i < tabs->count(); ++i) {
          const QRect r = tabs->tabRect(i).translated(rect.topLeft());
          list.append(QJsonArray{Caption(tabs->tabText(i)), r.x(), r.y(), r.width(), r.height()});
        }
        c["tabs"] = list;
      }
      const QWidget* parent = w->parentWidget();
      const auto p = index.find(parent);
      c["parent"] = parent == window ? -1 : p != index.end() ? p->second : -2;
      const QFont font = w->font();
      c["font"] = QJsonArray{font.family(), font.pointSizeF(), font.bold()};
      c["rect"] = RectArray(rect);
      c["shown"] = shown;
      const QSize need = CaptionNeed(w);
      c["need"] = need.isValid() ? QJsonValue(QJsonArray{need.width(), need.height()}) : QJsonValue(QJsonValue::Null);
      index[w] = static_cast<int>(controls.size());
      controls.append(c);
    }
    if (auto* menu = qobject_cast<QMenu*>(window)) o["actions"] = MenuActions(menu, QPoint(0, 0));
    o["default"] = defaultButton;
    o["defaultEnabled"] = defaultEnabled;
    // Whether keys go to this window now, and to which of its controls.
    o["active"] = window->isActiveWindow();
    // A control's keys go to a part of it (a number field's editor): the focused control named with
    // the controls holding it.
    QJsonArray focus;
    if (const QWidget* focused = window->focusWidget(); focused && focused->hasFocus())
      for (const QWidget* w = focused; w && w != window; w = w->parentWidget()) focus.append(w->objectName());
    o["focus"] = focus;
    o["controls"] = controls;
    return o;
  }

  static constexpr char kWatched[] = "_landweaverGeometryWatched";
  static constexpr char kHoldsTree[] = "_landweaverGeometryHoldsTree";
  QString FPath;
  QTimer FTimer;
  std::vector<QPointer<QWidget>> FPending;
  xcb_atom_t FPingAtom = XCB_ATOM_NONE;
  std::vector<quint32> FPings;
};

}  // namespace

void InstallWidgetGeometryLog(QApplication& app) {
  const QString path = qEnvironmentVariable("LANDWEAVER_WIDGET_GEOMETRY");
  if (path.isEmpty()) return;
  auto* log = new TWidgetGeometryLog(path, &app);  // owned by the application
  app.installEventFilter(log);
  app.installNativeEventFilter(log);
}
