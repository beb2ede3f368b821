#pragma once
// For the program's own window tests: when the environment variable LANDWEAVER_WIDGET_GEOMETRY
// names a file, every window that shows (and again after a resize, when a control of it shows,
// each time it becomes the active window or the keyboard focus moves to a control of it, when a tree
// of it changes its rows (items added, removed or renamed, branches opened, the list scrolled) or
// its place (it, or a panel holding it, moved, resized or hidden), when a control of it in sight is
// turned on or off, and when a control with a native window of its own moves or changes size; a
// menu as it shows) appends one line to it describing the window and
// each of its visible controls, so that a test driving the program from outside can tell a control
// cut off by its window, or a caption its control has no room for, and read what a tree lists.
// A test's ping (a client message of the atom _LANDWEAVER_GEOMETRY_PING to a window of the program,
// its first number the ping's) is answered with a line {"ping": number} once the program has
// handled what came before it and written the descriptions due (tests/journeys: wait_steady).
// Without the variable nothing is watched.
//
// One line a window, JSON: {"window": X id, "title", "name", "class", "frame": [x, y, w, h],
// "client": [x, y, w, h], "default": caption of the default button or null, "defaultEnabled",
// "active": whether it is the active window, "focus": the object names of the control that holds the
// keyboard focus and of the controls holding it, innermost first (empty when none has it),
// "controls": [...]},
// each control {"class", "name", "text", "enabled": whether it takes input, "rect": [x, y, w, h] in the window's inside, "shown":
// the part of rect inside every parent (null where a scrolling parent may hide it), "need": [w, h]
// the room its caption needs in the font it is drawn in, or null; "parent": the index in controls of
// its parent, -1 for the window itself (-2 for a parent not listed); "font": [family, point size,
// bold] of the control's font; "native": the X id of the control's own native window, when it has
// one; a menu bar adds "actions": [[caption, x, y, w, h, enabled, separator], ...] its titles in the
// window (a menu's own line has "actions" too, its entries in the menu); a tab bar adds "tabs":
// [[caption, x, y, w, h], ...]; a tree adds
// "items": [[caption, depth, x, y, w, h], ...], every item in order (the first 2,000, then the rows in
// sight past them), the part of its row in sight in the window or an empty place when out of sight}. A line edit's text and a combo box's current text are its "text",
// and the room that text needs with the frame (and arrow) around it is its "need".
// A ping's answer {"ping": n, "modal": the title of the window that holds the program's input now
// (QApplication's active modal window) or null, "progress": [the titles of the progress windows the
// program shows]} names them as the program has them, before the window system has mapped them: a
// test waits out the work a progress window stands for from the answer, never from the screen.
// A progress window says it is one by this property, set true.
inline constexpr char kProgressWindowProperty[] = "lwProgressWindow";

class QApplication;

void InstallWidgetGeometryLog(QApplication& app);
