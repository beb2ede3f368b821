#pragma once
// A walk through a compressed picture's own structure before GDAL opens it. The picture libraries
// below GDAL find a picture cut short only when they reach its end, after decoding every row
// before it (seconds, and for a progressive JPEG hundreds of megabytes, for a picture of a few
// hundred kilobytes), so each walk proves cheaply what they would find last.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Deflate makes at most this many bytes of a byte of its stream (a longest match in two bits).
inline constexpr double kMostInflatedPerByte = 1032;

// A PNG whose chunks are already known to be whole (HeaderClaims.cpp), its IDAT chunks holding
// idatBytes: false when its stream inflates to fewer bytes than its rows take (every pass of an
// interlaced picture, each row with its filter byte), fails to inflate, does not end, ends with a
// wrong checksum, or names a filter libpng does not know. The stream is inflated into one reused
// buffer and counted, skipping libpng's filtering and passes, and refused as soon as the bytes
// left could no longer inflate to the rows left.
bool PngStreamHoldsEveryRow(std::FILE* file, uint64_t size, uint64_t idatBytes);

// A JPEG (its first bytes FF D8 FF): false unless its markers run from its start to an end of
// image, each segment inside the file, with one frame of a size other than 0 and at least one
// scan of that frame's components before the end.
bool JpegMarkersWhole(std::FILE* file, uint64_t size);

// The most pixels a GIF's first image may have for GDAL's GIF driver to open the file; it leaves a
// larger one to BIGGIF.
inline constexpr uint64_t kGifDriverMostPixels = 100000000;

// A GIF (its first bytes "GIF87a" or "GIF89a"), held to what the GDAL driver that will open it
// reads (GifLeftToBigGif). Whichever driver it is, false unless its blocks (colour tables,
// extensions) run inside the file to a first image of a size other than 0 whose LZW codes decode,
// as the GIF library decodes them, to its last pixel, its chain of sub-blocks ended. BIGGIF reads
// that image alone, so nothing after it counts. The GIF driver, opening a file of that one image,
// also needs its blocks to run on to the trailer.
bool GifBlocksWhole(std::FILE* file, uint64_t size);

// Whether the import opens the GIF at fileName with BIGGIF alone, which decodes the first image a
// row at a time and reads nothing after it: a first image of more than kGifDriverMostPixels
// pixels, which the GIF driver leaves to BIGGIF, or a file of more images than one, all of which
// the GIF driver would decode as it opens the file though the map takes the first alone. False for
// a file that is not a GIF. `transparent`, where given, is set to the first image's transparent
// colour index (from the graphic control before it), or -1: the GIF driver takes it as the band's
// no-data value, BIGGIF names none.
bool GifLeftToBigGif(const char* fileName, int* transparent = nullptr);

// Whether the installed GDAL hands the 16-bit samples of the PNG at fileName with their two bytes
// swapped. Some versions of its driver do so for an interlaced picture and say nothing, so how it
// reads each kind (interlaced or not) is found out once a process, on a one-pixel picture of a
// known value made in memory, rather than assumed from a version number. False for a file that is
// not a 16-bit PNG.
bool GdalSwapsPngSamples(const char* fileName);

// Swaps back the two bytes of each of n 16-bit samples read into 32-bit integers.
void SwapSampleBytes(int32_t* samples, size_t n);
