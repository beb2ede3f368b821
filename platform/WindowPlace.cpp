#include "platform/WindowPlace.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

QPoint InsidePlaceOnScreen(const QWidget* form) { return InsideOnScreen(form).topLeft(); }

QRect InsideOnScreen(const QWidget* form) {
  const QRect recorded = form->geometry();
  if (!form->isWindow() || !form->isVisible() || !form->internalWinId()) return recorded;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 && QGuiApplication::platformName() == "xcb" ? x11->connection() : nullptr;
  if (!connection) return recorded;
  const auto window = xcb_window_t(form->internalWinId());
  const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
  if (!geometry) return recorded;
  const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
      xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0),
                                      nullptr),
      &std::free);
  if (!place) return recorded;
  const qreal ratio = form->devicePixelRatioF();
  return QRect(qRound(place->dst_x / ratio), qRound(place->dst_y / ratio), qRound(geometry->width / ratio),
               qRound(geometry->height / ratio));
}
