#include "plugins/corekit/TesterProcess.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/Paths.h"

#if LW_COREKIT_HAVE_XCB
#include <xcb/xcb.h>
#endif

#if LW_COREKIT_HAVE_XCB
namespace {

struct TFreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using TReply = std::unique_ptr<T, TFreeReply>;

struct TConnection {
  xcb_connection_t* C = xcb_connect(nullptr, nullptr);
  ~TConnection() { xcb_disconnect(C); }
  bool Ok() const { return C && !xcb_connection_has_error(C); }
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  TReply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string PropertyText(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
  if (!reply || reply->format != 8) return {};
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  return std::string(data, static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

xcb_get_property_cookie_t AskProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  return xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
}

std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t w) {
  TReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
  if (!tree) return {};
  const xcb_window_t* first = xcb_query_tree_children(tree.get());
  return std::vector<xcb_window_t>(first, first + xcb_query_tree_children_length(tree.get()));
}

// WM_CLASS holds the instance and the class name, each ending in a zero byte.
bool ClassMatches(const std::string& wmClass) {
  const size_t split = wmClass.find('\0');
  const std::string instance = wmClass.substr(0, split);
  std::string cls = split == std::string::npos ? std::string() : wmClass.substr(split + 1);
  if (const size_t end = cls.find('\0'); end != std::string::npos) cls.resize(end);
  return instance == kTesterWindowClass || cls == kTesterWindowClass;
}

// Asks every window's class and titles at once, then reads the answers.
bool AnyMatches(xcb_connection_t* c, const std::vector<xcb_window_t>& windows, xcb_atom_t netName) {
  struct TAsked {
    xcb_get_property_cookie_t Class, Name, NetName;
  };
  std::vector<TAsked> asked;
  asked.reserve(windows.size());
  for (xcb_window_t w : windows)
    asked.push_back({AskProperty(c, w, XCB_ATOM_WM_CLASS), AskProperty(c, w, XCB_ATOM_WM_NAME),
                     netName != XCB_ATOM_NONE ? AskProperty(c, w, netName) : AskProperty(c, w, XCB_ATOM_WM_NAME)});
  bool found = false;
  for (const TAsked& a : asked) {
    const bool cls = ClassMatches(PropertyText(c, a.Class));
    const std::string name = PropertyText(c, a.Name);
    const std::string netTitle = PropertyText(c, a.NetName);
    if (cls && (name == kTesterWindowTitle || netTitle == kTesterWindowTitle)) found = true;
  }
  return found;
}

}  // namespace
#endif

bool TesterWindowExists() {
#if LW_COREKIT_HAVE_XCB
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  TConnection connection;
  if (!connection.Ok()) return false;
  xcb_connection_t* c = connection.C;
  const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
  for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
    const std::vector<xcb_window_t> top = Children(c, it.data->root);
    if (AnyMatches(c, top, netName)) return true;
    // A reparenting window manager puts each program's window inside a frame of its own.
    for (xcb_window_t frame : top)
      if (AnyMatches(c, Children(c, frame), netName)) return true;
  }
#endif
  return false;
}

void StartTester(const std::string& path, const std::string& folder) {
  QProcess::startDetached(QString::fromStdString(NativePath(path)), QStringList(),
                          QString::fromStdString(NativePath(folder)));
}
