#pragma once
// The main window's commands as data: each action's name, caption, shortcut, hint, check group and
// place in the menus, so that the window builds its actions and menus from one table.
#include <utility>
#include <vector>
struct TActionEntry {
  const char* Name;      // e.g. "SaveAction"
  const char* Caption;   // e.g. "Save"
  const char* Shortcut;  // QKeySequence text, e.g. "Ctrl+S", or ""
  const char* Hint;      // status tip, or ""
  const char* Menu;      // menu path with '/' between levels, e.g. "File" or "File/Export", or "" for none
  int Group;             // 0 none; actions sharing a non-zero group are mutually exclusive (radio)
  bool Checkable;
  bool Separator;        // a separator in the menu before this item; on the first item of a sub-menu
                         // the separator goes before the sub-menu, in its parent menu
  int ToolId;            // the tool identifier it switches to (0..23) or -1
  int Tag;               // e.g. viewport index 0..7 for View1..8 / SetView1..8, else 0
};

// Check groups used: 1 the persistent tools (exactly one is current), 2 the 3D render modes
// (Textured, Shaded, Wireframe, Points), 3 the camera tools (Free Look, Fixed Rotate).

// In menu order (depth first: a sub-menu appears where its first item is listed).
const std::vector<TActionEntry>& MainActionEntries();
// The top-level menus in order, by caption, e.g. {"File","Edit","View",...}
const std::vector<const char*>& MainMenuTitles();
// Places that the window fills with menu items at run time: (slot name, menu path). A slot's items
// follow the table's items of that menu path, except "MRURootItem", whose items stand in "File"
// between two separators, just before ExitAction.
const std::vector<std::pair<const char*, const char*>>& MainMenuSlots();
// Actions shown on the window's tool bars: (tool bar name, action name), in button order.
const std::vector<std::pair<const char*, const char*>>& MainToolBarItems();
// The actions that the window enables at the end of its set-up (EnableCommands).
const std::vector<const char*>& MainActionsEnabledAtSetUp();
