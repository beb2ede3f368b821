#pragma once
// The settings store of every window: typed values under the window's own key, and the window's
// geometry (position, state, size, list-view columns, active pages) kept between runs.
//
// The store for a window lives at RegistryKey + "\Forms\" + the window's object name. A saver whose
// owner is not a widget, or whose key is empty, is switched off: nothing is read or written.
#include <QObject>
#include <QPoint>

#include <memory>
#include <string>

class QAbstractItemView;
class QHeaderView;
class QTabWidget;
class QWidget;
class TRegistry;

class TFormSaver : public QObject {
  Q_OBJECT
public:
  // The owner is the window whose layout the saver keeps; the saver is its child.
  explicit TFormSaver(QObject* owner);
  ~TFormSaver() override;

  // Store and restore "Top", "Left" and "FormState".
  bool SavePosition = true;
  // Store and restore "Width" and "Height" (never for fixed-size dialogs).
  bool SaveSize = false;
  // Store and restore the column widths of the tree and table views the window holds.
  bool SaveListViews = false;
  // Store and restore the active page of the tab widgets the window holds.
  bool SavePageControls = false;

  virtual void Save() {}
  virtual void Load() {}
  virtual void SaveInteger(const std::string& name, int value) = 0;
  virtual void SaveFloat(const std::string& name, float value) = 0;
  virtual void SaveBool(const std::string& name, bool value) = 0;
  virtual void SaveString(const std::string& name, const std::string& value) = 0;
  virtual void SaveBinary(const std::string& name, const void* buffer, int size) = 0;
  virtual bool ReadInteger(const std::string& name, int& value) = 0;
  virtual bool ReadFloat(const std::string& name, float& value) = 0;
  virtual bool ReadBool(const std::string& name, bool& value) = 0;
  virtual bool ReadString(const std::string& name, std::string& value) = 0;
  // size: the buffer's capacity on entry, the number of bytes read on success.
  virtual bool ReadBinary(const std::string& name, void* buffer, int& size) = 0;
  virtual bool SaveListViewColumns(QAbstractItemView* list) = 0;
  virtual bool LoadListViewColumns(QAbstractItemView* list) = 0;
  virtual bool SavePageControl(QTabWidget* pages) = 0;
  virtual bool LoadPageControl(QTabWidget* pages) = 0;

  // Called once the owner has been set up: restores the owner's layout.
  void Loaded();
  // The window whose layout is kept, or null when the owner is not a widget.
  QWidget* OwnerForm() const;
};

class TRegistryFormSaver : public TFormSaver {
  Q_OBJECT
public:
  explicit TRegistryFormSaver(QObject* owner);
  ~TRegistryFormSaver() override;

  const std::string& RegistryKey() const { return FRegistryKey; }
  // One trailing backslash is dropped; the empty key switches the saver off.
  void SetRegistryKey(const std::string& key);
  // RegistryKey + "\Forms\" + the owner's name.
  std::string GetFormRegistryKey() const;
  // Opens (creating) the window's key; true when a store is held afterwards.
  bool OpenRegistry();
  void CloseRegistry();
  bool IsOpen() const { return FRegistry != nullptr; }

  void Save() override;
  void Load() override;
  void SaveInteger(const std::string& name, int value) override;
  void SaveFloat(const std::string& name, float value) override;
  void SaveBool(const std::string& name, bool value) override;
  void SaveString(const std::string& name, const std::string& value) override;
  void SaveBinary(const std::string& name, const void* buffer, int size) override;
  bool ReadInteger(const std::string& name, int& value) override;
  bool ReadFloat(const std::string& name, float& value) override;
  bool ReadBool(const std::string& name, bool& value) override;
  bool ReadString(const std::string& name, std::string& value) override;
  bool ReadBinary(const std::string& name, void* buffer, int& size) override;
  bool SaveListViewColumns(QAbstractItemView* list) override;
  bool LoadListViewColumns(QAbstractItemView* list) override;
  bool SavePageControl(QTabWidget* pages) override;
  bool LoadPageControl(QTabWidget* pages) override;

  // Moves the window so that its title bar is on the screen it is on.
  void PullFormOnScreen();
  // The restored rectangle of the window, whatever its state: the frame's top-left and the client
  // size, which move() and resize() take back.
  QRect NormalRect(const QWidget* form) const;

protected:
  // Watches the window for the frame it has while it is neither maximized nor minimized, and gives
  // a window loaded before it was made its stored state as it shows.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SaveChildLayouts(QObject* component);
  void LoadChildLayouts(QObject* component);
  // Runs work with the subkey "<FormKey>\<sub>" open, then reopens the form key; opens and closes a
  // store of its own when none is open.
  template <class F>
  bool WithSubKey(const std::string& sub, bool create, F&& work);

  std::unique_ptr<TRegistry> FRegistry;
  std::string FRegistryKey;
  // How far the inside stood from the frame the last time the window was shown in its normal
  // state: a maximized window has a frame of another size, which would shift the normal place.
  QPoint FNormalFrameOffset;
  bool FNormalFrameSeen = false;
};

// The column header of a tree or table view, or null for other views.
QHeaderView* ListViewHeader(QAbstractItemView* list);

// How far a window's inside stands from its frame's top-left corner (nothing without a window
// manager). A window closed before the window manager told Qt of its frame still has one: it is
// taken as the frame of the window it was opened over (or of another framed window), as Qt's own
// centring of a dialog does.
QPoint FrameOffset(const QWidget* form);

