#pragma once
// The 3D Studio file toolkit: plain records and free functions that build a scene as a chunk
// tree, write it as a .3ds file and read such files back.
#include "export/3dsftk/Chunk3ds.h"
#include "export/3dsftk/Database3ds.h"
#include "export/3dsftk/File3ds.h"
#include "export/3dsftk/Keyframer3ds.h"
#include "export/3dsftk/Material3ds.h"
#include "export/3dsftk/MeshObject3ds.h"
#include "export/3dsftk/Read3ds.h"
