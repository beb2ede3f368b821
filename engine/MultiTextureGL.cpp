#include "engine/MultiTextureGL.h"

#include "engine/GLExtensions.h"

template <class F>
void TMultiTextureGL::OnServerUnit1(F call) {
  if (!GLExt.glActiveTextureARB) return;
  GLExt.glActiveTextureARB(GL_TEXTURE1_ARB);
  call();
  GLExt.glActiveTextureARB(GL_TEXTURE0_ARB);
}

template <class F>
void TMultiTextureGL::OnClientUnit1(F call) {
  if (!GLExt.glClientActiveTextureARB) return;
  GLExt.glClientActiveTextureARB(GL_TEXTURE1_ARB);
  call();
  GLExt.glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

void TMultiTextureGL::Enable(GLenum capability) {
  if (ToUnit0()) glEnable(capability);
  if (ToUnit1()) OnServerUnit1([&] { glEnable(capability); });
}

void TMultiTextureGL::Disable(GLenum capability) {
  if (ToUnit0()) glDisable(capability);
  if (ToUnit1()) OnServerUnit1([&] { glDisable(capability); });
}

void TMultiTextureGL::TexCoord2f(float s, float t) {
  if (ToUnit0()) glTexCoord2f(s, t);
  if (ToUnit1() && GLExt.glMultiTexCoord2fARB) GLExt.glMultiTexCoord2fARB(GL_TEXTURE1_ARB, s, t);
}

void TMultiTextureGL::TexCoord2fv(const float* v) {
  if (ToUnit0()) glTexCoord2fv(v);
  if (ToUnit1() && GLExt.glMultiTexCoord2fvARB) GLExt.glMultiTexCoord2fvARB(GL_TEXTURE1_ARB, v);
}

void TMultiTextureGL::TexCoord3f(float s, float t, float r) {
  if (ToUnit0()) glTexCoord3f(s, t, r);
  if (ToUnit1() && GLExt.glMultiTexCoord3fARB) GLExt.glMultiTexCoord3fARB(GL_TEXTURE1_ARB, s, t, r);
}

void TMultiTextureGL::TexCoord3fv(const float* v) {
  if (ToUnit0()) glTexCoord3fv(v);
  if (ToUnit1() && GLExt.glMultiTexCoord3fvARB) GLExt.glMultiTexCoord3fvARB(GL_TEXTURE1_ARB, v);
}

void TMultiTextureGL::TexCoord4f(float s, float t, float r, float q) {
  if (ToUnit0()) glTexCoord4f(s, t, r, q);
  if (ToUnit1() && GLExt.glMultiTexCoord4fARB) GLExt.glMultiTexCoord4fARB(GL_TEXTURE1_ARB, s, t, r, q);
}

void TMultiTextureGL::TexCoord4fv(const float* v) {
  if (ToUnit0()) glTexCoord4fv(v);
  if (ToUnit1() && GLExt.glMultiTexCoord4fvARB) GLExt.glMultiTexCoord4fvARB(GL_TEXTURE1_ARB, v);
}

void TMultiTextureGL::TexGenf(GLenum coord, GLenum name, float value) {
  if (ToUnit0()) glTexGenf(coord, name, value);
  if (ToUnit1()) OnServerUnit1([&] { glTexGenf(coord, name, value); });
}

void TMultiTextureGL::TexGenfv(GLenum coord, GLenum name, const float* values) {
  if (ToUnit0()) glTexGenfv(coord, name, values);
  if (ToUnit1()) OnServerUnit1([&] { glTexGenfv(coord, name, values); });
}

void TMultiTextureGL::TexGeni(GLenum coord, GLenum name, GLint value) {
  if (ToUnit0()) glTexGeni(coord, name, value);
  if (ToUnit1()) OnServerUnit1([&] { glTexGeni(coord, name, value); });
}

void TMultiTextureGL::TexGeniv(GLenum coord, GLenum name, const GLint* values) {
  if (ToUnit0()) glTexGeniv(coord, name, values);
  if (ToUnit1()) OnServerUnit1([&] { glTexGeniv(coord, name, values); });
}

void TMultiTextureGL::TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
  if (ToUnit0()) glTexCoordPointer(size, type, stride, pointer);
  if (ToUnit1()) OnClientUnit1([&] { glTexCoordPointer(size, type, stride, pointer); });
}

void TMultiTextureGL::EnableClientState(GLenum array) {
  if (ToUnit0()) glEnableClientState(array);
  if (ToUnit1()) OnClientUnit1([&] { glEnableClientState(array); });
}

void TMultiTextureGL::DisableClientState(GLenum array) {
  if (ToUnit0()) glDisableClientState(array);
  if (ToUnit1()) OnClientUnit1([&] { glDisableClientState(array); });
}
