#pragma once
// Small meshes of every sub-mesh type, built in code, for the record and deformation tests.
#include <cstdint>
#include <vector>

#include "engine/AnimatedMesh.h"
#include "engine/Mesh.h"
#include "engine/MorphSubMesh.h"
#include "engine/SkinnedSubMesh.h"
#include "foundation/Streams.h"
#include "support/Records.h"


// A skeleton of a root bone (id 0) at (1, 0, 0) with a child (id 2) at (0, 2, 0), and two
// frames: all zero, and the root moved by (0, 5, 0) with the child turned about z.
void AddTestSkeleton(TSkeleton& skeleton);
// A plain sub-mesh of kind 2 with colours, detail coordinates and one group of every type.
TSubMesh* AddPlainSubMesh(TMesh& mesh);
// A morph sub-mesh of three vertices with three frames whose x are 0, 4 and 8.
TMorphSubMesh* AddMorphSubMesh(TMesh& mesh);
// A skinned sub-mesh of three vertices bound to bones 0 and 2 with two weights per vertex.
TSkinnedSubMesh* AddSkinnedSubMesh(TMesh& mesh);
// A mesh holding the skeleton and one sub-mesh of each streamed type.
void FillFullMesh(TMesh& mesh);
