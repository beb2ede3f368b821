#pragma once
// What the editor benchmarks share: the benchmark's own folder, the 4097 x 4097 project that they
// save, load and open, the wait for a window's next frame, and the resident-memory reading.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Streams.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "project/HeightMapEditorSettings.h"

using TBenchClock = std::chrono::steady_clock;

inline double SecondsSince(TBenchClock::time_point start) {
  return std::chrono::duration<double>(TBenchClock::now() - start).count();
}

// The temporary folder of this run (the settings file and every saved project live there).
const std::string& BenchFolder();
std::string BenchFile(const std::string& name);

constexpr int32_t ProjectCells = 4097;

// Smooth hills over the whole map, int16 heights between about -8500 and 8500.
void FillHills(TTerrainHeightMap& map);

// The document of a freshly opened 4097 x 4097 project as the editor holds it: the hills, one
// layer "Main Heightmap" holding a copy of them as its mask, a white 64 x 64 texture, default
// scales and viewports. Made once per process.
struct TProjectFixture {
  TProjectFixture();
  TProjectFixture(const TProjectFixture&) = delete;
  TProjectFixture& operator=(const TProjectFixture&) = delete;

  TTerrainHeightMap Map;
  TBitmap32 Texture{true};
  THeightMapEditorSettings Record;
  // The body as WriteProjectBody produces it, and that body deflated at the default level in
  // 32 KB chunks each ended by a sync flush (the container's stream) and in one go.
  TSimpleByteArray Body;
  std::vector<uint8_t> ChunkedStream;
  std::vector<uint8_t> OneGoStream;
  // The project saved once with SaveProjectFile.
  std::string Path;
  int64_t FileBytes = 0;
};
const TProjectFixture& ProjectFixture();
// The saved project alone, without keeping the fixture's memory (for the memory probe).
const std::string& ProjectPath();

// Raw zlib at the default level over the fixture's body, into a buffer the caller sized with
// deflateBound (returns the bytes produced). The chunked form deflates 32 KB at a time with a sync
// flush after each, as the container does; the one-go form finishes the stream in one call.
size_t RawDeflateChunked(const TSimpleByteArray& body, std::vector<uint8_t>& out);
size_t RawDeflateOneGo(const TSimpleByteArray& body, std::vector<uint8_t>& out);
// Raw inflate of a stream into a buffer of the body's size; returns the bytes produced.
size_t RawInflate(const std::vector<uint8_t>& stream, std::vector<uint8_t>& out);

// Runs the event loop until the test holds (true) or the time runs out (false). The loop sleeps
// until events arrive, so the moment the test becomes true is seen at once.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000);

// From /proc/self/status, in bytes.
int64_t ResidentBytes();
int64_t PeakResidentBytes();
// The resident pages of anonymous memory (heap, stacks, driver buffers) and of mapped files
// (the code of the program and its libraries).
int64_t ResidentAnonBytes();
int64_t ResidentFileBytes();

// The memory probe: a fresh process (this program, started again) opens the project in the main
// window and reports what it holds, one "name value" line each.
int RunMemoryProbe(const std::string& projectPath);
constexpr const char* MemoryProbeFlag = "--lw-memory-probe";
