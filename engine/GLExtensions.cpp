#include "engine/GLExtensions.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cstring>
#include <set>

TGLEntryPoints GLExt;

const char* const GLExtensionFlagNames[GLExtensionFlagCount] = {
    "GL_3DFX_multisample",
    "GL_3DFX_tbuffer",
    "GL_3DFX_texture_compression_FXT1",
    "GL_APPLE_specular_vector",
    "GL_APPLE_transform_hint",
    "GL_ARB_imaging",
    "GL_ARB_multisample",
    "GL_ARB_multitexture",
    "GL_ARB_texture_border_clamp",
    "GL_ARB_texture_compression",
    "GL_ARB_texture_cube_map",
    "GL_ARB_transpose_matrix",
    "GL_ARB_vertex_blend",
    "GL_ARB_point_parameters",
    "GL_EXT_422_pixels",
    "GL_EXT_abgr",
    "GL_EXT_bgra",
    "GL_EXT_blend_color",
    "GL_EXT_blend_func_separate",
    "GL_EXT_blend_logic_op",
    "GL_EXT_blend_minmax",
    "GL_EXT_blend_subtract",
    "GL_EXT_clip_volume_hint",
    "GL_EXT_cmyka",
    "GL_EXT_color_subtable",
    "GL_EXT_compiled_vertex_array",
    "GL_EXT_convolution",
    "GL_EXT_coordinate_frame",
    "GL_EXT_copy_texture",
    "GL_EXT_cull_vertex",
    "GL_EXT_draw_range_elements",
    "GL_EXT_fog_coord",
    "GL_EXT_histogram",
    "GL_EXT_index_array_formats",
    "GL_EXT_index_func",
    "GL_EXT_index_material",
    "GL_EXT_index_texture",
    "GL_EXT_light_max_exponent",
    "GL_EXT_light_texture",
    "GL_EXT_misc_attribute",
    "GL_EXT_multi_draw_arrays",
    "GL_EXT_multisample",
    "GL_EXT_packed_pixels",
    "GL_EXT_paletted_texture",
    "GL_EXT_pixel_transform",
    "GL_EXT_polygon_offset",
    "GL_EXT_rescale_normal",
    "GL_EXT_scene_marker",
    "GL_EXT_secondary_color",
    "GL_EXT_separate_specular_color",
    "GL_EXT_shared_texture_palette",
    "GL_EXT_stencil_wrap",
    "GL_EXT_subtexture",
    "GL_EXT_texture_color_table",
    "GL_EXT_texture_compression_s3tc",
    "GL_EXT_texture_cube_map",
    "GL_EXT_texture_edge_clamp",
    "GL_EXT_texture_env_add",
    "GL_EXT_texture_env_combine",
    "GL_EXT_texture_filter_anisotropic",
    "GL_EXT_texture_lod_bias",
    "GL_EXT_texture_object",
    "GL_EXT_texture_perturb_normal",
    "GL_EXT_texture3D",
    "GL_EXT_vertex_array",
    "GL_EXT_vertex_weighting",
    "GL_FfdMaskSGIX",
    "GL_HP_convolution_border_modes",
    "GL_HP_image_transform",
    "GL_HP_occlusion_test",
    "GL_HP_texture_lighting",
    "GL_IBM_cull_vertex",
    "GL_IBM_multimode_draw_arrays",
    "GL_IBM_rasterpos_clip",
    "GL_IBM_vertex_array_lists",
    "GL_INGR_color_clamp",
    "GL_INGR_interlace_read",
    "GL_INTEL_parallel_arrays",
    "GL_KTX_buffer_region",
    "GL_MESA_resize_buffers",
    "GL_MESA_window_pos",
    "GL_NV_blend_square",
    "GL_NV_fog_distance",
    "GL_NV_light_max_exponent",
    "GL_NV_register_combiners",
    "GL_NV_texgen_emboss",
    "GL_NV_texgen_reflection",
    "GL_NV_texture_env_combine4",
    "GL_NV_vertex_array_range",
    "GL_NV_multisample_filter_hint",
    "GL_NV_vertex_program",
    "GL_NV_fence",
    "GL_PGI_misc_hints",
    "GL_PGI_vertex_hints",
    "GL_REND_screen_coordinates",
    "GL_SGI_color_matrix",
    "GL_SGI_color_table",
    "GL_SGI_depth_pass_instrument",
    "GL_SGIS_detail_texture",
    "GL_SGIS_fog_function",
    "GL_SGIS_generate_mipmap",
    "GL_SGIS_multisample",
    "GL_SGIS_multitexture",
    "GL_SGIS_pixel_texture",
    "GL_SGIS_point_line_texgen",
    "GL_SGIS_sharpen_texture",
    "GL_SGIS_texture_border_clamp",
    "GL_SGIS_texture_color_mask",
    "GL_SGIS_texture_edge_clamp",
    "GL_SGIS_texture_filter4",
    "GL_SGIS_texture_lod",
    "GL_SGIS_texture_select",
    "GL_SGIS_texture4D",
    "GL_SGIX_async",
    "GL_SGIX_async_histogram",
    "GL_SGIX_async_pixel",
    "GL_SGIX_blend_alpha_minmax",
    "GL_SGIX_calligraphic_fragment",
    "GL_SGIX_clipmap",
    "GL_SGIX_convolution_accuracy",
    "GL_SGIX_depth_texture",
    "GL_SGIX_flush_raster",
    "GL_SGIX_fog_offset",
    "GL_SGIX_fog_scale",
    "GL_SGIX_fragment_lighting",
    "GL_SGIX_framezoom",
    "GL_SGIX_igloo_interface",
    "GL_SGIX_instruments",
    "GL_SGIX_interlace",
    "GL_SGIX_ir_instrument1",
    "GL_SGIX_list_priority",
    "GL_SGIX_pixel_texture",
    "GL_SGIX_pixel_tiles",
    "GL_SGIX_polynomial_ffd",
    "GL_SGIX_reference_plane",
    "GL_SGIX_resample",
    "GL_SGIX_shadow",
    "GL_SGIX_shadow_ambient",
    "GL_SGIX_sprite",
    "GL_SGIX_subsample",
    "GL_SGIX_tag_sample_buffer",
    "GL_SGIX_texture_add_env",
    "GL_SGIX_texture_lod_bias",
    "GL_SGIX_texture_multi_buffer",
    "GL_SGIX_texture_scale_bias",
    "GL_SGIX_vertex_preclip",
    "GL_SGIX_ycrcb",
    "GL_SGIX_ycrcba",
    "GL_SUN_convolution_border_modes",
    "GL_SUN_global_alpha",
    "GL_SUN_triangle_list",
    "GL_SUN_vertex",
    "GL_SUNX_constant_data",
    "GL_WIN_phong_shading",
    "GL_WIN_specular_fog",
    "GL_WIN_swap_hint",
    "WGL_ARB_extensions_string",
};

bool GLExtensionFlags[GLExtensionFlagCount] = {};

namespace {

std::vector<std::string>& HiddenExtensions() {
  static std::vector<std::string> hidden;
  return hidden;
}

bool IsHidden(const std::string& name) {
  const auto& hidden = HiddenExtensions();
  return std::find(hidden.begin(), hidden.end(), name) != hidden.end();
}

// The driver's extensions less the hidden ones; empty without a current context.
std::set<std::string> DriverExtensions() {
  std::set<std::string> names;
  if (!QOpenGLContext::currentContext()) return names;
  const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  for (std::string& name : SplitGLExtensionString(text))
    if (!IsHidden(name)) names.insert(std::move(name));
  return names;
}

void SetFlagsFrom(const std::set<std::string>& names) {
  for (int i = 0; i < GLExtensionFlagCount; ++i) GLExtensionFlags[i] = names.count(GLExtensionFlagNames[i]) != 0;
}

}  // namespace

std::vector<std::string> SplitGLExtensionString(const char* extensions) {
  std::vector<std::string> names;
  if (!extensions) return names;
  std::string current;
  for (const char* p = extensions; *p; ++p) {
    if (*p == ' ') {
      if (!current.empty()) names.push_back(std::move(current));
      current.clear();
    } else {
      current += *p;
    }
  }
  if (!current.empty()) names.push_back(std::move(current));
  return names;
}

void SetGLExtensionFlags(const char* extensions) {
  std::set<std::string> names;
  for (std::string& name : SplitGLExtensionString(extensions))
    if (!IsHidden(name)) names.insert(std::move(name));
  SetFlagsFrom(names);
}

void ReadGLExtensionFlags() { SetFlagsFrom(DriverExtensions()); }

bool GLExtensionFlag(const char* name) {
  for (int i = 0; i < GLExtensionFlagCount; ++i)
    if (std::strcmp(GLExtensionFlagNames[i], name) == 0) return GLExtensionFlags[i];
  return false;
}

void LoadGLExtensions() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  std::set<std::string> names = DriverExtensions();
  auto lookup = [&](const char* name, const char* extension) -> QFunctionPointer {
    if (!context || !names.count(extension)) return nullptr;
    return context->getProcAddress(name);
  };
#define LW_GL_ENTRY_LOAD(type, name, extension) GLExt.name = reinterpret_cast<type>(lookup(#name, extension));
  LW_GL_ENTRY_POINTS(LW_GL_ENTRY_LOAD)
#undef LW_GL_ENTRY_LOAD
  SetFlagsFrom(names);
}

void SetHiddenGLExtensions(const std::vector<std::string>& names) { HiddenExtensions() = names; }
