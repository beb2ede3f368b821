// The sky dome's geometry and colour lookup, and the terrain base's sizes, repeats, water clock
// and texture names found whatever their case.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <filesystem>

#include "foundation/Paths.h"
#include "support/TestSupport.h"
#include "ViewFixture.h"
#include "engine/Material.h"
#include "engine/Skydome.h"
#include "engine/Texture.h"
#include "engine/TileGrid.h"

TEST(Skydome, PatchesColoursAndSun) {
  TWorld world;
  world.SetBasePath(RuntimeFolder().c_str());
  TSkydome sky(&world, 4000, 10, 10);
  ASSERT_EQ(sky.GetPatchCount(), 100);
  int triangles = 0;
  for (int i = 0; i < 100; ++i) triangles += sky.GetPatch(i)->Count() == 3;
  EXPECT_EQ(triangles, 10);
  EXPECT_NEAR(TSkydome::SunAngle(0), 10.8333f, 1e-3);
  EXPECT_FALSE(TSkydome::IsSunUp(0.7f));
  EXPECT_TRUE(TSkydome::IsSunUp(0.96f));
  // At time 0 the column blends column 0 with the last half and half; the top ring reads the
  // last row.
  TBitmap32* image = sky.GetSkyMaterial().GetTexture().GetBitmap();
  ASSERT_TRUE(image && !image->IsEmpty());
  int W = image->Width(), H = image->Height();
  TSkyColour c = sky.SkyColour(0, 1.0f);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(c[k], (0.5f * image->GetPixel(0, H - 1)[k] + 0.5f * image->GetPixel(W - 1, H - 1)[k]) / 255, 1e-5);
  // A time outside the day reads nothing.
  EXPECT_EQ(sky.SkyColour(1.5f, 0.5f)[0], 0);
}

// The sky's pictures come from the program's folder whatever the current folder, and from the
// base path a creator gives, before or after Reset.
TEST(Skydome, PicturesFromTheProgramFolderWhateverTheCurrentFolder) {
  const std::string runtime = std::filesystem::absolute(RuntimeFolder()).string() + "/";
  auto keepFolder = TRestoreAtEnd([old = ProgramFolder()] { SetProgramFolder(old); });
  SetProgramFolder(runtime);
  auto keepSky = RestoreAtEnd(TWorld::Types().Skydome);
  InstallSkydomeType();
  TTempDir elsewhere;
  TScopedCurrentFolder inElsewhere(elsewhere.Path());
  auto skyPicture = [](const TWorld& world) {
    TSkydome* sky = world.GetSkydome();
    return sky ? sky->GetSkyMaterial().GetTexture().GetBitmap() : nullptr;
  };
  auto loaded = [&](const TWorld& world) {
    const TBitmap32* picture = skyPicture(world);
    return picture && !picture->IsEmpty();
  };
  TWorld plain;
  EXPECT_TRUE(loaded(plain));
  plain.Reset();
  EXPECT_TRUE(loaded(plain));
  // Reset first, the folder given after it: as the texture windows make their preview worlds.
  TWorld previewWorld;
  previewWorld.Reset();
  previewWorld.SetBasePath(elsewhere.Path().string().append("/").c_str());
  EXPECT_FALSE(loaded(previewWorld));
  previewWorld.SetBasePath(runtime.c_str());
  EXPECT_TRUE(loaded(previewWorld));
}

TEST(TerrainBase, SizesRepeatsClockAndTextureNamesInAnyCase) {
  TTempDir dir;
  std::filesystem::create_directories(dir.Path() / "Textures");
  TBitmap32 picture;
  picture.SetSize(4, 4);
  ASSERT_TRUE(picture.SaveTGA((dir.Path() / "Textures" / "Detail1.TGA").string(), 24));
  TWorld world;
  world.SetBasePath((dir.Path().string() + "/").c_str());
  TTileGrid grid(&world, 1000, 256, 16, 100);
  // The stored name keeps its backslash; the file is found although its case differs.
  ASSERT_NE(grid.GetDetailTexture(), nullptr);
  EXPECT_EQ(grid.GetDetailTexture()->GetBitmap()->Width(), 4);
  EXPECT_EQ(grid.GetDetailTextureName(), TSimpleString("textures\\detail1.tga"));
  TTexture* before = grid.GetDetailTexture();
  grid.SetDetailTexture("textures\\detail1.tga");
  EXPECT_EQ(grid.GetDetailTexture(), before);
  grid.SetDetailScale(0);
  grid.SetDetailScale(-3);
  EXPECT_EQ(grid.GetDetailRepeat(), 100);
  grid.SetDetailScale(7);
  EXPECT_EQ(grid.GetDetailRepeat(), 7);
  grid.ResetClock(1000);
  grid.Advance(1000 + 600000);  // 600 s: 600 units
  EXPECT_NEAR(grid.GetWaterScrollOffset(), 600, 1e-3);
  grid.Advance(1000 + 600000 + 500000);  // 1100 passes the extent: restarts at 0
  EXPECT_EQ(grid.GetWaterScrollOffset(), 0);
  TKorTerrain terrain(&world);
  TTerrainHeightMap map(256, 128);
  map.SetExtents(200, 100, 1);
  terrain.SetHeightMap(&map, nullptr);
  terrain.SetSize(200);
  EXPECT_FLOAT_EQ(terrain.GetSizeZ(), 100);
  // Before a heightmap the z extent waits instead of dividing by a width of 0.
  TKorTerrain fresh(&world);
  fresh.SetSize(50);
  EXPECT_EQ(fresh.GetSizeZ(), 0);
  EXPECT_EQ(fresh.GetHeightAt(TVector3d(1, 0, 1)), 0);
}

TEST_F(ViewFixture, TheSkyDomeShowsAboveTheHorizonWhenTheWorldHoldsOne) {
  TCamera& camera = *World.GetCamera();
  camera.SetPosition(TVector3d(Extent / 2, 50, Extent / 2));
  camera.SetRotation(TVector3d(0, -0.6f, 0));  // looking a little up
  Renderer->FogOn = false;
  DrawFrame();
  EXPECT_TRUE(Near(Pixel(Size / 2, 2), 0, 0, 0, 0)) << std::hex << Pixel(Size / 2, 2);
  InstallSkydomeType();
  World.CreateSkydome();
  TWorld::Types().Skydome = nullptr;
  ASSERT_NE(World.GetSkydome(), nullptr);
  DrawFrame();
  // Day sky at time 0: blue above, and the frame leaves texturing and blending off.
  uint32_t top = Pixel(Size / 2, 2);
  EXPECT_GT(Blue(top), 150) << std::hex << top;
  EXPECT_GT(Blue(top), Red(top)) << std::hex << top;
  EXPECT_TRUE(World.GetSkydome()->SunDrawn());
  Window.MakeCurrent();
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
