#pragma once
// The editor's inserts: a group (places no object; carries user data, flags and a label and
// holds children) and a mesh insert (a group that places one marker or mesh of the world). Both
// draw their own selection box; a mesh insert also draws its label when object text is shown.
#include <array>
#include <memory>

#include "engine/Insert.h"
#include "objects/UserData.h"

class TKorMeshInsert;

// Lets the editor terrain read the editor inserts' flags (shown, visible, fixed to the terrain,
// terrain offset, placed mesh). Done by the first editor insert made; calling it again does
// nothing.
void InstallKorInsertHooks();

// The object-text switch and colour of the 3D view, set by the main window.
struct TObjectTextSettings {
  bool Show = false;
  std::array<float, 3> Colour{1, 1, 1};
};

class TKorInsert : public TInsert {
public:
  explicit TKorInsert(TWorld* world, TWorldObject* object = nullptr);
  // A copy of everything but selection, visibility and children; it joins the source's parent.
  TKorInsert(TWorld* world, const TKorInsert& source);
  ~TKorInsert() override;

  uint8_t GetClassId() const override { return ClassIdKorInsert; }
  // The insert record; int32 1; the user data; byte fix to terrain; float terrain offset; byte
  // casts shadows; the label.
  void Write(TOStreamBase& s) const override;
  // A version-0 record has no label; above 1 fails. The user data read are appended.
  void Read(TIStreamBase& s) override;
  // A new insert of the same class in the same world, under the same parent, with the name,
  // object, transform, position, collision, user data, flags, terrain offset and label of this
  // one; not selected, visible, without children (CloneChildrenTo copies those, each the same way).
  std::unique_ptr<TInsert> Clone() const override;
  void Draw(TRendererBase& renderer, bool withChildren) override;
  virtual TWorldObject* GetMeshObject() const { return nullptr; }

  // This insert or an ancestor is selected.
  bool IsSelectedInTree() const;
  // This insert and every ancestor are visible.
  bool IsShown() const;

  bool Selected = false;
  bool Visible = true;
  TUserDataList UserData;
  bool FixToTerrain = false;
  float TerrainOffset = 0;
  bool CastsShadows = true;
  TSimpleString TextLabel;

  static TObjectTextSettings& ObjectText();

protected:
  // The green box around the bounds in the current model-view space; an insert without bounds
  // draws none.
  void DrawSelectionBox(TRendererBase& renderer, const TBoundingBox& box);
};

class TKorMeshInsert : public TKorInsert {
public:
  explicit TKorMeshInsert(TWorld* world, TWorldObject* object = nullptr) : TKorInsert(world, object) {}
  TKorMeshInsert(TWorld* world, const TKorMeshInsert& source) : TKorInsert(world, source) {}

  uint8_t GetClassId() const override { return ClassIdKorMeshInsert; }
  // The group record, then int32 0.
  void Write(TOStreamBase& s) const override;
  void Read(TIStreamBase& s) override;
  std::unique_ptr<TInsert> Clone() const override;
  // The placed object's box in its own space; the zero box without one.
  TBoundingBox GetBoundingBox() override;
  // The object's sphere carried into the world (radius times the uniform scale); not valid
  // without an object.
  TBoundingSphere GetBoundingSphere() override;
  void Draw(TRendererBase& renderer, bool withChildren) override;
  TWorldObject* GetMeshObject() const override { return GetObject(); }
  void SetMeshObject(TWorldObject* object) { SetObject(object); }

private:
  void DrawLabel(TRendererBase& renderer);
};
