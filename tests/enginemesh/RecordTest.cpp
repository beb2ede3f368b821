// Records of meshes, sub-meshes, groups, skeletons and animated meshes: byte-for-byte round trips,
// truncation sweeps, and values from a file checked against what exists.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MeshFixtures.h"
#include "engine/World.h"
#include "support/ReadFailure.h"
#include "support/TestSupport.h"

namespace {

// Reads the bytes into a new object of the same kind, which must write them back unchanged.
template <class T>
void ExpectRoundTrip(const std::vector<uint8_t>& bytes, T& target) {
  TIMemStream in(bytes.data(), int64_t(bytes.size()));
  target.Read(in);
  EXPECT_FALSE(in.ShortRead());
  EXPECT_EQ(in.Remaining(), 0);
  EXPECT_EQ(Record(target), bytes);
}

// Whether reading a cut-short copy fails: by an exception or a short-read mark, never silently.
template <class Make>
void ExpectEveryPrefixFails(const std::vector<uint8_t>& bytes, Make make) {
  for (size_t n = 0; n < bytes.size(); ++n) {
    TIMemStream cut(bytes.data(), int64_t(n));
    auto target = make();
    ASSERT_TRUE(ReadFails(*target, cut)) << "prefix of " << n << " of " << bytes.size() << " bytes read as whole";
  }
}

TEST(MeshRecord, EverySubMeshTypeRoundTripsByteForByte) {
  TMesh mesh(nullptr);
  FillFullMesh(mesh);
  ASSERT_EQ(mesh.GetSubMeshes().Count(), 4);
  for (int32_t i = 0; i < mesh.GetSubMeshes().Count(); ++i) {
    TSubMesh* original = mesh.GetSubMeshes().GetSubMesh(i);
    std::vector<uint8_t> bytes = Record(*original);
    TMesh target(nullptr);
    TSubMesh* copy = target.GetSubMeshes().CreateSubMesh(original->GetSubMeshType());
    SCOPED_TRACE("sub-mesh type " + std::to_string(original->GetSubMeshType()));
    ExpectRoundTrip(bytes, *copy);
  }
  // The frames and bind poses inside them as well.
  auto* morph = static_cast<TMorphSubMesh*>(mesh.GetSubMeshes().GetSubMesh(1));
  TMorphFrame frame(nullptr);
  ExpectRoundTrip(Record(*morph->Frames.GetFrame(2)), frame);
  EXPECT_EQ(frame.Vertices[0].x, 8.0f);
}

TEST(MeshRecord, MeshAndAnimatedMeshRoundTripByteForByte) {
  TWorld world;
  TMesh mesh(&world);
  mesh.SetName("full");
  FillFullMesh(mesh);
  mesh.FlipFrontFaces = 1;
  mesh.ShowSkeleton = true;
  mesh.CullBackFaces = false;
  std::vector<uint8_t> bytes = Record(mesh);
  TMesh copy(nullptr);
  ExpectRoundTrip(bytes, copy);
  EXPECT_EQ(copy.GetSubMeshes().Count(), 4);
  EXPECT_EQ(copy.GetSkeleton().GetBoneById(2)->Name, "child");
  EXPECT_FALSE(copy.CullBackFaces);

  TAnimatedMesh animated(&world);
  FillFullMesh(animated);
  auto* clip = new TActorAnimation(&animated.GetClips());
  clip->Name = "walk";
  clip->StartFrame = 1;
  clip->EndFrame = 2;
  animated.GetClips().Add(clip);
  animated.Refresh();
  animated.PlayMode = PlayPingPongForward;
  animated.CurrentFrame = 1;
  animated.Fraction = 0.375f;
  animated.StartClip(clip, true);
  animated.Fraction = 0.5f;
  bytes = Record(animated);
  TAnimatedMesh animatedCopy(&world);
  ExpectRoundTrip(bytes, animatedCopy);
  EXPECT_EQ(animatedCopy.PendingClip, animatedCopy.GetClips().GetClip(0));
  EXPECT_EQ(animatedCopy.CurrentFrame, 1);
  EXPECT_EQ(animatedCopy.PlayMode, PlayPingPongForward);
}

TEST(MeshRecord, TruncatedStreamsFailCleanly) {
  TMesh mesh(nullptr);
  FillFullMesh(mesh);
  ExpectEveryPrefixFails(Record(mesh), [] { return std::make_unique<TMesh>(nullptr); });

  TAnimatedMesh animated(nullptr);
  AddMorphSubMesh(animated);
  auto* clip = new TActorAnimation(&animated.GetClips());
  clip->Name = "run";
  animated.GetClips().Add(clip);
  animated.StartClip(clip, true);
  ExpectEveryPrefixFails(Record(animated), [] { return std::make_unique<TAnimatedMesh>(nullptr); });
}

TEST(MeshRecord, SeveralBoneWeightsPerVertexSurviveSaveAndReload) {
  TMesh mesh(nullptr);
  AddTestSkeleton(mesh.GetSkeleton());
  TSkinnedSubMesh* skin = AddSkinnedSubMesh(mesh);
  TMesh copy(nullptr);
  std::vector<uint8_t> bytes = Record(mesh);
  TIMemStream whole(bytes.data(), int64_t(bytes.size()));
  copy.Read(whole);
  auto* read = static_cast<TSkinnedSubMesh*>(copy.GetSubMeshes().GetSubMesh(0));
  ASSERT_EQ(read->Weights.GetWeightsPerVertex(), 2);
  ASSERT_EQ(read->Weights.Count(), 3);
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 2; ++j) {
      EXPECT_EQ(read->Weights.Get(i, j).BoneId, skin->Weights.Get(i, j).BoneId) << i << "," << j;
      EXPECT_EQ(read->Weights.Get(i, j).Weight, skin->Weights.Get(i, j).Weight) << i << "," << j;
    }

  // One weight per vertex keeps the established layout: n is the row count.
  TVertexWeightTable single;
  single.Add(4, 1.0f);
  single.Add(5, 0.5f);
  std::vector<uint8_t> table = Record(single);
  ASSERT_EQ(table.size(), 12u + 2 * 12u);
  int32_t n = 0;
  std::memcpy(&n, &table[8], 4);
  EXPECT_EQ(n, 2);
}

TEST(MeshRecord, OlderVersionsReadAndNewerOnesFail) {
  TMesh mesh(nullptr);
  mesh.AddBox(TVector3d(0, 0, 0), TVector3d(1, 1, 1));
  mesh.CullBackFaces = false;
  std::vector<uint8_t> bytes = Record(mesh);
  // The mesh version follows the drawable object's record.
  const size_t at = Record(TDrawableObject(nullptr)).size();
  int32_t version = 0;
  std::memcpy(&version, &bytes[at], 4);
  ASSERT_EQ(version, 1);

  std::vector<uint8_t> v0 = bytes;
  v0[at] = 0;
  v0.pop_back();  // version 0 has no cull byte
  TMesh old(nullptr);
  TIMemStream in0(v0.data(), int64_t(v0.size()));
  old.Read(in0);
  EXPECT_TRUE(old.CullBackFaces);
  EXPECT_EQ(old.GetSubMeshes().GetSubMesh(0)->GetTriangleCount(), 12);

  std::vector<uint8_t> v2 = bytes;
  v2[at] = 2;
  TMesh newer(nullptr);
  TIMemStream in2(v2.data(), int64_t(v2.size()));
  EXPECT_THROW(newer.Read(in2), EStreamVersionError);

  // A group record of version 0 has no detail material name.
  TSimpleByteArray buffer;
  TOMemStream out(buffer);
  out << int32_t(0) << TSimpleString("rock") << int32_t(3);
  out << int32_t(0) << int32_t(0) << int32_t(3) << int32_t(0) << int32_t(1) << int32_t(2) << int32_t(0);
  TSubMesh owner(nullptr);
  TIndexGroup group(&owner.Groups);
  TIMemStream gin(buffer.Data, buffer.Size);
  group.Read(gin);
  EXPECT_EQ(gin.Remaining(), 0);
  EXPECT_EQ(group.MaterialName, "rock");
  EXPECT_TRUE(group.DetailMaterialName.IsEmpty());
  EXPECT_EQ(group.Tag, 3);
}

// Counts, indexes, kinds and bone ids that name nothing in the record fail the load instead of
// being used later.
TEST(MeshRecord, ValuesNamingNothingFailTheLoad) {
  struct TCase {
    const char* What;
    std::function<void(TMesh&)> Spoil;
  };
  auto plain = [](TMesh& m) { return m.GetSubMeshes().GetSubMesh(0); };
  auto skin = [](TMesh& m) { return static_cast<TSkinnedSubMesh*>(m.GetSubMeshes().GetSubMesh(2)); };
  const TCase cases[] = {
      {"vertex index beyond the vertices",
       [&](TMesh& m) { static_cast<TIndexGroup*>(plain(m)->Groups.GetGroup(0))->Indices[2] = 4; }},
      {"negative vertex index", [&](TMesh& m) { static_cast<TIndexGroup*>(plain(m)->Groups.GetGroup(0))->Indices[0] = -1; }},
      {"normal index beyond the normals",
       [&](TMesh& m) { static_cast<TMultiIndexGroup*>(plain(m)->Groups.GetGroup(1))->NormalIndices[1] = 9; }},
      {"texture index beyond the coordinates",
       [&](TMesh& m) { static_cast<TMultiIndexGroup*>(plain(m)->Groups.GetGroup(1))->TexCoordIndices[1] = 4; }},
      {"texture list shorter than its indices",
       [&](TMesh& m) { static_cast<TTexIList*>(plain(m)->Groups.GetGroup(2))->TexCoords.SetCount(2); }},
      {"group primitive kind 3", [&](TMesh& m) { static_cast<TIndexGroup*>(plain(m)->Groups.GetGroup(0))->Kind = 3; }},
      {"sub-mesh primitive kind 3", [&](TMesh& m) { plain(m)->Kind = 3; }},
      {"weight of a bone that does not exist",
       [&](TMesh& m) {
         TVertexWeightTable& w = skin(m)->Weights;
         TVertexWeightTable copy;
         copy.SetWeightsPerVertex(2);
         for (int32_t i = 0; i < w.Count(); ++i) {
           TVertexWeightTable::TEntry row[2] = {w.Get(i, 0), w.Get(i, 1)};
           if (i == 1) row[1].BoneId = 1;  // ids 0 and 2 exist, 1 does not
           copy.AddRow(row);
         }
         w.Assign(copy);
       }},
      {"fewer weight rows than bind-pose vertices",
       [&](TMesh& m) {
         TVertexWeightTable copy;
         copy.Add(0, 1.0f);
         skin(m)->Weights.Assign(copy);
       }},
      {"skinned vertices fewer than the bind pose", [&](TMesh& m) { skin(m)->Vertices.SetCount(2); }},
      {"morph frame of another vertex count",
       [&](TMesh& m) {
         static_cast<TMorphSubMesh*>(m.GetSubMeshes().GetSubMesh(1))->Frames.GetFrame(1)->Vertices.SetCount(2);
       }},
      {"skeleton frame without an entry for bone 2",
       [&](TMesh& m) {
         for (int32_t f = 0; f < m.GetSkeleton().GetFrames().Count(); ++f) {
           m.GetSkeleton().GetFrames().GetFrame(f)->Positions.SetCount(2);
           m.GetSkeleton().GetFrames().GetFrame(f)->Rotations.SetCount(2);
         }
       }},
      {"negative bone id", [&](TMesh& m) { m.GetSkeleton().GetBoneById(2)->Id = -4; }},
      {"bone id taken twice", [&](TMesh& m) { m.GetSkeleton().GetBoneById(2)->Id = 0; }},
      {"bone id beyond the limit", [&](TMesh& m) { m.GetSkeleton().GetBoneById(2)->Id = 1 << 30; }},
  };
  for (const TCase& c : cases) {
    TMesh mesh(nullptr);
    AddTestSkeleton(mesh.GetSkeleton());
    AddPlainSubMesh(mesh);
    AddMorphSubMesh(mesh);
    AddSkinnedSubMesh(mesh);
    {
      std::vector<uint8_t> good = Record(mesh);
      TMesh check(nullptr);
      TIMemStream in(good.data(), int64_t(good.size()));
      ASSERT_NO_THROW(check.Read(in)) << c.What;
    }
    c.Spoil(mesh);
    std::vector<uint8_t> bad = Record(mesh);
    TMesh target(nullptr);
    TIMemStream in(bad.data(), int64_t(bad.size()));
    EXPECT_THROW(target.Read(in), EStreamFormatError) << c.What;
  }
}

// Type codes and counts that cannot be right, written straight into a stream.
TEST(MeshRecord, UnknownCodesAndImpossibleCountsFail) {
  auto fails = [](const std::function<void(TOStreamBase&)>& write, const std::function<void(TIStreamBase&)>& read) {
    TSimpleByteArray buffer;
    TOMemStream out(buffer);
    write(out);
    for (int i = 0; i < 64; ++i) out << int32_t(0);  // room, so that only the value can fail
    TIMemStream in(buffer.Data, buffer.Size);
    try {
      read(in);
    } catch (const EStreamFormatError&) {
      return true;
    }
    return false;
  };
  TMesh mesh(nullptr);
  // Sub-mesh type codes 0, 4 and 9 build nothing to read into.
  for (int32_t type : {0, 4, 9})
    EXPECT_TRUE(fails([&](TOStreamBase& s) { s << int32_t(0) << int32_t(1) << type; },
                      [&](TIStreamBase& s) { mesh.GetSubMeshes().Read(s); }))
        << type;
  TSubMesh sub(nullptr);
  for (int32_t type : {0, 7})
    EXPECT_TRUE(fails([&](TOStreamBase& s) { s << int32_t(0) << int32_t(1) << type; },
                      [&](TIStreamBase& s) { sub.Groups.Read(s); }))
        << type;
  // Counts beyond the bytes left and weights per vertex outside 1..64.
  EXPECT_TRUE(fails([](TOStreamBase& s) { s << int32_t(0) << int32_t(1) << int32_t(1000000); },
                    [](TIStreamBase& s) {
                      TVertexWeightTable t;
                      t.Read(s);
                    }));
  for (int32_t perVertex : {0, -1, 65})
    EXPECT_TRUE(fails([&](TOStreamBase& s) { s << int32_t(0) << perVertex << int32_t(0); },
                      [](TIStreamBase& s) {
                        TVertexWeightTable t;
                        t.Read(s);
                      }))
        << perVertex;
  EXPECT_TRUE(fails([](TOStreamBase& s) { s << int32_t(0) << int32_t(2) << int32_t(3); },
                    [](TIStreamBase& s) {
                      TVertexWeightTable t;
                      t.Read(s);
                    }));
  EXPECT_TRUE(fails([](TOStreamBase& s) { s << int32_t(0) << int32_t(0x7FFFFFFF); },
                    [&](TIStreamBase& s) { mesh.GetSubMeshes().Read(s); }));
}

TEST(MeshRecord, StoredFramesOutsideTheGeometryAreBroughtInRange) {
  TAnimatedMesh animated(nullptr);
  AddMorphSubMesh(animated);
  animated.StartFrame = 1;
  animated.EndFrame = 40;
  animated.CurrentFrame = 77;
  std::vector<uint8_t> bytes = Record(animated);
  TAnimatedMesh copy(nullptr);
  TIMemStream in(bytes.data(), int64_t(bytes.size()));
  copy.Read(in);
  EXPECT_EQ(copy.StartFrame, 1);
  EXPECT_EQ(copy.EndFrame, 2);
  EXPECT_EQ(copy.CurrentFrame, 2);
}

TEST(MeshRecord, WorldFactoryBuildsMeshTypes) {
  TWorld world;
  auto* mesh = world.CreateObject(MeshTypeMesh);
  auto* animated = world.CreateObject(MeshTypeAnimated);
  ASSERT_NE(dynamic_cast<TMesh*>(mesh), nullptr);
  ASSERT_NE(dynamic_cast<TAnimatedMesh*>(animated), nullptr);
  EXPECT_EQ(world.GetMeshCount(), 2);
  EXPECT_EQ(world.CreateObject(8), nullptr);
  EXPECT_EQ(mesh->GetClassId(), ClassIdMesh);
  EXPECT_EQ(animated->GetClassId(), ClassIdMesh);

  // The stream factory reads the type and builds it registered with the world.
  TSimpleByteArray buffer;
  TOMemStream out(buffer);
  out << int32_t(2);
  TIMemStream in(buffer.Data, buffer.Size);
  std::unique_ptr<TWorldObject> made = world.CreateFromStream(1, in);
  EXPECT_NE(dynamic_cast<TAnimatedMesh*>(made.get()), nullptr);
  EXPECT_EQ(world.GetMeshCount(), 3);
}

}  // namespace

namespace {

// The skeleton and sub-mesh records as an independent reader (Python struct) sees them.
TEST(MeshRecord, LayoutReadByAnIndependentReader) {
  TMesh mesh(nullptr);
  FillFullMesh(mesh);
  std::vector<uint8_t> bytes = Record(mesh.GetSkeleton());
  std::vector<uint8_t> subMeshes = Record(mesh.GetSubMeshes());
  bytes.insert(bytes.end(), subMeshes.begin(), subMeshes.end());
  TTempDir dir;
  std::string path = dir.File("mesh.bin");
  WriteFileBytes(path, bytes);
  std::string listing = dir.File("mesh.txt");
  ASSERT_EQ(RunCommand("python3 " + TestSourceDir() + "/enginemesh/mesh_record_check.py " + path + " > " + listing), 0);
  std::vector<unsigned char> text = ReadFileBytes(listing);
  EXPECT_EQ(std::string(text.begin(), text.end()),
            "skeleton replace 0 frames 2\n"
            "frame rest 3 3\n"
            "frame moved 3 3\n"
            "bone 0 root colour ffffffff at 1 0 0 parent -\n"
            "bone 2 child colour 80ff0000 at 0 2 0 parent 0\n"
            "submesh 1 plain v 4 n 4 t 4 d 4 c 4 kind 2 enabled 1 first 0 0 0\n"
            "  group 1 stone/grain tag 7 kind 0 indices 0,1,2,2,1,3\n"
            "  group 2 / tag -1 kind 2 indices 0,1,3,2 normals 0,1,2,3 tex 0,1,3,2\n"
            "  group 3 / tag -1 kind 1 indices 0,1,2,3 texcoords 4\n"
            "submesh 2 morph v 3 n 3 t 0 d 0 c 0 kind 0 enabled 1 first 0 0 0\n"
            "  frames 3 x 0,4,8\n"
            "submesh 3 skin v 3 n 3 t 0 d 0 c 0 kind 0 enabled 1 first 0 1 0\n"
            "  frames 0 x \n"
            "  weights 2 per vertex: 0:1 2:0 0:0.25 2:0.75 2:1 99:0\n"
            "  bind poses 1\n"
            "submesh 1  v 8 n 6 t 4 d 0 c 0 kind 2 enabled 1 first -1 1 1\n"
            "  group 2 / tag -1 kind 0 indices 0,1,2,0,2,3,0,3,7,0,7,4,3,2,6,3,6,7,2,1,5,2,5,6,1,0,4,1,4,5,7,6,5,7,5,4 "
            "normals 0,0,0,0,0,0,1,1,1,1,1,1,2,2,2,2,2,2,3,3,3,3,3,3,4,4,4,4,4,4,5,5,5,5,5,5 "
            "tex 0,1,2,0,2,3,0,1,2,0,2,3,0,1,2,0,2,3,0,1,2,0,2,3,0,1,2,0,2,3,0,1,2,0,2,3\n");
}

}  // namespace
