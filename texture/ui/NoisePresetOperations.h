#pragma once
// The preset operations of the two windows that keep noise presets, the Auto Terrain dialog and
// the Texture Creator: the list of presets, Load, Save (asking "Save Preset Name" when the name is
// taken: keeping it overwrites that preset, another name adds one) and Delete (which shows the
// preset that takes the deleted one's place). Each window hands over its list, its widgets and
// how its controls and preview follow the current settings.
#include <functional>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;
class TTexCreateSettings;
class TTexCreateSettingsList;

class TNoisePresetOperations {
public:
  struct TWindow {
    QWidget* Owner = nullptr;
    QTreeWidget* List = nullptr;
    QPushButton* LoadButton = nullptr;
    QLineEdit* NameEdit = nullptr;
    std::function<void()> ControlsToSettings;  // the controls into the current settings
    std::function<void()> ShowSettings;        // the current settings into the controls
    std::function<void()> Preview;             // the window's preview from the current settings
  };

  TNoisePresetOperations(TTexCreateSettingsList& presets, TWindow window);

  // One row per preset in list order; the row of the current settings' name is selected (the
  // first row when none has it). "Load" is enabled exactly while a row is selected.
  void Fill();
  // The selected preset becomes the current settings and is shown; the preview follows, with or
  // without a selection.
  void Load();
  // The controls become the current settings and are stored under their name: a new name adds a
  // preset; a taken (or empty) name asks for one first.
  void Save();
  // The selected preset goes; the one that takes its place (or the new last) is selected, made
  // current and shown. Without presets left the current settings stay.
  void Delete();

  TTexCreateSettings* Selected() const;

private:
  TTexCreateSettingsList& FPresets;
  TWindow FWindow;
};
