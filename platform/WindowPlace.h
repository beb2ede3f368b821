#pragma once
#include <QPoint>
#include <QRect>

class QWidget;

// Where the window system has a shown window's inside on the screen. Qt's own record of it may still
// hold the place asked for before the window manager framed the window (on a loaded machine the news
// of the framing can come late or not at all), and a place stored from that record brings the window
// back a title bar higher. While the window manager has not yet placed a window just shown, the X
// server has it where it stood unplaced: read it for a window that has stood shown. Qt's record for
// a window not shown or not on an X server.
QPoint InsidePlaceOnScreen(const QWidget* form);
// The same with the inside's size as the X server has it: the window manager's answer to the last
// resize it has handled.
QRect InsideOnScreen(const QWidget* form);
