#include "components/Themes.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <memory>

namespace {
// Constant-initialised, so it exists before any control paints; its destruction when the library
// leaves the process frees the helper.
std::unique_ptr<TThemeHelper> gHelper;
std::unique_ptr<TThemeHelper>& Holder() { return gHelper; }
}  // namespace

// The classic "windows" style stands for the desktop without visual styles: controls then paint
// in their plain look.
TThemeHelper::TThemeHelper() {
  const QStyle* style = QApplication::style();
  FThemed = style && style->name().compare(QStringLiteral("windows"), Qt::CaseInsensitive) != 0;
}

TThemeHelper& TThemeHelper::Instance() {
  auto& holder = Holder();
  if (!holder) holder.reset(new TThemeHelper());
  return *holder;
}

void TThemeHelper::Release() { Holder().reset(); }

bool TThemeHelper::Exists() { return Holder() != nullptr; }

QStyle* TThemeHelper::Style() const { return QApplication::style(); }

void DrawDropArrowButton(QPainter& painter, const QWidget* widget, const QRect& rect, bool pressed, bool enabled) {
  QStyle* style = widget ? widget->style() : QApplication::style();
  QStyleOption option;
  if (widget) option.initFrom(widget);
  option.rect = rect;
  option.state = QStyle::State_Raised;
  if (enabled) option.state |= QStyle::State_Enabled;
  if (pressed) option.state = (option.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
  if (!enabled) option.palette.setCurrentColorGroup(QPalette::Disabled);
  QStyleOptionButton button;
  static_cast<QStyleOption&>(button) = option;
  style->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, widget);
  QStyleOption arrow = option;
  arrow.rect = rect.adjusted(4, 4, -4, -4).translated(pressed ? 1 : 0, pressed ? 1 : 0);
  style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, widget);
}
