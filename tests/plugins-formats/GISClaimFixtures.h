#pragma once
// Raster files of about a kilobyte or less whose headers claim billions of samples, written byte by
// byte (no writer makes such a file), for the GIS import's tests and benchmarks.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lwgis {

// A USGS ASCII DEM of 1036 bytes: its A record and the start of a first profile, nothing more. Its
// corners 30 m apart and a row spacing of 3e-7 claim 21 profiles of 100,000,002 samples, Float32
// (a vertical resolution below 1): 2.1 billion samples, which GDAL reads as a single block.
inline std::vector<uint8_t> ClaimingDem() {
  std::string d(1036, ' ');
  auto put = [&](size_t at, const std::string& s) { d.replace(at, s.size(), s); };
  auto field = [](const std::string& s, size_t width) { return std::string(width - s.size(), ' ') + s; };
  put(144, "     1     1     1    10");  // level 1, profiles, UTM zone 10
  put(528, "     2     2     4");        // metres across and up, four corners
  const char* corners[] = {"500015.0", "4000015.0", "500015.0", "4000045.0",
                           "500075.0", "4000045.0", "500075.0", "4000015.0"};
  for (size_t i = 0; i < 8; ++i) put(546 + 24 * i, field(corners[i], 24));
  put(816, "3.000000D+013.000000D-071.000000D-01");  // spacing across, along, vertical
  put(852, "     1    21");                          // one row of 21 profiles
  put(1024, "     1     1");                         // the first profile's place
  return std::vector<uint8_t>(d.begin(), d.end());
}

// A VTP binary terrain header of 256 bytes and no samples, claiming 6 columns of 1,291,855,104
// Int16 samples over 90 x 60 m; GDAL reads a whole column as one block.
inline std::vector<uint8_t> ClaimingBt() {
  std::vector<uint8_t> b(256, 0);
  auto put = [&](size_t at, const auto& v) { std::memcpy(b.data() + at, &v, sizeof v); };
  std::memcpy(b.data(), "binterr1.3", 10);
  put(10, int32_t(6));
  put(14, int32_t(1291855104));
  put(18, int16_t(2));   // bytes a sample
  put(20, int16_t(0));   // integers
  put(22, int16_t(1));   // metres
  put(26, int16_t(-2));  // no datum given
  put(28, 0.0), put(36, 90.0), put(44, 0.0), put(52, 60.0);  // left, right, bottom, top
  put(62, 1.0f);         // vertical scale
  return b;
}

// A vertical datum grid (.gtx) header of 40 bytes and no samples, big-endian, claiming 303,174,162
// rows of as many Float32 samples; GDAL reserves a whole row's buffer (1.2 GB) as it opens it.
inline std::vector<uint8_t> ClaimingGtx() {
  std::vector<uint8_t> g;
  auto put = [&](auto v) {
    uint8_t bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    for (size_t i = sizeof v; i-- > 0;) g.push_back(bytes[i]);
  };
  put(4000015.0), put(500015.0), put(30.0), put(30.0);  // south-west corner, spacings
  put(int32_t(303174162)), put(int32_t(303174162));      // rows, columns
  return g;
}

}  // namespace lwgis
