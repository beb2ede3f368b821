#pragma once
// A world with the editor terrain drawn by a world renderer into an off-screen window, with the
// textures the build made in the program's folder as the world's base path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "engine/OffscreenGLWindow.h"
#include "engine/World.h"
#include "engine/WorldCanvas.h"
#include "engine/WorldRenderer.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"

// The folder that holds textures/ (the build's program folder).
inline std::string RuntimeFolder() {
  const char* dir = std::getenv("LW_RUNTIME_DIR");
  return dir ? std::string(dir) + "/" : std::string("./");
}

inline int Red(uint32_t p) { return p & 0xFF; }
inline int Green(uint32_t p) { return (p >> 8) & 0xFF; }
inline int Blue(uint32_t p) { return (p >> 16) & 0xFF; }
inline bool Near(uint32_t p, int r, int g, int b, int tolerance) {
  return std::abs(Red(p) - r) <= tolerance && std::abs(Green(p) - g) <= tolerance && std::abs(Blue(p) - b) <= tolerance;
}

class ViewFixture : public ::testing::Test {
protected:
  static constexpr int Size = 128;
  static constexpr int Cells = 64;
  static constexpr float Extent = 640;

  void SetUp() override {
    ASSERT_TRUE(Window.Ok());
    Renderer = std::make_unique<TWorldRenderer>(&Window);
    ASSERT_TRUE(Renderer->HasContext());
    World.SetBasePath(RuntimeFolder().c_str());
    World.SetClearColour({0, 0, 0, 1});
    Map.SetSize(Cells, Cells);
    Map.SetExtents(Extent, Extent, 1.0f);
    Texture.SetSize(Cells, Cells);
    FillTexture(0xFF2828C8u);  // red 200, green 40, blue 40
    auto terrain = std::make_unique<TKorTerrain>(&World);
    Terrain = terrain.get();
    World.SetTerrain(std::move(terrain));
    Terrain->SetHeightMap(&Map, &Texture);
    Terrain->SetDrawMode(HeightMapDrawTextured);
    Terrain->SetSize(Extent);
    Terrain->SetDetail(false);
    Terrain->SetWaterVisible(false);
    Canvas.SetWorld(&World);
    Canvas.SetRenderer(Renderer.get());
    Canvas.SetShowCompass(false);
    LookDown(200);
  }
  void TearDown() override {
    // The terrain's lists and textures belong to this renderer's context.
    Window.MakeCurrent();
    World.SetTerrain(nullptr);
  }
  void FillTexture(uint32_t colour) {
    for (int y = 0; y < Texture.Height(); ++y)
      for (int x = 0; x < Texture.Width(); ++x) Texture.SetPixelWord(x, y, colour);
  }
  // Straight down on the centre of the terrain from the height given.
  void LookDown(float height) {
    TCamera& camera = *World.GetCamera();
    camera.SetPosition(TVector3d(Extent / 2, height, Extent / 2));
    camera.SetRotation(TVector3d(0, 1.5707963f, 0));
  }
  void DrawFrame() { Canvas.Draw(0); }
  uint32_t Pixel(int x, int y) { return Window.Pixel(x, y); }

  TOffscreenGLWindow Window{Size, Size};
  std::unique_ptr<TWorldRenderer> Renderer;
  TWorld World;
  TTerrainHeightMap Map;
  TBitmap32 Texture;
  TKorTerrain* Terrain = nullptr;
  TWorldCanvas Canvas{&Window};
};
