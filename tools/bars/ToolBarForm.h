#pragma once
// The bases of the terrain tools' option bars. A bar is a form that is never shown itself: its
// panel, which holds every control, is docked into the main window's tool-bar area while its tool
// is current. The tool creates the bar in its constructor and frees it in its destructor; the bar
// restores the tool's settings from the settings store when it is made and stores them again when
// it goes, and in between hands every change of a control to the tool at once.
#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/BasicForm.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class TConvertEdit;
class TEditorServices;

// The picture the drop-down sliders of the bars' width edits show (the main window's brush
// tool-bar picture); empty until the main window hands one over.
void SetToolBarBrushImage(const QPixmap& image);
const QPixmap& ToolBarBrushImage();

class TToolBarForm : public TTextureBasicForm {
public:
  // name: the window name, which is also the bar's key in the settings store.
  explicit TToolBarForm(QWidget* owner = nullptr, const QString& name = QStringLiteral("ToolBarForm"));
  // Takes the panel back from the window it was docked into, so that it goes with the form and
  // leaves nothing behind in the tool-bar area.
  ~TToolBarForm() override;

  QFrame* ToolBarPanel = nullptr;

protected:
  // Appends a control to the panel's row.
  void AddToPanel(QWidget* control);
  // False once the window the panel was docked into has destroyed it (with every control on it).
  bool PanelAlive() const { return !FPanel.isNull(); }

private:
  QHBoxLayout* FRow = nullptr;
  QPointer<QFrame> FPanel;
};

// The base of the heightmap editor's bars: keeps the main window and registers the bar's
// unit-converting edits with it, so that the window redisplays them when the project's scales
// change.
class THMEToolBarForm : public TToolBarForm {
public:
  THMEToolBarForm(QWidget* owner, TEditorServices* editor, const QString& name = QStringLiteral("HMEToolBarForm"));
  // Unregisters every edit it registered.
  ~THMEToolBarForm() override;

  TEditorServices* GetEditor() const { return FEditor; }
  // Docks the panel into the main window's tool-bar area.
  void Dock();

  // Registers every unit edit among the form's components: each component is visited in the
  // order it was made, and the walk descends into its own components before going on, so an edit
  // inside a panel of the bar is found too. A derived bar calls it once its controls exist (they
  // are made after this base's constructor); an edit already registered is not registered twice.
  void RegisterConvertEdits();
  const std::vector<TConvertEdit*>& RegisteredEdits() const { return FRegistered; }

protected:
  // Control builders; each control joins the panel's row in the order of the calls.
  QLabel* AddLabel(const QString& caption);
  // A width in grid units ("g") or metres ("m"): whole numbers 1 to 10000, value bar 1 to 100,
  // spin buttons, the brush picture in its drop-down, the main window's cell size as its scale.
  TConvertEdit* AddGridEdit(const char* name);
  // A height in height units ("h") or metres ("m"): whole numbers, the height scale as its scale.
  TConvertEdit* AddHeightEdit(const char* name, double min, double max, float barMin, float barMax);
  // A fraction 0 to 1 in steps of 0.05, without unit buttons.
  TConvertEdit* AddFractionEdit(const char* name);
  QCheckBox* AddCheckBox(const char* name, const QString& caption);

  // Loading with the store open. A stored value is held to its control's range before anyone
  // sees it, since the store is a file the user can edit; a value that is missing, of another
  // type or not a number leaves the control showing the fallback (the tool's own value) and
  // returns false. On true, value holds what the control now shows, for the tool's setter.
  bool LoadInteger(const std::string& name, TConvertEdit* edit, int32_t fallback, int32_t& value);
  bool LoadFloat(const std::string& name, TConvertEdit* edit, float fallback, float& value);
  bool LoadBool(const std::string& name, QCheckBox* box, bool fallback, bool& value);
  // A stored flag switches the edit to its first (true) or second unit; missing, the edit keeps
  // the unit it shows.
  void LoadFirstUnit(const std::string& name, TConvertEdit* edit);
  // Storing with the store open: whether the edit shows its first unit (nothing when the panel
  // is gone).
  void SaveFirstUnit(const std::string& name, const TConvertEdit* edit);

  TEditorServices* FEditor;

private:
  void RegisterIn(QObject* component);
  // Cuts every control's handlers, so that nothing a control does while the form is taken down
  // reaches a tool or a bar half destroyed.
  void DetachHandlers();

  std::vector<TConvertEdit*> FRegistered;
};
