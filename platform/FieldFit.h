#pragma once
// Fields that widen with the text they hold (a long folder), for the program's windows and the
// plug-ins' alike: a window laid out by a layout grows through the field's least width; a window of
// fixed places grows at the field's right end, what stands right of that line moving right and what
// spans it widening with the field.
class QLineEdit;

// The room a window that widens to the screen leaves for the window manager's frame.
constexpr int kWindowFrameRoom = 32;
// A field at least as wide as the text it holds now (up to `most` pixels), so that a folder or a
// description shows whole; its start stays in sight when it is longer still.
void FitFieldToText(QLineEdit* field, int most = 600);
// The same for a field whose window widens with it: up to what the screen leaves beside the rest of
// the window (the rest of the field's row, the window's margins) and its frame; a text longer than
// that scrolls in the field, its start in sight. Never narrower than `least`. A window of fixed
// places only grows: a shorter text leaves it as wide as it has become.
void FitFieldToScreen(QLineEdit* field, int least = 0);
