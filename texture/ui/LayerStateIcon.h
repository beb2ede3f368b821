#pragma once
// The state pictures of a texture-layer tree node: 1 a disabled layer, 2 an enabled one, 3 and 4
// the same under a disabled ancestor (drawn grey, since the layer has no effect there).
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

// The state of a node from its own switch and whether every ancestor is switched on.
inline int TextureLayerNodeState(bool enabled, bool ancestorsOn) {
  if (ancestorsOn) return enabled ? 2 : 1;
  return enabled ? 4 : 3;
}

// An empty or ticked box, black for states 1 and 2, grey for 3 and 4.
inline const QIcon& TextureLayerStateIcon(int state) {
  static QIcon icons[4];
  QIcon& icon = icons[std::clamp(state, 1, 4) - 1];
  if (icon.isNull()) {
    QPixmap pixmap(13, 13);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    const QColor ink = state >= 3 ? QColor(128, 128, 128) : QColor(0, 0, 0);
    painter.setPen(ink);
    painter.drawRect(0, 0, 12, 12);
    if (state == 2 || state == 4) {
      painter.setPen(QPen(ink, 2));
      painter.drawLine(3, 6, 5, 9);
      painter.drawLine(5, 9, 10, 3);
    }
    painter.end();
    icon = QIcon(pixmap);
  }
  return icon;
}
