#pragma once
// A switchable table of texture-coordinate and texture-state operations that sends each to
// texture unit 0, to unit 1, to both units or nowhere. Materials choose the routing per material;
// a mesh that sends its detail coordinates itself clears the multitexture flag while it draws.
#include <GL/gl.h>

#include <cstdint>

class TMultiTextureGL {
public:
  enum class TRoute : uint8_t { None, Unit0, Unit1, Both };

  void SelectNone() { FRoute = TRoute::None; }
  void SelectUnit0() { FRoute = TRoute::Unit0; }
  // Unit 1 while the multitexture flag is set, else nowhere.
  void SelectUnit1() { FRoute = FMultitexture ? TRoute::Unit1 : TRoute::None; }
  // Both units while the multitexture flag is set, else unit 0.
  void SelectBothUnits() { FRoute = FMultitexture ? TRoute::Both : TRoute::Unit0; }
  void DisableMultitexture() { FMultitexture = false; }
  void EnableMultitexture() { FMultitexture = true; }
  bool MultitextureFlag() const { return FMultitexture; }
  TRoute Route() const { return FRoute; }

  // The OpenGL calls of the same names, routed. The unit-1 forms send nothing while the driver
  // lacks the multitexture entry points.
  void Enable(GLenum capability);
  void Disable(GLenum capability);
  void TexCoord2f(float s, float t);
  void TexCoord2fv(const float* v);
  void TexCoord3f(float s, float t, float r);
  void TexCoord3fv(const float* v);
  void TexCoord4f(float s, float t, float r, float q);
  void TexCoord4fv(const float* v);
  void TexGenf(GLenum coord, GLenum name, float value);
  void TexGenfv(GLenum coord, GLenum name, const float* values);
  void TexGeni(GLenum coord, GLenum name, GLint value);
  void TexGeniv(GLenum coord, GLenum name, const GLint* values);
  void TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
  void EnableClientState(GLenum array);
  void DisableClientState(GLenum array);

private:
  bool ToUnit0() const { return FRoute == TRoute::Unit0 || FRoute == TRoute::Both; }
  bool ToUnit1() const { return FRoute == TRoute::Unit1 || FRoute == TRoute::Both; }
  // Runs a server-state call with unit 1 active, then makes unit 0 active again.
  template <class F>
  static void OnServerUnit1(F call);
  template <class F>
  static void OnClientUnit1(F call);

  TRoute FRoute = TRoute::None;
  bool FMultitexture = true;
};
