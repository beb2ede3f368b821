#include "shell/editor/MainActions.h"

namespace {

constexpr int kNone = 0;
constexpr int kTools = 1;       // persistent tools: exactly one is current
constexpr int kRenderMode = 2;  // 3D drawing mode
constexpr int kCameraTool = 3;  // 3D camera tool
constexpr int kNoTool = -1;

// Field order: Name, Caption, Shortcut, Hint, Menu, Group, Checkable, Separator, ToolId, Tag.
const std::vector<TActionEntry> kActions = {
    // ---- File
    {"NewAction", "New", "Ctrl+N", "Create a new file", "File", kNone, false, false, kNoTool, 0},
    {"OpenAction", "Open...", "Ctrl+O", "", "File", kNone, false, false, kNoTool, 0},
    {"SaveAction", "Save", "Ctrl+S", "", "File", kNone, false, false, kNoTool, 0},
    {"SaveAsAction", "Save As...", "", "", "File", kNone, false, false, kNoTool, 0},
    // The menu item shows "Import RAW..."; the action's own caption is "Import Heightmap...".
    {"ImportAction", "Import RAW...", "", "Import the heightmap from disk", "File/Import", kNone, false, true,
     kNoTool, 0},
    {"SaveTextureAction", "Export Texture...", "", "", "File/Export", kNone, false, false, kNoTool, 0},
    {"ExportMeshAction", "Export Mesh...", "", "Export the heightmap as a mesh", "File/Export", kNone, false,
     false, kNoTool, 0},
    // Export Objects and Clear Objects are enabled only while the world holds a mesh object.
    {"LoadObjectsAction", "Import Objects...", "", "", "File/Objects", kNone, false, false, kNoTool, 0},
    {"SaveObjectsAction", "Export Objects...", "", "", "File/Objects", kNone, false, false, kNoTool, 0},
    {"ClearObjectsAction", "Clear Objects", "", "", "File/Objects", kNone, false, false, kNoTool, 0},
    // (recent projects, slot "MRURootItem", between two separators here)
    {"ExitAction", "Exit", "", "", "File", kNone, false, true, kNoTool, 0},

    // ---- Edit (Undo and Redo are enabled as the undo and redo stacks hold an operation when the menu opens)
    {"UndoAction", "Undo", "Ctrl+Z", "", "Edit", kNone, false, false, kNoTool, 0},
    {"RedoAction", "Redo", "Ctrl+R", "", "Edit", kNone, false, false, kNoTool, 0},
    {"SelectAllAction", "Select All", "Ctrl+A", "", "Edit", kNone, false, true, 13, 0},
    {"SelectClearAction", "Select None", "Ctrl+Shift+A", "", "Edit", kNone, false, false, 14, 0},
    {"SelectToggleAction", "Select Invert", "", "", "Edit", kNone, false, false, 15, 0},

    // ---- View 2d
    {"ExtentsAction", "Zoom Reset", "Home", "", "View 2d", kNone, false, false, kNoTool, 0},
    {"ZoomInAction", "Zoom In", "PgUp", "", "View 2d", kNone, false, false, kNoTool, 0},
    {"ZoomOutAction", "Zoom Out", "PgDown", "", "View 2d", kNone, false, false, kNoTool, 0},
    {"LightAction", "Light", "Ctrl+L", "", "View 2d", kNone, true, true, kNoTool, 0},

    // ---- View 3d
    {"TexturedAction", "Textured", "Ctrl+T", "", "View 3d", kRenderMode, true, false, kNoTool, 0},
    {"ShadedAction", "Shaded", "Ctrl+H", "", "View 3d", kRenderMode, true, false, kNoTool, 0},
    {"WireframeAction", "Wireframe", "Ctrl+W", "", "View 3d", kRenderMode, true, false, kNoTool, 0},
    {"PointsAction", "Points", "Ctrl+I", "", "View 3d", kRenderMode, true, false, kNoTool, 0},
    {"WaterAction", "Water", "Ctrl+Shift+W", "", "View 3d", kNone, true, true, kNoTool, 0},
    {"FilterAction", "Filter", "", "", "View 3d", kNone, true, false, kNoTool, 0},
    // Offered only when the renderer has multitexturing.
    {"DetailAction", "Detail", "", "", "View 3d", kNone, true, false, kNoTool, 0},
    {"CameraFreeLookAction", "Free Look", "", "", "View 3d", kCameraTool, true, true, kNoTool, 0},
    {"CameraRotateAction", "Fixed Rotate", "", "", "View 3d", kCameraTool, true, false, kNoTool, 0},
    {"ResetViewAction", "Reset View", "", "", "View 3d", kNone, false, true, kNoTool, 0},
    {"NorthAction", "North", "F3", "", "View 3d", kNone, false, false, kNoTool, 0},
    {"EastAction", "East", "F4", "", "View 3d", kNone, false, false, kNoTool, 0},
    {"SouthAction", "South", "F5", "", "View 3d", kNone, false, false, kNoTool, 0},
    {"WestAction", "West", "F6", "", "View 3d", kNone, false, false, kNoTool, 0},
    {"AboveAction", "Above", "F2", "", "View 3d", kNone, false, false, kNoTool, 0},
    {"CompassAction", "Compass", "", "", "View 3d", kNone, true, false, kNoTool, 0},
    {"ShowObjectTextAction", "Show Object Text", "", "", "View 3d", kNone, true, true, kNoTool, 0},
    // The menu items show "View1" ... "View8"; the actions' own captions are "1" ... "8". Each is
    // enabled exactly when its stored viewport is set.
    {"View1Action", "View1", "Ctrl+1", "", "View 3d/Go to Viewpoint", kNone, false, true, kNoTool, 0},
    {"View2Action", "View2", "Ctrl+2", "", "View 3d/Go to Viewpoint", kNone, false, false, kNoTool, 1},
    {"View3Action", "View3", "Ctrl+3", "", "View 3d/Go to Viewpoint", kNone, false, false, kNoTool, 2},
    {"View4Action", "View4", "Ctrl+4", "", "View 3d/Go to Viewpoint", kNone, false, false, kNoTool, 3},
    {"View5Action", "View5", "Ctrl+5", "", "View 3d/Go to Viewpoint", kNone, false, false, kNoTool, 4},
    {"View6Action", "View6", "Ctrl+6", "", "View 3d/Go to Viewpoint", kNone, false, false, kNoTool, 5},
    {"View7Action", "View7", "Ctrl+7", "", "View 3d/Go to Viewpoint", kNone, false, false, kNoTool, 6},
    {"View8Action", "View8", "Ctrl+8", "", "View 3d/Go to Viewpoint", kNone, false, false, kNoTool, 7},
    {"SetView1Action", "Set View1", "Ctrl+Shift+1", "", "View 3d/Set Viewpoint", kNone, false, false, kNoTool, 0},
    {"SetView2Action", "Set View2", "Ctrl+Shift+2", "", "View 3d/Set Viewpoint", kNone, false, false, kNoTool, 1},
    {"SetView3Action", "Set View3", "Ctrl+Shift+3", "", "View 3d/Set Viewpoint", kNone, false, false, kNoTool, 2},
    {"SetView4Action", "Set View4", "Ctrl+Shift+4", "", "View 3d/Set Viewpoint", kNone, false, false, kNoTool, 3},
    {"SetView5Action", "Set View5", "Ctrl+Shift+5", "", "View 3d/Set Viewpoint", kNone, false, false, kNoTool, 4},
    {"SetView6Action", "Set View6", "Ctrl+Shift+6", "", "View 3d/Set Viewpoint", kNone, false, false, kNoTool, 5},
    {"SetView7Action", "Set View7", "Ctrl+Shift+7", "", "View 3d/Set Viewpoint", kNone, false, false, kNoTool, 6},
    {"SetView8Action", "Set View8", "Ctrl+Shift+8", "", "View 3d/Set Viewpoint", kNone, false, false, kNoTool, 7},

    // ---- Texture
    {"CreateTextureAction", "Create texture", "F12", "Create texture from current settings", "Texture", kNone,
     false, false, kNoTool, 0},
    {"EditTextureSettingsAction", "Edit Texture Settings...", "Ctrl+E", "Edit the current texture creation settings",
     "Texture", kNone, false, false, kNoTool, 0},
    // The menu item's hint; the action's own hint is "Create a perlin noise bitmap".
    {"CreaterBitmapAction", "Create Bitmap", "", "Create a perlin noise bitmap texture", "Texture", kNone, false,
     true, kNoTool, 0},
    {"PaintBrushSettingsAction", "Paint Brush Setup...", "", "Edit paint brushes", "Texture", kNone, false, false,
     kNoTool, 0},
    // The menu item's hint; the action's own hint is "Make a bitmap seamless for tiling".
    {"SeamlessAction", "Make Seamless Bitmap", "", "Load a bitmap and make the edges seamless", "Texture", kNone,
     false, false, kNoTool, 0},
    {"PresetTextureSetupAction", "Preset Terrain Textures", "", "", "Texture", kNone, false, true, kNoTool, 0},

    // ---- Tools
    // The Pan hint holds a short hint before '|' and the long one after it.
    {"PanAction", "Pan", "Ctrl+P", "Pan view|Left mouse button allows scrolling of the heightmap", "Tools", kTools,
     true, false, 0, 0},
    {"BuildAction", "Build", "B", "Raises the area beneath the current brush", "Tools", kTools, true, true, 2, 0},
    {"DigAction", "Dig", "D", "Lowers the area beneath the current brush", "Tools", kTools, true, false, 3, 0},
    {"LevelAction", "Level", "L", "Set all pixels within the area of the brush to a specific height ", "Tools",
     kTools, true, false, 4, 0},
    {"SmoothAction", "Smooth", "S", "Smooths the area beneath the current brush", "Tools", kTools, true, false, 5,
     0},
    {"NoiseAction", "Noise", "N", "Add noise to the the area beneath the current brush", "Tools", kTools, true,
     false, 6, 0},
    {"SharpenAction", "Sharpen", "H", "Sharpens the area beneath the current brush", "Tools", kTools, true, false,
     7, 0},
    {"LinesAction", "Lines", "", "Adds a line into heightmap", "Tools", kTools, true, false, 8, 0},
    {"RoadAction", "Road", "", "Creates a road in the heightmap", "Tools", kTools, true, false, 9, 0},
    // Before it checks itself, Paint offers to switch the 3D view to Textured.
    {"PaintAction", "Paint", "", "Paint directly on the terrain", "Tools", kTools, true, false, 10, 0},
    {"SelectRectangleAction", "Select Rectangle", "", "", "Tools", kTools, true, true, 11, 0},
    {"SelectFreehandAction", "Select Freehand", "", "Select a region of the heightmap", "Tools", kTools, true,
     false, 12, 0},
    {"MeshShiftAction", "Move", "", "Move objects", "Tools", kTools, true, true, 16, 0},
    {"MeshRotateAction", "Rotate", "", "Rotate objects", "Tools", kTools, true, false, 17, 0},
    {"MeshScaleAction", "Scale", "", "Scale objects", "Tools", kTools, true, false, 18, 0},
    {"MeshLevelUnderAction", "Level Under", "", "", "Tools", kTools, true, false, 19, 0},
    // One-shot object commands: they act on the selected inserts and leave the current tool in place.
    {"MeshSnapTerrainAction", "Snap To Terrain", "", "", "Tools", kNone, false, true, 20, 0},
    {"MeshCopySelectedAction", "Copy Selected", "", "", "Tools", kNone, false, false, 21, 0},
    {"MeshDeleteSelectedAction", "Delete Selected", "", "", "Tools", kNone, false, false, 22, 0},
    {"MeshSelectedPropsAction", "Properties Selected", "Alt+Return", "", "Tools", kNone, false, false, 23, 0},
    {"AutoTerrainAction", "Auto Terrain", "", "Creates a realistic terrain", "Tools", kNone, false, true, kNoTool,
     0},
    {"ErosionAction", "Erosion", "", "", "Tools", kNone, false, false, kNoTool, 0},
    // Refused while windowed editing is on (the window disables it then).
    {"ResizeAction", "Resize...", "", "Resize the heightmap", "Tools", kNone, false, false, kNoTool, 0},
    {"UserDataAction", "User Data Templates...", "", "Setup user data templates", "Tools", kNone, false, true,
     kNoTool, 0},
    {"SettingsAction", "Settings...", "", "", "Tools", kNone, false, false, kNoTool, 0},
    {"PluginsAction", "Plugins...", "", "", "Tools", kNone, false, true, kNoTool, 0},

    // ---- Plugins: no fixed items (slot "RunPluginMUItem")

    // ---- Help
    {"HelpContentsAction", "Contents", "", "", "Help", kNone, false, false, kNoTool, 0},
    // Hint set at construction: "Online support for " + the product name.
    {"OnlineSupportAction", "Online Support", "", "", "Help", kNone, false, false, kNoTool, 0},
    // Hint set by the action's hint handler: "About " + the product name.
    {"HelpAboutAction", "About...", "", "", "Help", kNone, false, true, kNoTool, 0},
};

const std::vector<const char*> kMenuTitles = {"File", "Edit", "View 2d", "View 3d", "Texture", "Tools", "Plugins",
                                              "Help"};

const std::vector<std::pair<const char*, const char*>> kMenuSlots = {
    {"MRURootItem", "File"},                // recent projects, up to 5, before ExitAction between two separators
    {"ImportMUItem", "File/Import"},        // one item per importer entry of the plug-ins (kind 0)
    {"ExportMUItem", "File/Export"},        // one item per exporter entry of the plug-ins (kind 1)
    {"ObjectsMRURootItem", "File/Objects"}, // recent object files, up to 5, after a separator
    {"RunPluginMUItem", "Plugins"},         // one item per heightmap-tool entry (kind 2); disabled when none
};

const std::vector<std::pair<const char*, const char*>> kToolBarItems = {
    {"CameraToolbar", "ResetViewAction"}, {"CameraToolbar", "NorthAction"}, {"CameraToolbar", "EastAction"},
    {"CameraToolbar", "SouthAction"},     {"CameraToolbar", "WestAction"},  {"CameraToolbar", "AboveAction"},
    {"CameraToolbar", "CompassAction"},
};

const std::vector<const char*> kEnabledAtSetUp = {
    "NewAction",           "OpenAction",            "SaveAsAction",           "SaveObjectsAction",
    "LoadObjectsAction",   "ImportAction",          "ResizeAction",           "ExitAction",
    "UndoAction",          "RedoAction",            "BuildAction",            "DigAction",
    "LevelAction",         "SmoothAction",          "SharpenAction",          "NoiseAction",
    "WaterAction",         "PanAction",             "ExtentsAction",          "ZoomInAction",
    "ZoomOutAction",       "LightAction",           "WireframeAction",        "PointsAction",
    "ShadedAction",        "TexturedAction",        "LinesAction",            "PaintAction",
    "SelectFreehandAction", "SelectRectangleAction", "SelectClearAction",     "SelectAllAction",
    "SelectToggleAction",  "RoadAction",            "AutoTerrainAction",      "MeshShiftAction",
    "MeshRotateAction",    "MeshScaleAction",       "MeshLevelUnderAction",   "MeshSnapTerrainAction",
    "MeshDeleteSelectedAction", "MeshSelectedPropsAction", "MeshCopySelectedAction", "PluginsAction",
    "CreateTextureAction", "CreaterBitmapAction",   "ResetViewAction",        "SettingsAction",
    "EditTextureSettingsAction", "PaintBrushSettingsAction", "SeamlessAction", "HelpContentsAction",
    "HelpAboutAction",     "SaveTextureAction",     "ExportMeshAction",       "SaveAction",
};

}  // namespace

const std::vector<TActionEntry>& MainActionEntries() { return kActions; }

const std::vector<const char*>& MainMenuTitles() { return kMenuTitles; }

const std::vector<std::pair<const char*, const char*>>& MainMenuSlots() { return kMenuSlots; }

const std::vector<std::pair<const char*, const char*>>& MainToolBarItems() { return kToolBarItems; }

const std::vector<const char*>& MainActionsEnabledAtSetUp() { return kEnabledAtSetUp; }

// Menu entries that the window fills at run time, and where they go:
// - File, between the separators MRURootItem and MRULastItem (just before Exit): the recent projects,
//   captioned "&" + (i + 1) + ") " + the shortened path; click: MRUItemClick.
// - File/Objects, between ObjectsMRURootItem and ObjectsMRULastItem (after Clear Objects): the recent
//   object files, same captions; click: ObjectMRUClick.
// - File/Import (ImportMUItem), after "Import RAW...": one item per importer entry of the plug-ins.
// - File/Export (ExportMUItem), after "Export Texture..." and "Export Mesh...": one item per exporter entry.
// - Plugins (RunPluginMUItem, top level): one item per heightmap-tool entry; the menu is disabled when
//   no such entry exists. Plug-in items carry the entry's position as their tag; click: PluginMenuItemClick.
// The Plugins top-level menu has no fixed items; "Plugins..." under Tools opens the plug-in window.
