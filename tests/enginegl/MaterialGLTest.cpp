// Materials: unique names in their lists, list records with filters, byte-for-byte round trips,
// and what applying and unapplying them leaves switched on in OpenGL.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/GLExtensions.h"
#include "engine/Material.h"
#include "engine/OffscreenGLWindow.h"
#include "engine/RendererGL.h"
#include "engine/Texture.h"
#include "foundation/Streams.h"
#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"
#include "support/ReadFailure.h"
#include "support/TestSupport.h"

namespace {

TMaterial* AddMaterial(TMaterialList& list, const char* name = nullptr) {
  auto* material = new TMaterial(&list);
  if (name) material->SetName(name);
  list.Add(material);
  return material;
}

void Enable(TMaterial& material) {
  TBitmap32& image = *material.GetTexture().GetBitmap();
  image.SetSize(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) image.SetPixelWord(x, y, 0xFF808080u);
  material.GetTexture().SetDisabled(false);
}

class MaterialGL : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Window.Ok());
    Renderer = std::make_unique<TRendererGL>(&Window);
    Renderer->BeginFrame();
  }
  TScopedScriptedDialogs Dialogs;
  TOffscreenGLWindow Window{16, 16};
  std::unique_ptr<TRendererGL> Renderer;
};

}  // namespace

TEST(MaterialList, NamesStayUniqueWhenMadeOrRenamed) {
  TMaterialList list;
  auto first = std::make_unique<TMaterial>(&list);
  auto second = std::make_unique<TMaterial>(&list);
  EXPECT_EQ(first->GetName(), "RepoMaterial");
  EXPECT_EQ(second->GetName(), "RepoMaterial");  // the first was not added yet
  list.Add(first.release());
  TMaterial* third = AddMaterial(list);
  EXPECT_EQ(third->GetName(), "RepoMaterial1");
  TMaterial* fourth = AddMaterial(list);
  EXPECT_EQ(fourth->GetName(), "RepoMaterial2");
  fourth->SetName("RepoMaterial1");
  EXPECT_EQ(fourth->GetName(), "RepoMaterial11");
  fourth->SetName("Rock");
  EXPECT_EQ(fourth->GetName(), "Rock");
  third->SetName("Rock");
  EXPECT_EQ(third->GetName(), "Rock1");
  EXPECT_EQ(list.Find("Rock"), fourth);
  EXPECT_EQ(list.Find("rock"), nullptr);
  TMaterial loose;
  loose.SetName("Rock");
  EXPECT_EQ(loose.GetName(), "Rock");
  EXPECT_TRUE(TMaterial().GetName().IsEmpty());
}

TEST(MaterialList, RecordsFilterRoundTripAndRefuseDamage) {
  TMaterialList list;
  TMaterial* grass = AddMaterial(list, "Grass");
  TMaterial* rock = AddMaterial(list, "Rock");
  TMaterial* water = AddMaterial(list, "Water");
  rock->SetInUse(true);
  grass->SetSecondMaterialName("Rock");
  grass->GetProperties().Front.SetDiffuse(0.5f, 0.25f, 0.125f, 0.5f);
  grass->GetProperties().Back.PolygonMode = 1;
  grass->GetProperties().BlendMode = 2;
  grass->GetProperties().NoFog = true;
  grass->TextureScale = TCoordinate(TVector4d(4, 4, 1, 0));
  water->GetProperties().NoLighting = true;
  Enable(*water);
  water->GetTexture().SetMinFilter(3);

  struct {
    int32_t Filter;
    int32_t Count;
  } cases[] = {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {-1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(list.Count(c.Filter), c.Count) << c.Filter;
    TSimpleByteArray bytes;
    TOMemStream out(bytes);
    list.Write(out, c.Filter);
    TMaterialList read;
    TIMemStream in(bytes.Data, bytes.Size);
    read.Read(in);
    EXPECT_EQ(in.Remaining(), 0);
    ASSERT_EQ(read.Count(), c.Count) << c.Filter;
    if (c.Filter == 1) {
      EXPECT_EQ(read[0]->GetName(), "Grass");
      EXPECT_EQ(read[1]->GetName(), "Water");
    }
    // The records come back byte for byte.
    TSimpleByteArray again;
    TOMemStream out2(again);
    read.Write(out2, 0);
    ASSERT_EQ(again.Size, bytes.Size) << c.Filter;
    EXPECT_EQ(std::memcmp(again.Data, bytes.Data, static_cast<size_t>(bytes.Size)), 0) << c.Filter;
  }

  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  list.Write(out, 0);
  // Stored names are kept as they are, even when the list already holds them.
  TMaterialList twice;
  for (int i = 0; i < 2; ++i) {
    TIMemStream in(bytes.Data, bytes.Size);
    twice.Read(in);
  }
  EXPECT_EQ(twice[3]->GetName(), "Grass");
  EXPECT_EQ(twice[1]->GetSecondMaterialName(), "");
  EXPECT_EQ(twice[0]->GetSecondMaterialName(), "Rock");
  EXPECT_EQ(twice[0]->GetProperties().Front.Diffuse[1], 0.25f);
  EXPECT_EQ(twice[0]->GetProperties().Front.Alpha, 1.0f);
  EXPECT_EQ(twice[2]->GetTexture().GetMinFilter(), 3);
  EXPECT_FALSE(twice[2]->GetTexture().IsDisabled());

  // Every cut of the record fails cleanly; a newer version and an impossible count are refused.
  for (int64_t n = 0; n < bytes.Size; ++n) {
    TMaterialList cut;
    TIMemStream in(bytes.Data, n);
    EXPECT_TRUE(ReadFails(cut, in)) << n;
  }
  std::vector<uint8_t> damaged(bytes.Data, bytes.Data + bytes.Size);
  damaged[0] = 1;
  TMaterialList newer;
  TIMemStream newerIn(damaged.data(), static_cast<int64_t>(damaged.size()));
  EXPECT_THROW(newer.Read(newerIn), EStreamVersionError);
  damaged[0] = 0;
  damaged[4] = 0xFF;
  damaged[5] = 0xFF;
  damaged[6] = 0xFF;
  damaged[7] = 0x0F;
  TMaterialList huge;
  TIMemStream hugeIn(damaged.data(), static_cast<int64_t>(damaged.size()));
  EXPECT_THROW(huge.Read(hugeIn), EStreamFormatError);
}

TEST_F(MaterialGL, BlendingFogAndLightingComeBackAsTheyWere) {
  TMaterialList list;
  TMaterial* additive = AddMaterial(list);
  additive->GetProperties().SetBlendMode(2);
  additive->Apply(*Renderer);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint destination = 0;
  glGetIntegerv(GL_BLEND_DST, &destination);
  EXPECT_EQ(destination, GL_ONE);
  EXPECT_TRUE(additive->Unapply(*Renderer));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  // Two nested materials without fog: fog goes at the first Apply, returns after both Unapply.
  Renderer->EnableState(rsFog);
  Renderer->EnableState(rsLighting);
  TMaterial* outer = AddMaterial(list);
  TMaterial* inner = AddMaterial(list);
  outer->GetProperties().NoFog = true;
  inner->GetProperties().NoFog = true;
  inner->GetProperties().NoLighting = true;
  outer->Apply(*Renderer);
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  inner->Apply(*Renderer);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  inner->Unapply(*Renderer);
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  outer->Unapply(*Renderer);
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  EXPECT_EQ(Renderer->FogSuppression, 0);
  EXPECT_EQ(Renderer->LightingSuppression, 0);

  // Lit: the front colours reach OpenGL, and the back ones too while culling is off.
  TMaterial* lit = AddMaterial(list);
  lit->GetProperties().Front.SetDiffuse(0.25f, 0.5f, 0.75f, 1);
  lit->GetProperties().Back.SetDiffuse(1, 0, 0, 1);
  lit->GetProperties().Back.PolygonMode = 1;
  lit->Apply(*Renderer);
  float front[4], back[4];
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, front);
  glGetMaterialfv(GL_BACK, GL_DIFFUSE, back);
  EXPECT_EQ(front[2], 0.75f);
  EXPECT_EQ(back[0], 1.0f);
  GLint modes[2];
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_FILL);
  EXPECT_EQ(modes[1], GL_LINE);
  lit->Unapply(*Renderer);
}

TEST_F(MaterialGL, SecondMaterialGoesOnUnitOneOnlyWhenUsable) {
  TMaterialList list;
  TMaterial* ground = AddMaterial(list, "Ground");
  TMaterial* detail = AddMaterial(list, "Detail");
  ground->SetSecondMaterialName("Detail");
  Enable(*ground);
  // The detail texture is disabled: drawn as if there were none.
  Renderer->DisableMultitexture();
  ground->Apply(*Renderer);
  EXPECT_EQ(ground->GetSecondMaterial(), detail);
  EXPECT_EQ(Renderer->GetBoundTexture(1), TRendererGL::NoTexture);
  ground->Unapply(*Renderer);

  Enable(*detail);
  ground->Apply(*Renderer);
  EXPECT_NE(Renderer->GetBoundTexture(1), TRendererGL::NoTexture);
  EXPECT_EQ(Renderer->Route(), TMultiTextureGL::TRoute::Unit0);  // the flag is clear: unit 0 only
  GLExt.glActiveTextureARB(GL_TEXTURE1_ARB);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLExt.glActiveTextureARB(GL_TEXTURE0_ARB);
  ground->Unapply(*Renderer);
  GLExt.glActiveTextureARB(GL_TEXTURE1_ARB);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLExt.glActiveTextureARB(GL_TEXTURE0_ARB);

  // With the flag set the second material is not wanted.
  Renderer->EnableMultitexture();
  ground->Apply(*Renderer);
  EXPECT_EQ(ground->GetSecondMaterial(), nullptr);
  ground->Unapply(*Renderer);

  // A chain of second materials that comes back to its start is released once each.
  detail->SetSecondMaterialName("Ground");
  ground->ReleaseTextures();
  EXPECT_EQ(ground->GetTexture().GetHandle().GetId(), 0u);
  EXPECT_EQ(detail->GetTexture().GetHandle().GetId(), 0u);
  EXPECT_EQ(Renderer->PendingTextureDeletes(), 2);

  // A second material deleted from the list is never used afterwards.
  Renderer->DisableMultitexture();
  delete list.Extract(1);
  ground->Apply(*Renderer);
  EXPECT_EQ(ground->GetSecondMaterial(), nullptr);
  ground->Unapply(*Renderer);
}

TEST(MaterialList, RecordLayoutReadsWithPlainStruct) {
  TMaterialList list;
  TMaterial* grass = AddMaterial(list, "Grass");
  grass->SetSecondMaterialName("Detail");
  grass->GetProperties().Front.SetDiffuse(0.5f, 0.25f, 1, 0.75f);
  grass->GetProperties().Back.PolygonMode = 2;
  grass->GetProperties().Back.SetShininess(7);
  grass->GetProperties().SetBlendMode(1);
  grass->GetProperties().NoLighting = true;
  grass->TextureScale = TCoordinate(TVector4d(8, 8, 1, 0));
  grass->SetInUse(true);
  TTexture& texture = grass->GetTexture();
  texture.GetBitmap()->SetSize(4, 2);
  texture.SetEnvMode(1);
  texture.SetWrapMode(3);
  texture.SetInternalFormat(-1);
  texture.SetMinFilter(5);
  texture.SetMagFilter(1);
  texture.SetAlphaMode(6);
  texture.SetGenerationMode(2);
  texture.SetCompression(2);
  texture.SetGenerateMipmaps(0);
  texture.SetPlanes(TVector4d(0.5f, 0, 0.25f, 1), TVector4d(0, 1, 0, 0));
  texture.SetAlphaTest(true, 0.125f, 4);
  texture.SetDisabled(false);
  AddMaterial(list, "Detail")->GetProperties().NoFog = true;

  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  list.Write(out, TMaterialList::AllMaterials);
  TTempDir dir;
  std::string path = dir.File("materials.bin");
  WriteFileBytes(path, std::vector<unsigned char>(bytes.Data, bytes.Data + bytes.Size));
  std::string listing = dir.File("materials.txt");
  ASSERT_EQ(RunCommand("python3 " + TestSourceDir() + "/enginegl/material_record_check.py " + path + " > " + listing), 0);
  std::vector<unsigned char> text = ReadFileBytes(listing);
  EXPECT_EQ(std::string(text.begin(), text.end()),
            "Grass Detail 0.5,0.25,1,0.75 2 7 1 0 1 8,8,1,0 1 1\n"
            "  1 1 3 -1 0.5,0,0.25,1 0 0 0 5 1 4x2 6 2 2 0 1 0.125 4\n"
            "Detail - 1,1,1,1 0 0 0 1 0 1,1,1,0 1 0\n"
            "  1 0 0 0 1,0,0,0 1 0 0 0 0 0x0 0 0 0 1 0 0.5 6\n");
}
