#pragma once
// The process-wide tables of OpenGL extension entry points and extension presence flags, and the
// loader that fills both from the current context. Every OpenGL renderer runs the loader when it
// is created; later loads overwrite the tables with the same values.
//
// An entry point is taken only when the driver names its extension in the extension string: the
// window system's lookup answers for any name, so the string alone tells what really exists.
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <vector>

// type, name, the extension that provides it; in loading order.
#define LW_GL_ENTRY_POINTS(X)                                                              \
  X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB, "GL_ARB_multitexture")                  \
  X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB, "GL_ARB_multitexture")      \
  X(PFNGLMULTITEXCOORD1DARBPROC, glMultiTexCoord1dARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD1DVARBPROC, glMultiTexCoord1dvARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD1FARBPROC, glMultiTexCoord1fARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD1FVARBPROC, glMultiTexCoord1fvARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD1IARBPROC, glMultiTexCoord1iARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD1IVARBPROC, glMultiTexCoord1ivARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD1SARBPROC, glMultiTexCoord1sARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD1SVARBPROC, glMultiTexCoord1svARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD2DARBPROC, glMultiTexCoord2dARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD2DVARBPROC, glMultiTexCoord2dvARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD2FVARBPROC, glMultiTexCoord2fvARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD2IARBPROC, glMultiTexCoord2iARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD2IVARBPROC, glMultiTexCoord2ivARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD2SARBPROC, glMultiTexCoord2sARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD2SVARBPROC, glMultiTexCoord2svARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD3DARBPROC, glMultiTexCoord3dARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD3DVARBPROC, glMultiTexCoord3dvARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD3FARBPROC, glMultiTexCoord3fARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD3FVARBPROC, glMultiTexCoord3fvARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD3IARBPROC, glMultiTexCoord3iARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD3IVARBPROC, glMultiTexCoord3ivARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD3SARBPROC, glMultiTexCoord3sARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD3SVARBPROC, glMultiTexCoord3svARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD4DARBPROC, glMultiTexCoord4dARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD4DVARBPROC, glMultiTexCoord4dvARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD4FARBPROC, glMultiTexCoord4fARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD4FVARBPROC, glMultiTexCoord4fvARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD4IARBPROC, glMultiTexCoord4iARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD4IVARBPROC, glMultiTexCoord4ivARB, "GL_ARB_multitexture")            \
  X(PFNGLMULTITEXCOORD4SARBPROC, glMultiTexCoord4sARB, "GL_ARB_multitexture")              \
  X(PFNGLMULTITEXCOORD4SVARBPROC, glMultiTexCoord4svARB, "GL_ARB_multitexture")            \
  X(PFNGLLOADTRANSPOSEMATRIXFARBPROC, glLoadTransposeMatrixfARB, "GL_ARB_transpose_matrix") \
  X(PFNGLLOADTRANSPOSEMATRIXDARBPROC, glLoadTransposeMatrixdARB, "GL_ARB_transpose_matrix") \
  X(PFNGLMULTTRANSPOSEMATRIXFARBPROC, glMultTransposeMatrixfARB, "GL_ARB_transpose_matrix") \
  X(PFNGLMULTTRANSPOSEMATRIXDARBPROC, glMultTransposeMatrixdARB, "GL_ARB_transpose_matrix") \
  X(PFNGLPOINTPARAMETERFEXTPROC, glPointParameterfEXT, "GL_EXT_point_parameters")          \
  X(PFNGLPOINTPARAMETERFVEXTPROC, glPointParameterfvEXT, "GL_EXT_point_parameters")        \
  X(PFNGLPOINTPARAMETERFSGISPROC, glPointParameterfSGIS, "GL_SGIS_point_parameters")       \
  X(PFNGLPOINTPARAMETERFVSGISPROC, glPointParameterfvSGIS, "GL_SGIS_point_parameters")     \
  X(PFNGLLOCKARRAYSEXTPROC, glLockArraysEXT, "GL_EXT_compiled_vertex_array")               \
  X(PFNGLUNLOCKARRAYSEXTPROC, glUnlockArraysEXT, "GL_EXT_compiled_vertex_array")           \
  X(PFNGLSECONDARYCOLOR3BEXTPROC, glSecondaryColor3bEXT, "GL_EXT_secondary_color")         \
  X(PFNGLSECONDARYCOLOR3BVEXTPROC, glSecondaryColor3bvEXT, "GL_EXT_secondary_color")       \
  X(PFNGLSECONDARYCOLOR3DEXTPROC, glSecondaryColor3dEXT, "GL_EXT_secondary_color")         \
  X(PFNGLSECONDARYCOLOR3DVEXTPROC, glSecondaryColor3dvEXT, "GL_EXT_secondary_color")       \
  X(PFNGLSECONDARYCOLOR3FEXTPROC, glSecondaryColor3fEXT, "GL_EXT_secondary_color")         \
  X(PFNGLSECONDARYCOLOR3FVEXTPROC, glSecondaryColor3fvEXT, "GL_EXT_secondary_color")       \
  X(PFNGLSECONDARYCOLOR3IEXTPROC, glSecondaryColor3iEXT, "GL_EXT_secondary_color")         \
  X(PFNGLSECONDARYCOLOR3IVEXTPROC, glSecondaryColor3ivEXT, "GL_EXT_secondary_color")       \
  X(PFNGLSECONDARYCOLOR3SEXTPROC, glSecondaryColor3sEXT, "GL_EXT_secondary_color")         \
  X(PFNGLSECONDARYCOLOR3SVEXTPROC, glSecondaryColor3svEXT, "GL_EXT_secondary_color")       \
  X(PFNGLSECONDARYCOLOR3UBEXTPROC, glSecondaryColor3ubEXT, "GL_EXT_secondary_color")       \
  X(PFNGLSECONDARYCOLOR3UBVEXTPROC, glSecondaryColor3ubvEXT, "GL_EXT_secondary_color")     \
  X(PFNGLSECONDARYCOLOR3UIEXTPROC, glSecondaryColor3uiEXT, "GL_EXT_secondary_color")       \
  X(PFNGLSECONDARYCOLOR3UIVEXTPROC, glSecondaryColor3uivEXT, "GL_EXT_secondary_color")     \
  X(PFNGLSECONDARYCOLOR3USEXTPROC, glSecondaryColor3usEXT, "GL_EXT_secondary_color")       \
  X(PFNGLSECONDARYCOLOR3USVEXTPROC, glSecondaryColor3usvEXT, "GL_EXT_secondary_color")     \
  X(PFNGLSECONDARYCOLORPOINTEREXTPROC, glSecondaryColorPointerEXT, "GL_EXT_secondary_color") \
  X(PFNGLFOGCOORDFEXTPROC, glFogCoordfEXT, "GL_EXT_fog_coord")                             \
  X(PFNGLFOGCOORDFVEXTPROC, glFogCoordfvEXT, "GL_EXT_fog_coord")                           \
  X(PFNGLFOGCOORDDEXTPROC, glFogCoorddEXT, "GL_EXT_fog_coord")                             \
  X(PFNGLFOGCOORDDVEXTPROC, glFogCoorddvEXT, "GL_EXT_fog_coord")                           \
  X(PFNGLFOGCOORDPOINTEREXTPROC, glFogCoordPointerEXT, "GL_EXT_fog_coord")

// One pointer per entry point; null until loaded and whenever the driver lacks it. Users check
// a pointer before calling it.
struct TGLEntryPoints {
#define LW_GL_ENTRY_FIELD(type, name, extension) type name = nullptr;
  LW_GL_ENTRY_POINTS(LW_GL_ENTRY_FIELD)
#undef LW_GL_ENTRY_FIELD
};

extern TGLEntryPoints GLExt;

constexpr int GLEntryPointCount = 66;
constexpr int GLExtensionFlagCount = 157;

// The extensions whose presence is recorded, in checking order.
extern const char* const GLExtensionFlagNames[GLExtensionFlagCount];
// Presence of each of those extensions; all false until loaded.
extern bool GLExtensionFlags[GLExtensionFlagCount];

// Index of GL_ARB_multitexture in the flag table: the flag the editor's detail-texture command
// follows.
constexpr int GLFlagARBMultitexture = 7;

// The flag of an extension of the table by name; false for a name the table does not hold.
bool GLExtensionFlag(const char* name);

// Fills the entry points from the current context (via Qt's lookup), then the flags. Without a
// current context every pointer stays null and every flag false.
void LoadGLExtensions();
// Fills the flag table from the current context's extension string.
void ReadGLExtensionFlags();
// Fills the flag table from a given extension string (null or empty: every flag false).
void SetGLExtensionFlags(const char* extensions);

// The names of an extension string split at blanks; runs of blanks give no empty names.
std::vector<std::string> SplitGLExtensionString(const char* extensions);

// Extensions that the loader treats as absent even when the driver offers them, so that the
// behaviour on a driver without them can be seen (tests). Empty by default.
void SetHiddenGLExtensions(const std::vector<std::string>& names);
