#pragma once
// Controls that several of the standard tools' dialogs share: captions, the two-unit height
// editor and the read-only display of the map's lowest and highest sample in height units and
// metres.
#include <QString>

#include "plugin-api/PluginInterface.h"

class QLabel;
class QWidget;
class TConvertEdit;

// A label with the text at (x, y).
QLabel* AddCaption(QWidget* parent, const char* text, int x, int y, int width = 110);

// A two-unit editor of heights named name: units "height units" (h) and "metres" (m), whole
// numbers, the range min..max, increment 1, value 0.
TConvertEdit* AddHeightEdit(QWidget* parent, const char* name, double min, double max, int x, int y, int width);

// The four read-only edits Lowest, Highest, LowestMetres and HighestMetres with their captions,
// two rows from top: the lowest and highest sample in decimal and those samples times the height
// scale, each field wide enough for its whole number (the window widens if they need it). Returns
// the height the rows take.
int AddHeightSpan(QWidget* parent, const TPluginHostTable* host, int top);

QString QText(const std::string& text);
std::string StdText(const QString& text);
