// Writes the pictures the 3D views load into the given folder: the sky gradient
// "sky_tones_map2.tga" (columns: time of day, rows: height above the horizon), the sun glow
// "nebula.bmp", the compass rose "compass.bmp" (its first pixel is the transparent colour), the
// detail texture "detail1.tga", the water texture "water.tga" and the default terrain texture
// "terrain.tga". Every picture is computed here; nothing is taken from elsewhere.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/Random.h"
#include "foundation/image/Bitmap32.h"

namespace {

constexpr float Pi = 3.14159265f;

uint32_t Rgb(float r, float g, float b) {
  auto c = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return c(r) | (c(g) << 8) | (c(b) << 16) | 0xFF000000u;
}

float Mix(float a, float b, float t) { return a + (b - a) * t; }

// Midday blue overhead and pale at the horizon; night dark blue; dawn and dusk orange at the
// horizon. Time 0 is just after sunrise, as the sky dome counts it.
void MakeSky(TBitmap32& image) {
  const int W = 64, H = 32;
  image.SetSize(W, H);
  for (int x = 0; x < W; ++x) {
    float t = (x + 0.5f) / W;
    // Daylight 1 while the sun is up (time below 0.55 or above 0.95), fading over 0.05.
    float day = t < 0.5f ? 1.0f : t < 0.6f ? 1 - (t - 0.5f) / 0.1f : t < 0.9f ? 0.0f : (t - 0.9f) / 0.1f;
    float glow = std::exp(-std::pow((t - 0.55f) / 0.05f, 2.0f)) + std::exp(-std::pow((t - 0.95f) / 0.05f, 2.0f));
    for (int y = 0; y < H; ++y) {
      float e = (y + 0.5f) / H;  // row 0 at the horizon
      float r = Mix(Mix(0.75f, 0.25f, e), Mix(0.05f, 0.01f, e), 1 - day);
      float g = Mix(Mix(0.85f, 0.45f, e), Mix(0.07f, 0.02f, e), 1 - day);
      float b = Mix(Mix(0.98f, 0.90f, e), Mix(0.20f, 0.08f, e), 1 - day);
      float h = glow * (1 - e);
      image.SetPixelWord(x, y, Rgb(r + h * 0.8f, g + h * 0.35f, b - h * 0.3f));
    }
  }
}

// A soft round glow: grey levels the sun material turns into alpha.
void MakeNebula(TBitmap32& image) {
  const int N = 64;
  image.SetSize(N, N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float dx = (x + 0.5f) / N * 2 - 1, dy = (y + 0.5f) / N * 2 - 1;
      float v = std::exp(-4.0f * (dx * dx + dy * dy));
      v = v < 0.03f ? 0 : v;
      image.SetPixelWord(x, y, Rgb(v, v, v));
    }
}

// A compass rose on a magenta key colour: a white ring, a red needle pointing to the top (north)
// and a white needle to the bottom.
void MakeCompass(TBitmap32& image) {
  const int N = 64;
  image.SetSize(N, N);
  const uint32_t key = Rgb(1, 0, 1), white = Rgb(1, 1, 1), red = Rgb(0.9f, 0.1f, 0.1f), dark = Rgb(0.15f, 0.15f, 0.2f);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float px = x + 0.5f - N / 2.0f, py = y + 0.5f - N / 2.0f;
      float r = std::sqrt(px * px + py * py);
      uint32_t c = key;
      if (r <= N / 2.0f - 1) c = dark;
      if (r >= N / 2.0f - 5 && r <= N / 2.0f - 1) c = white;
      // Needles: a diamond of half-width 6 around the vertical axis.
      float half = 6 * (1 - std::fabs(py) / (N / 2.0f - 6));
      if (std::fabs(py) < N / 2.0f - 6 && std::fabs(px) <= half) c = py < 0 ? red : white;
      image.SetPixelWord(x, y, c);
    }
  // The first pixel must hold the key colour: the compass texture makes that colour transparent.
  image.SetPixelWord(0, 0, key);
}

// Grey value noise around the middle grey, so modulating by it keeps the terrain's brightness.
void MakeDetail(TBitmap32& image) {
  const int N = 128;
  image.SetSize(N, N);
  TRandom random(1234);
  float lattice[17][17];
  for (auto& row : lattice)
    for (float& v : row) v = random.Next() / float(RandMax);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float fx = x / 8.0f, fy = y / 8.0f;
      int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
      float tx = fx - ix, ty = fy - iy;
      auto at = [&](int i, int j) { return lattice[j % 16][i % 16]; };
      float v = Mix(Mix(at(ix, iy), at(ix + 1, iy), tx), Mix(at(ix, iy + 1), at(ix + 1, iy + 1), tx), ty);
      float fine = random.Next() / float(RandMax);
      float g = 0.82f + 0.12f * v + 0.06f * fine;
      image.SetPixelWord(x, y, Rgb(g, g, g));
    }
}

// Blue ripples that tile.
void MakeWater(TBitmap32& image) {
  const int N = 64;
  image.SetSize(N, N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float u = x * 2 * Pi / N, v = y * 2 * Pi / N;
      float w = 0.5f + 0.25f * std::sin(u * 2 + std::sin(v) * 1.5f) + 0.25f * std::sin(v * 3 + u);
      image.SetPixelWord(x, y, Rgb(0.05f + 0.10f * w, 0.25f + 0.20f * w, 0.65f + 0.30f * w));
    }
}

// Grass green with brown patches, for a world that has not generated its own texture yet.
void MakeTerrain(TBitmap32& image) {
  const int N = 64;
  image.SetSize(N, N);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float u = x * 2 * Pi / N, v = y * 2 * Pi / N;
      float p = 0.5f + 0.5f * std::sin(u * 2) * std::cos(v * 2);
      image.SetPixelWord(x, y, Rgb(Mix(0.25f, 0.45f, p), Mix(0.50f, 0.35f, p), Mix(0.15f, 0.12f, p)));
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <textures folder>\n", argv[0]);
    return 2;
  }
  std::filesystem::path folder(argv[1]);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  struct TEntry {
    const char* Name;
    void (*Make)(TBitmap32&);
    bool Tga;
  };
  const TEntry entries[] = {{"sky_tones_map2.tga", MakeSky, true}, {"nebula.bmp", MakeNebula, false},
                            {"compass.bmp", MakeCompass, false},   {"detail1.tga", MakeDetail, true},
                            {"water.tga", MakeWater, true},        {"terrain.tga", MakeTerrain, true}};
  for (const TEntry& e : entries) {
    TBitmap32 image;
    e.Make(image);
    std::string path = (folder / e.Name).string();
    bool ok = e.Tga ? image.SaveTGA(path, 24) : image.SaveBMP(path);
    if (!ok) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
