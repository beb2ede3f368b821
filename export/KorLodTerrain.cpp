#include "export/KorLodTerrain.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/DrawableObject.h"
#include "engine/GLExtensions.h"
#include "engine/Mesh.h"
#include "engine/RendererGL.h"
#include "engine/Texture.h"
#include "export/TerrainXFileExporter.h"
#include "export/TileLodSubMesh.h"
#include "foundation/image/TextureSource.h"

TKorLodTerrain::TKorLodTerrain(TWorld* world) : TTerrainBase(world, 0, 0) {}

TKorLodTerrain::~TKorLodTerrain() {
  // The sub-mesh goes with the mesh's list.
  FTileSubMesh = nullptr;
  FPreviewMesh.reset();
}

void TKorLodTerrain::CreateMesh(const TTerrainXFileExporter& exporter) {
  FTileSubMesh = nullptr;
  FPreviewMesh = std::make_unique<TMesh>(nullptr);
  // The sub-mesh changes with every slider move; a display list of the whole mesh would be
  // compiled again each time for nothing.
  FPreviewMesh->SetFlag(DrawableOptionDirect, true);
  FTileSubMesh = exporter.CreateTileLodSubMesh(&FPreviewMesh->GetSubMeshes());
  FTileSubMesh->SetWireframe(FDrawMode == DrawWireframe);
}

void TKorLodTerrain::SetVertexCount(int32_t count) {
  if (FTileSubMesh) FTileSubMesh->SetVertexCount(count);
}

void TKorLodTerrain::SetSingleTileMode(bool on) {
  if (FTileSubMesh) FTileSubMesh->SetSingleTileMode(on);
}

void TKorLodTerrain::SetSelectedTile(int32_t x, int32_t y) {
  if (FTileSubMesh) FTileSubMesh->SetSelectedTile(x, y);
}

void TKorLodTerrain::SetDrawMode(uint8_t mode) {
  FDrawMode = mode;
  if (FTileSubMesh) FTileSubMesh->SetWireframe(mode == DrawWireframe);
}


void TKorLodTerrain::Draw(TRendererGL& renderer) {
  // What this draw switches, given back at its end, so the renderer's state cache stays true.
  const bool blendWas = renderer.IsStateEnabled(rsBlend);
  const bool textureWas = renderer.IsStateEnabled(rsTexture2D);
  bool unit1On = false;

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (FPreviewMesh) {
    const bool materialSwitch = renderer.MaterialSwitch;
    glColor4f(1, 1, 1, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    renderer.EnableState(rsBlend);
    if (FDrawMode == DrawTextured) {
      // The editor terrain's binding: the terrain texture on unit 0 and the detail texture on
      // unit 1, both modulating the vertex colour.
      unit1On = BindTerrainTextures(renderer);
      // The mesh has no materials of its own; binding the default one would replace the texture.
      renderer.MaterialSwitch = false;
    } else {
      // The wireframe shows the triangles themselves: a texture left on by an earlier draw would
      // colour the lines.
      renderer.DisableState(rsTexture2D);
    }
    FPreviewMesh->Draw(renderer);
    ++Draws;
    if (materialSwitch) renderer.MaterialSwitch = true;
    if (unit1On) {
      GLExt.glActiveTextureARB(GL_TEXTURE1_ARB);
      glDisable(GL_TEXTURE_2D);
      GLExt.glActiveTextureARB(GL_TEXTURE0_ARB);
    }
  }
  glPopMatrix();

  if (textureWas)
    renderer.EnableState(rsTexture2D);
  else
    renderer.DisableState(rsTexture2D);
  if (blendWas)
    renderer.EnableState(rsBlend);
  else
    renderer.DisableState(rsBlend);
}
