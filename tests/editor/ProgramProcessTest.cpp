// The built program started as a user starts it: its main window appears under its title and a
// close from the window system ends it cleanly.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/TestSupport.h"

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

std::string TextProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr);
  std::string text;
  if (reply) text.assign(static_cast<const char*>(xcb_get_property_value(reply)), size_t(xcb_get_property_value_length(reply)));
  std::free(reply);
  return text;
}

// A window that is not shown yet would not act on a close.
bool Viewable(xcb_connection_t* c, xcb_window_t w) {
  xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
  const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(a);
  return viewable;
}

// The shown top-level window with that title, searched below the root (with or without a window manager
// frame around it).
uint32_t WindowPid(xcb_connection_t* c, xcb_window_t w) {
  static const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
  xcb_get_property_reply_t* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  uint32_t pid = 0;
  if (reply && xcb_get_property_value_length(reply) == 4) std::memcpy(&pid, xcb_get_property_value(reply), 4);
  std::free(reply);
  return pid;
}

// Other test programs on the same display show windows of that title too: only the one of the
// started process counts.
std::optional<xcb_window_t> FindWindow(xcb_connection_t* c, xcb_window_t parent, const std::string& title, uint32_t pid,
                                       int depth = 0) {
  static const xcb_atom_t netName = Atom(c, "_NET_WM_NAME"), utf8 = Atom(c, "UTF8_STRING");
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
  if (!tree) return std::nullopt;
  std::optional<xcb_window_t> found;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    if ((TextProperty(c, children[i], netName, utf8) == title ||
         TextProperty(c, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == title) &&
        WindowPid(c, children[i]) == pid && Viewable(c, children[i]))
      found = children[i];
    else if (depth < 2)
      found = FindWindow(c, children[i], title, pid, depth + 1);
  }
  std::free(tree);
  return found;
}

TEST(Program, StartsOnItsMainWindowAndClosesFromTheWindowSystem) {
  const char* runtime = std::getenv("LW_RUNTIME_DIR");
  ASSERT_NE(runtime, nullptr);
  TTempDir dir;
  // The program runs from a folder of its own: whatever it keeps beside itself stays out of the build.
  const std::filesystem::path folder = dir.Path() / "program";
  CopyProgramFolder(runtime, folder);
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LANDWEAVER_SETTINGS", QString::fromStdString(dir.File("settings.ini")));
  program.setProcessEnvironment(env);
  program.setWorkingDirectory(QString::fromStdString(dir.Path().string()));
  program.start(QString::fromStdString((folder / "landweaver").string()), {});
  ASSERT_TRUE(program.waitForStarted(10000));

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(c));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  std::optional<xcb_window_t> window;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!window && std::chrono::steady_clock::now() < deadline && program.state() == QProcess::Running) {
    window = FindWindow(c, root, "Untitled - Korvalen3d", uint32_t(program.processId()));
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(window.has_value()) << program.readAllStandardError().toStdString();

  // What a window manager sends when the user closes the window. A close that reaches the
  // program in the first moments after its window appears can pass unseen, so like a user it is
  // given again when the program is still there.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = *window;
  message.type = Atom(c, "WM_PROTOCOLS");
  message.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (int attempt = 0; attempt < 4 && program.state() == QProcess::Running; ++attempt) {
    xcb_send_event(c, 0, *window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    program.waitForFinished(5000);
  }
  xcb_disconnect(c);

  if (program.state() != QProcess::NotRunning) program.waitForFinished(10000);
  ASSERT_EQ(program.state(), QProcess::NotRunning);
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

}  // namespace
