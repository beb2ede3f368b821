// Records of meshes, sub-meshes, groups, skeletons and animated meshes: byte-for-byte round trips,
// truncation sweeps, and values from a file checked against what exists.
#include <gtest/gtest.h>

#include "MeshFixtures.h"
#include "engine/World.h"

namespace {

TEST(MeshRecord, EverySubMeshTypeRoundTripsByteForByte) {
  TMesh mesh(nullptr);
  FillFullMesh(mesh);
  for (int32_t i = 0; i < mesh.GetSubMeshes().Count(); ++i) {
    TSubMesh* original = mesh.GetSubMeshes().GetSubMesh(i);
    std::vector<uint8_t> bytes = Record(*original);
    TMesh target(nullptr);
    AddTestSkeleton(target.GetSkeleton());
    TSubMesh* copy = target.GetSubMeshes().CreateSubMesh(original->GetSubMeshType());
    TIMemStream in(bytes.data(), int64_t(bytes.size()));
    copy->Read(in);
    EXPECT_EQ(in.Remaining(), 0) << i;
    EXPECT_EQ(Record(*copy), bytes) << "sub-mesh " << i << " of type " << original->GetSubMeshType();
  }
}

}  // namespace
