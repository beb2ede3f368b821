#include "foundation/FileFormats.h"

#include <algorithm>

#include "foundation/Paths.h"
#include "foundation/image/BitmapFiles.h"

std::vector<std::string> ExtensionsOfFilter(const std::string& filter) {
  std::vector<std::string> extensions;
  // Each pattern "*.ext" ends at a separator of patterns or of the filter's parts, or at a name's
  // closing bracket ("(*.kpj)"); "*CATD.DDF" names files by more than their extension.
  for (size_t star = filter.find("*."); star != std::string::npos; star = filter.find("*.", star + 1)) {
    const size_t end = filter.find_first_of(",;|) ", star);
    const std::string extension = filter.substr(star + 1, end == std::string::npos ? end : end - star - 1);
    if (extension != ".*" && extension.size() > 1) extensions.push_back(extension);
  }
  return extensions;
}

const std::vector<std::string>& KnownFileExtensions() {
  static const std::vector<std::string> known = [] {
    std::vector<std::string> all;
    for (const char* filter : {kProjectFileFilter, kObjectFileFilter, kTextureSettingsFilter, kRawFileFilter,
                               kTerragenFilter, kObjectsListFilter, kDarkBasicFilter, kGISFileFilter,
                               BitmapLoadFilter, BitmapSaveFilter, kTypedExportFiles})
      for (std::string& extension : ExtensionsOfFilter(filter)) all.push_back(std::move(extension));
    for (const char* extension : kMeshFileExtensions) all.push_back(extension);
    std::vector<std::string> unique;
    for (const std::string& extension : all)
      if (std::none_of(unique.begin(), unique.end(),
                       [&](const std::string& u) { return HasExtension("a" + u, extension); }))
        unique.push_back(extension);
    return unique;
  }();
  return known;
}

bool IsKnownFileExtension(const std::string& extension) {
  const std::vector<std::string>& known = KnownFileExtensions();
  return std::any_of(known.begin(), known.end(),
                     [&](const std::string& k) { return HasExtension("a" + extension, k); });
}
