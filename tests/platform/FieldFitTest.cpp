// A field that widens with its text in a window of fixed places: the line at the field's end moves
// right, what stands right of it with it and what spans it widening, up to the screen's width.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <string>

#include <xcb/xcb.h>

#include "platform/FieldFit.h"

namespace {

struct TFixedWindow {
  QDialog Window;
  QLabel* Caption = new QLabel("Directory", &Window);
  QLineEdit* Field = new QLineEdit(&Window);
  QPushButton* Browse = new QPushButton("...", &Window);
  QLineEdit* Below = new QLineEdit(&Window);  // a field of the column, ending right of the path
  QGroupBox* Box = new QGroupBox("Options", &Window);
  QLineEdit* InBox = new QLineEdit(Box);
  QPushButton* Ok = new QPushButton("Ok", &Window);

  TFixedWindow() {
    Window.setFixedSize(300, 140);
    Caption->setGeometry(8, 12, 70, 16);
    Field->setGeometry(84, 8, 169, 21);
    Browse->setGeometry(259, 8, 26, 21);
    Below->setGeometry(84, 38, 201, 21);
    Box->setGeometry(8, 64, 284, 40);
    InBox->setGeometry(100, 14, 176, 21);
    Ok->setGeometry(69, 110, 75, 25);
  }
};

// The same row in a window laid out by a layout, with a row below it that the field's row outgrows.
struct TLaidOutWindow {
  QDialog Window;
  QLineEdit* Field = new QLineEdit(&Window);
  QPushButton* Browse = new QPushButton("...", &Window);
  QPushButton* Ok = new QPushButton("Ok", &Window);

  TLaidOutWindow() {
    auto* grid = new QGridLayout(&Window);
    grid->addWidget(new QLabel("Directory", &Window), 0, 0);
    grid->addWidget(Field, 0, 1);
    grid->addWidget(Browse, 0, 2);
    grid->addWidget(Ok, 1, 1);
    Window.resize(300, 80);
  }
};

int TextWidth(const QLineEdit* field) { return field->fontMetrics().horizontalAdvance(field->text()); }

TEST(FieldFit, AFixedWindowGrowsAtTheFieldsEndUpToTheScreen) {
  TFixedWindow w;
  w.Field->setText(QString(200, QLatin1Char('f')));
  FitFieldToScreen(w.Field);
  const int delta = w.Field->width() - 169;
  ASSERT_GT(delta, 0);
  EXPECT_GT(w.Field->width(), TextWidth(w.Field));
  EXPECT_EQ(w.Window.width(), 300 + delta);
  EXPECT_EQ(w.Window.maximumWidth(), w.Window.width());  // still of fixed size
  EXPECT_EQ(w.Field->geometry(), QRect(84, 8, 169 + delta, 21));
  EXPECT_EQ(w.Browse->geometry(), QRect(259 + delta, 8, 26, 21));  // beside the field's end, not over it
  EXPECT_EQ(w.Below->geometry(), QRect(84, 38, 201 + delta, 21));
  EXPECT_EQ(w.Box->geometry(), QRect(8, 64, 284 + delta, 40));
  EXPECT_EQ(w.InBox->geometry(), QRect(100, 14, 176 + delta, 21));
  EXPECT_EQ(w.Caption->geometry(), QRect(8, 12, 70, 16));
  EXPECT_EQ(w.Ok->geometry(), QRect(69, 110, 75, 25));
  EXPECT_EQ(w.Field->cursorPosition(), 0);  // the start of the path in sight

  // A shorter text leaves the window as it has become.
  const QRect wide = w.Field->geometry();
  w.Field->setText("short");
  FitFieldToScreen(w.Field);
  EXPECT_EQ(w.Field->geometry(), wide);
  EXPECT_EQ(w.Window.width(), 300 + delta);

  // A text wider than the screen widens the window to the screen, frame included, and no further.
  w.Field->setText(QString(2000, QLatin1Char('f')));
  FitFieldToScreen(w.Field);
  const int screen = w.Window.screen()->availableGeometry().width();
  EXPECT_EQ(w.Window.width(), screen - kWindowFrameRoom);
  EXPECT_EQ(w.Browse->geometry().right(), w.Window.width() - 16);
}

// Events handled until the condition holds, for at most a minute (a loaded machine answers slowly).
template <class F>
bool ProcessUntil(F holds) {
  QElapsedTimer waited;
  waited.start();
  while (!holds() && waited.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return holds();
}

// Keys typed into a shown window faster than the window manager answers: a window manager of the
// test's own confirms each width after the next keys have refitted the field, so the width the
// window reports while a key is handled is often an earlier one. Every control still ends inside
// the window, and the field stays capped to the screen.
// Types a long folder, and then more than the screen holds, faster than the window manager answers.
void TypeFast(QLineEdit* field) {
  for (int typed = 1; typed <= 300; ++typed) {
    field->setText(field->text() + QLatin1Char(typed <= 200 ? 'f' : 'W'));
    FitFieldToScreen(field);
    if (typed % 3 == 0) QCoreApplication::processEvents();
  }
}

// The X server's own view of the test's windows, on a connection of the test's own.
class TXView {
public:
  TXView() : FDisplay(xcb_connect(nullptr, nullptr)) {}
  ~TXView() { xcb_disconnect(FDisplay); }
  TXView(const TXView&) = delete;
  TXView& operator=(const TXView&) = delete;
  bool Ok() const { return !xcb_connection_has_error(FDisplay); }
  xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(FDisplay)).data->root; }

  // Whether the root window holds the property.
  bool HasRootProperty(const std::string& name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(FDisplay, xcb_intern_atom(FDisplay, 0, name.size(), name.c_str()), nullptr), &std::free);
    if (!atom) return false;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(FDisplay, xcb_get_property(FDisplay, 0, Root(), atom->atom, XCB_ATOM_ANY, 0, 1),
                               nullptr),
        &std::free);
    return reply && reply->type != XCB_ATOM_NONE;
  }
  // What the test's windows asked for reaches the X server before it is asked about them: Qt sends
  // its requests only as it waits for events, which a test looping on processEvents may never do.
  static void FlushQt() {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) xcb_flush(x11->connection());
  }
  // The window holding `window` right under the root: the window manager's frame once it has framed it.
  xcb_window_t Top(xcb_window_t window) {
    FlushQt();
    for (;;) {
      const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
          xcb_query_tree_reply(FDisplay, xcb_query_tree(FDisplay, window), nullptr), &std::free);
      if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return window;
      window = tree->parent;
    }
  }
  // Whether a window is mapped and all its ancestors are.
  bool Viewable(xcb_window_t window) {
    FlushQt();
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> a(
        xcb_get_window_attributes_reply(FDisplay, xcb_get_window_attributes(FDisplay, window), nullptr), &std::free);
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  }
  // A window's rectangle in its parent.
  QRect Rect(xcb_window_t window) {
    FlushQt();
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
        xcb_get_geometry_reply(FDisplay, xcb_get_geometry(FDisplay, window), nullptr), &std::free);
    return g ? QRect(g->x, g->y, g->width, g->height) : QRect();
  }

private:
  xcb_connection_t* FDisplay;
};

// Starts a window manager of the test's own (openbox) and waits until it has started up: it
// announces itself before it is done, and a window mapped meanwhile can stay unframed and unmapped.
// What it runs once it is done marks the root window.
bool StartWindowManager(QProcess& manager) {
  TXView x;
  if (!x.Ok()) return false;
  manager.start("openbox", {"--sm-disable", "--startup", "xprop -root -f LW_WM_READY 8s -set LW_WM_READY 1"});
  return manager.waitForStarted(60000) && ProcessUntil([&] { return x.HasRootProperty("LW_WM_READY"); });
}

// Keys typed into a shown window faster than the window manager answers: a window manager of the
// test's own confirms each width after the next keys have refitted the field, so the width the
// window reports while a key is handled is often an earlier one. Every control still ends inside
// the window, the field stays capped to the screen, and the window stands wholly on it, whether its
// controls stand at fixed places or are laid out.
TEST(FieldFit, AShownWindowWhoseWidthLagsKeepsEveryControlInsideIt) {
  QProcess manager;
  ASSERT_TRUE(StartWindowManager(manager));
  const auto onScreen = [](const QWidget& window) {
    const QRect area = window.screen()->availableGeometry();
    return area.contains(window.frameGeometry());
  };
  {
    TFixedWindow w;
    w.Window.show();
    TypeFast(w.Field);
    // Waits for the last width asked for, not for an earlier one the window manager confirmed.
    const int screen = w.Window.screen()->availableGeometry().width();
    EXPECT_TRUE(ProcessUntil([&] {
      return w.Window.maximumWidth() == screen - kWindowFrameRoom && w.Window.width() == w.Window.maximumWidth() &&
             onScreen(w.Window);
    })) << "the window stands at " << w.Window.frameGeometry().x() << " and is " << w.Window.width() << " wide";
    EXPECT_EQ(w.Window.maximumWidth(), screen - kWindowFrameRoom);
    EXPECT_EQ(w.Browse->geometry().right(), w.Window.width() - 16);
    EXPECT_EQ(w.Below->geometry().right(), w.Window.width() - 16);
    EXPECT_EQ(w.Box->geometry().right(), w.Window.width() - 9);
  }
  {
    TLaidOutWindow w;
    w.Window.move(400, 100);
    w.Window.show();
    TypeFast(w.Field);
    const int screen = w.Window.screen()->availableGeometry().width();
    EXPECT_TRUE(ProcessUntil([&] {
      return w.Window.minimumWidth() >= screen - kWindowFrameRoom - 8 && w.Window.width() == w.Window.minimumWidth() &&
             onScreen(w.Window);
    }))
        << "the window stands at " << w.Window.frameGeometry().x() << " and is " << w.Window.width() << " wide";
    EXPECT_LE(w.Window.minimumWidth(), screen - kWindowFrameRoom);
    EXPECT_GE(w.Window.minimumWidth(), screen - kWindowFrameRoom - 8);  // and it did grow to the screen
    EXPECT_LE(w.Browse->geometry().right(), w.Window.width());
  }
  manager.terminate();
  manager.waitForFinished(60000);
}


// A window whose field widens it stays where it was placed, whether the field widens before the
// window shows, as it shows (the window manager has not framed it yet) or once it stands framed,
// and when a second widening follows the first before the window manager has answered it.
TEST(FieldFit, AWidenedWindowStaysWhereItWasPlaced) {
  QProcess manager;
  ASSERT_TRUE(StartWindowManager(manager));
  TXView x;
  enum TWhen { BeforeShowing, AsItShows, OnceFramed };
  for (const TWhen when : {BeforeShowing, AsItShows, OnceFramed}) {
    SCOPED_TRACE(when);
    TFixedWindow w;
    w.Window.move(100, 200);
    const auto widen = [&](int length) {
      w.Field->setText(QString(length, QLatin1Char('f')));
      FitFieldToScreen(w.Field);
    };
    if (when == BeforeShowing) widen(80);
    w.Window.show();
    const auto id = xcb_window_t(w.Window.winId());
    if (when == OnceFramed) {
      ASSERT_TRUE(ProcessUntil([&] { return x.Top(id) != id; }));
    }
    if (when != BeforeShowing) {
      widen(80);
      QCoreApplication::processEvents();
      widen(120);
    }
    // The window manager has answered the last request (the window is framed, mapped and as wide as
    // the field made it) and the frame stands where it was placed, Qt's record of the inside's place
    // the X server's. A window moved by its frame on the way stays moved: this holds at once or never.
    QRect frame;
    const bool placed = ProcessUntil([&] {
      frame = x.Rect(x.Top(id));
      const QRect inside = x.Rect(id);
      return w.Window.maximumWidth() > 300 && x.Top(id) != id && x.Viewable(id) &&
             inside.width() == w.Window.maximumWidth() && frame.topLeft() == QPoint(100, 200) &&
             w.Window.windowHandle()->position() == frame.topLeft() + inside.topLeft();
    });
    EXPECT_TRUE(placed) << "the frame stands at " << frame.x() << "," << frame.y() << ", the window is "
                        << x.Rect(id).width() << " wide of " << w.Window.maximumWidth();
  }
  manager.terminate();
  manager.waitForFinished(60000);
}

// A window with a widening field is maximized and restored as any other: the window manager's
// maximized frame may reach past the screen's edge, and keeping the window on the screen then would
// take it out of the maximized state and lose the place and size a restore brings back.
TEST(FieldFit, AWindowWithAWideningFieldIsMaximizedAndRestored) {
  QProcess manager;
  ASSERT_TRUE(StartWindowManager(manager));
  TLaidOutWindow w;
  w.Window.move(400, 100);
  w.Field->setText(QString(60, QLatin1Char('f')));
  FitFieldToScreen(w.Field);
  w.Window.show();
  TXView x;
  const auto id = xcb_window_t(w.Window.winId());
  // Framed, mapped and as Qt has it: the place and size a restore brings back.
  ASSERT_TRUE(ProcessUntil([&] {
    return x.Top(id) != id && x.Viewable(id) && w.Window.windowHandle()->isExposed() &&
           w.Window.windowHandle()->position() == x.Rect(x.Top(id)).topLeft() + x.Rect(id).topLeft();
  }));
  const QRect normal = w.Window.geometry();
  const QRect screen = w.Window.screen()->availableGeometry();
  w.Window.showMaximized();
  EXPECT_TRUE(ProcessUntil([&] { return w.Window.width() > normal.width() + 100 && w.Window.isMaximized(); }));
  w.Window.showNormal();
  EXPECT_TRUE(ProcessUntil([&] { return w.Window.geometry() == normal && !w.Window.isMaximized(); }))
      << "restored to " << w.Window.x() << "," << w.Window.y() << " " << w.Window.width() << "x" << w.Window.height()
      << " on a screen " << screen.width() << " wide";
  manager.terminate();
  manager.waitForFinished(60000);
}

}  // namespace
