#include "plugins/mapwell/RasterImport.h"

#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_srs_api.h>
#include <rawdataset.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "foundation/FileProbe.h"
#include "platform/Dialogs.h"
#include "plugins/mapwell/HeaderClaims.h"
#include "plugins/mapwell/PictureStreams.h"
#include "plugins/mapwell/ReaderProcess.h"
#include "plugins/mapwell/ShellWords.h"

namespace {

struct TDatasetCloser {
  void operator()(GDALDataset* d) const { GDALClose(GDALDataset::ToHandle(d)); }
};
using TDataset = std::unique_ptr<GDALDataset, TDatasetCloser>;

constexpr int32_t kLowestSample = -32767, kHighestSample = 32767;
constexpr int64_t kSampleSteps = int64_t(kHighestSample) - kLowestSample;  // 65534 steps, 65535 samples

// No format GDAL reads keeps a real raster in less than a byte per 4096 samples: a file claiming
// more is a sparse or cut-short file whose missing blocks the reader would invent.
constexpr double kMaxSamplesPerByte = 4096;
// GDAL reads whole native blocks and keeps them in its cache, so one block is what reading a single
// row costs, however small the window read: a whole raster for a USGS DEM, a whole column for a BT.
constexpr double kMaxBlockBytes = 64.0 * 1024 * 1024;
// GDAL's block cache is the process's; left alone it may grow to a twentieth of the machine.
constexpr int64_t kBlockCacheBytes = 64 * 1024 * 1024;

// How raster values become samples. A value is first truncated toward zero, as ever; values that
// fit the map's range are kept as they are. A span that fits the map's 65535 samples is moved onto
// the map's centre by a whole number, so every value keeps a sample of its own and a metre stays a
// metre; only a wider span is spread over the whole range, its ends on the range's ends.
struct TSampleMapping {
  double Lowest = 0;  // the lowest truncated value (when Spread)
  double Shift = 0;   // a whole number: sample = value - Shift
  double Step = 1;     // values a sample stands for (when Spread)
  bool Spread = false;
  int32_t operator()(double v) const {
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    const double sample = Spread ? kLowestSample + std::round((t - Lowest) / Step) : t - Shift;
    if (std::isnan(sample)) return 0;
    return static_cast<int32_t>(std::clamp(sample, double(kLowestSample), double(kHighestSample)));
  }
  bool Identity() const { return !Spread && Shift == 0; }
};

TSampleMapping MappingFor(double lowest, double highest) {
  TSampleMapping m;
  if (!(lowest <= highest)) return m;
  const double low = std::trunc(lowest), high = std::trunc(highest);
  if (low >= kLowestSample && high <= kHighestSample) return m;
  const double span = high - low;
  // Whole numbers stay exact in a double up to 2^53; farther out only spreading is exact enough.
  if (span <= double(kSampleSteps) && std::abs(low) < 0x1p52) {
    m.Shift = low + std::floor(span / 2);
    return m;
  }
  m.Spread = true;
  m.Lowest = low;
  // Never below one: values so far out that they are no longer whole numbers are not spread apart.
  m.Step = std::max(1.0, span / double(kSampleSteps));
  return m;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// One line telling what the import did to the heights, shown only when it moved or spread them.
std::string MappingMessage(const TSampleMapping& m, double lowest, double highest, bool anyMissing,
                           int32_t missingSample) {
  std::string text;
  if (m.Spread) {
    text = "The heights " + Number(std::trunc(lowest)) + " to " + Number(std::trunc(highest)) +
           " were spread over the heightmap's range of -32767 to 32767, one step for every " + Number(m.Step) +
           "; the height scale was multiplied by " + Number(m.Step) + " to match.";
  } else {
    text = std::string("The heights were ") + (m.Shift > 0 ? "lowered" : "raised") + " by " +
           Number(std::abs(m.Shift)) + " to fit the heightmap's range of -32767 to 32767.";
  }
  if (anyMissing) text += " Cells without data were set to " + std::to_string(missingSample) + ".";
  return text;
}

// The bytes the dataset's files hold together (the raster and the side-cars GDAL read with it).
double DatasetBytes(GDALDataset& data, const std::string& fileName) {
  double bytes = 0;
  VSIStatBufL stat;
  char** files = data.GetFileList();
  for (char** f = files; f && *f; ++f)
    if (VSIStatL(*f, &stat) == 0) bytes += double(stat.st_size);
  CSLDestroy(files);
  if (bytes == 0 && VSIStatL(fileName.c_str(), &stat) == 0) bytes = double(stat.st_size);
  return bytes;
}

bool DriverIs(GDALDataset& data, const char* name) {
  const GDALDriver* driver = data.GetDriver();
  return driver && std::strcmp(driver->GetDescription(), name) == 0;
}

// Formats that write every sample as text, in a byte and a separator at the least; a raster of
// theirs missing some of its samples (a DEM's profiles that cover part of its box) still holds a
// sample for every byte, where the others may hold thousands.
bool WrittenAsText(GDALDataset& data) {
  for (const char* name : {"USGSDEM", "AAIGrid", "GRASSASCIIGrid", "GSAG", "ISG"})
    if (DriverIs(data, name)) return true;
  return false;
}

// Text grids that write their samples row by row as words after a header, and how each header
// ends: AAIGrid's, GRASS's and XYZ's at the first line that does not begin with a keyword (XYZ's
// header names its columns), ISG's after its "end_of_head" line, Surfer's after its mark and eight
// numbers. XYZ writes three words a sample, its place and its height: a file missing points is
// taken for one cut short, as GDAL's own writer never leaves any out.
enum class TTextHeader { None, Keywords, EndOfHead, SurferMark };

TTextHeader TextGridHeader(GDALDataset& data) {
  if (DriverIs(data, "AAIGrid") || DriverIs(data, "GRASSASCIIGrid") || DriverIs(data, "XYZ")) return TTextHeader::Keywords;
  if (DriverIs(data, "ISG")) return TTextHeader::EndOfHead;
  if (DriverIs(data, "GSAG")) return TTextHeader::SurferMark;
  return TTextHeader::None;
}

// How a text grid's words after its header stand to its samples.
enum class TTextGridWords {
  Whole,       // a whole word for each sample
  Short,       // fewer words than samples, or (XYZ) more
  InLastWord,  // the file ends inside its last sample's word
};

// Whether a line's first field, its quotes dropped, is a number ("nan" and "inf" among them).
bool IsNumberWord(const std::string& word) {
  std::string bare;
  std::copy_if(word.begin(), word.end(), std::back_inserter(bare), [](char c) { return c != '"'; });
  char* end = nullptr;
  std::strtod(bare.c_str(), &end);
  return !bare.empty() && end == bare.c_str() + bare.size();
}

// Counts a text grid's words after its header against its samples. GDAL reads a text grid cut
// short by searching the whole file for each row it lacks, over a minute for a grid of kilobytes,
// so its words are counted, in one pass over the file, before any row is asked for. A grid of
// cols x rows samples, each written in wordsPerSample words (its height the last). Where a sample
// takes more than one word (XYZ's points, as many words a point as its first line holds, three at
// the least) the file must hold the grid's words and no more: GDAL lays its grid out from the
// points it reads whole, so a file cut inside the first point of a row reads as a grid a row
// shorter, that row's first words left over.
//
// A file that ends inside its last number may have been cut there ("100" left as "10", beside a
// "99"), and no length or spelling of the number tells a cut from a whole one ("...13 14 0" is as
// likely). Every writer of these grids (GDAL's, the GIS programs', a text editor's) ends the last
// row with a line end, so a grid whose file ends right after its last number, without a space or a
// line end, is taken for one cut short: InLastWord.
TTextGridWords CountTextGridWords(TTextHeader header, const std::string& fileName, int64_t cols, int64_t rows,
                                  int64_t wordsPerSample) {
  std::FILE* file = std::fopen(fileName.c_str(), "rb");
  if (!file) return TTextGridWords::Short;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  int64_t needed = cols * rows * wordsPerSample;
  const bool exact = wordsPerSample > 1;
  int64_t words = 0, firstLineWords = 0;
  bool inWord = false, lineStart = true, inHeader = true;
  int headerWords = 0;    // Surfer's mark and its eight numbers
  std::string line;       // the line read so far, while the header lasts
  std::string firstWord;  // a line's first word so far, while it begins with a letter
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    for (size_t i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(buffer[i]);
      const bool space = std::isspace(c) != 0 || c == ',' || c == ';';
      if (inHeader) {
        switch (header) {
          case TTextHeader::Keywords:
            // A header line begins with a field that is not a number (a keyword, or XYZ's column
            // names, quoted or not); the first other line is the first row's, which may begin with
            // a number spelt in letters ("nan", "inf") or quoted.
            if (lineStart && !space) {
              lineStart = false;
              if (std::isalpha(c) || c == '"') {
                firstWord.assign(1, char(std::tolower(c)));
                continue;
              }
              inHeader = false;
            } else if (!firstWord.empty()) {
              if (!space) {
                if (firstWord.size() < 16) firstWord += char(std::tolower(c));
                continue;
              }
              if (IsNumberWord(firstWord)) inHeader = false, words = 1, inWord = true;
              firstWord.clear();
            }
            if (inHeader && c == '\n') lineStart = true;
            break;
          case TTextHeader::EndOfHead:
            if (c == '\n') {
              if (line.rfind("end_of_head", 0) == 0) inHeader = false;
              line.clear();
            } else if (line.size() < 64 && !(line.empty() && space)) {
              line += char(c);
            }
            continue;
          case TTextHeader::SurferMark:
            if (!space && !inWord) ++headerWords;
            inWord = !space;
            if (headerWords > 9) inHeader = false, inWord = false;
            else continue;
            break;
          case TTextHeader::None:
            inHeader = false;
            break;
        }
        if (inHeader) continue;
      }
      if (!space && !inWord) ++words;
      if (c == '\n' && firstLineWords == 0) firstLineWords = words;
      inWord = !space;
    }
    // The last height's word is whole once anything follows it; a grid of one word a sample
    // needs no more of its file.
    if (!exact && (words > needed || (words == needed && !inWord))) return TTextGridWords::Whole;
  }
  // A grid of one sample, spelt in letters, that the file ends in.
  if (IsNumberWord(firstWord)) words = 1, inWord = true;
  if (exact && firstLineWords > wordsPerSample) needed = cols * rows * firstLineWords;
  if (words < needed || (exact && words > needed)) return TTextGridWords::Short;
  return inWord && words == needed ? TTextGridWords::InLastWord : TTextGridWords::Whole;
}

// Whether a file of heights written as text, each in a field of its own (a USGS DEM's), ends
// inside a word written shorter than the word before it: a file cut inside its last number. One
// ending in a space or a line end (a DEM's records are padded with spaces) ends whole.
bool EndsInsideAShortenedWord(const std::string& fileName) {
  std::FILE* file = std::fopen(fileName.c_str(), "rb");
  if (!file) return false;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  char tail[256];
  if (fseeko(file, 0, SEEK_END) != 0) return false;
  const off_t size = ftello(file);
  const off_t from = std::max<off_t>(0, size - off_t(sizeof tail));
  if (fseeko(file, from, SEEK_SET) != 0) return false;
  const size_t n = std::fread(tail, 1, size_t(size - from), file);
  auto space = [&](size_t i) { return std::isspace(static_cast<unsigned char>(tail[i])) != 0; };
  if (n == 0 || space(n - 1)) return false;
  size_t i = n;
  while (i > 0 && !space(i - 1)) --i;
  const size_t last = n - i;
  while (i > 0 && space(i - 1)) --i;
  size_t before = 0;
  while (i > 0 && !space(i - 1)) --i, ++before;
  return last < before;
}

// The bytes of a file, 0 when it cannot be asked.
double FileBytes(const std::string& fileName) {
  VSIStatBufL stat;
  return VSIStatL(fileName.c_str(), &stat) == 0 ? double(stat.st_size) : 0;
}

// The bytes a raw band's samples span in its file: from its first sample's first byte to its last
// sample's end, each step's farthest reach, forward and back, taken from the data's offset.
void RawBandSpan(RawRasterBand& band, double w, double h, double& first, double& end) {
  first = double(band.GetImgOffset());
  double last = first;
  for (const auto& [step, count] : {std::pair{double(band.GetPixelOffset()), w}, std::pair{double(band.GetLineOffset()), h}}) {
    const double reach = step * (count - 1);
    (reach < 0 ? first : last) += reach;
  }
  end = last + GDALGetDataTypeSizeBytes(band.GetRasterDataType());
}

// The length of a raw band's file, from the band's own handle, which seeks before every read it
// makes; negative when it cannot be asked.
double RawBandFileBytes(RawRasterBand& band) {
  VSILFILE* file = band.GetFPL();
  const vsi_l_offset at = VSIFTellL(file);
  if (VSIFSeekL(file, 0, SEEK_END) != 0) return -1;
  const double bytes = double(VSIFTellL(file));
  VSIFSeekL(file, at, SEEK_SET);
  return bytes;
}

// Whether a raster whose bands GDAL reads as raw layouts (each sample at an offset, line and pixel
// step of a file) has every sample of every band inside the band's file: such drivers read what
// lies past a file's end as zeros, ENVI's without a word. raw tells whether every band is so laid
// out; other layouts pass here.
bool RawLayoutFits(GDALDataset& data, bool& raw) {
  raw = true;
  const double w = data.GetRasterXSize(), h = data.GetRasterYSize();
  for (int b = 1; b <= data.GetRasterCount(); ++b) {
    auto* band = dynamic_cast<RawRasterBand*>(data.GetRasterBand(b));
    if (!band || !band->GetFPL()) {
      raw = false;
      continue;
    }
    double first = 0, end = 0;
    RawBandSpan(*band, w, h, first, end);
    if (!(end > first && first >= 0 && end <= RawBandFileBytes(*band))) return false;
  }
  return true;
}

// Raw layouts stated by a text header in a file of its own, and the keys of it that the driver
// would otherwise take defaults for (a type, an order, a band count) that a header cut short may
// have lost: each is stated by every writer of such headers (ENVI's own lists them as required),
// so a header without one is taken for one cut short, never read as another layout. SAGA's header
// states its cell size, value factor and no-data value as well, which GDAL would take as 0, 1 and a
// value of its own; its writer puts TOPTOBOTTOM last, so a header without it has lost its end.
// Byte order matters only to samples of more than a byte, and only there is it required; ENVI's
// interleave only to more than one band. ENVI's header offset is not required: a cut that loses it
// loses the required keys its writer puts after it, and a data file that does not end where the
// layout says is refused by its length (see below). An ESRI header's (EHdr) other keys' loss is seen
// in the data file's length too. An ESRI header's order is read under "BYTEORDER" alone: the installed GDAL reads a header saying
// "BYTE_ORDER I" as big-endian all the same, so such a header is refused, never read swapped.
// Each driver reads its header line by line, as far as the installed GDAL's own reader goes:
// ENVI's to its end but for a line of 10,000 characters or more, where its reading stops; SAGA's
// its first 50 lines, stopping at one longer than 1,000; the others to their end. A key is looked
// for in those lines alone, wherever in the file they lie.
struct TStatedLayout {
  const char* Driver;
  const char* HeaderExtension;
  std::vector<const char*> Keys;        // always stated
  const char* ByteOrderKey = nullptr;   // stated where a sample takes more than a byte
  const char* InterleaveKey = nullptr;  // stated where there is more than one band
  size_t MostLines = 0;                 // the lines the driver reads at most; 0, every line
  size_t LongestLine = 0;               // the longest line it reads on past; 0, any
};
const TStatedLayout kStatedLayouts[] = {
    {"ENVI", ".hdr", {"bands", "data type"}, "byte order", "interleave", 0, 9999},
    {"EHdr", ".hdr", {}, "byteorder"},
    {"SAGA", ".sgrd", {"datafile_offset", "dataformat", "byteorder_big", "cellsize", "z_factor", "nodata_value", "toptobottom"},
     nullptr, nullptr, 50, 1000},
    {"RST", ".rdc", {}},
    {"ERS", ".ers", {}},
};

bool EndsWithNoCase(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         std::equal(end.begin(), end.end(), text.end() - std::ptrdiff_t(end.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// The lines of a header its driver reads, each kept as far as a key and the start of its value
// need, and whether the last of them ends with a line end ("\n", "\r" or both, as GDAL's line
// reader takes each). A last line of spaces alone states nothing, and counts as ended.
struct THeaderLines {
  std::vector<std::string> Lines;
  bool LastEnded = true;
};
THeaderLines ReadHeaderLines(std::FILE* file, const TStatedLayout& layout) {
  constexpr size_t kKept = 1024;
  THeaderLines header;
  std::string line;
  size_t length = 0;  // of the line being read, beyond what is kept too
  // open: the line being read states something; marked: an end-of-file mark (^Z) followed what it
  // states, with nothing stated after it.
  bool afterCr = false, open = false, marked = false;
  std::vector<char> buffer(size_t(1) << 16);
  for (size_t n = 0; (n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
    for (size_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c == '\n' && afterCr) {
        afterCr = false;
        continue;
      }
      afterCr = c == '\r';
      if (c == '\n' || c == '\r') {
        header.Lines.push_back(std::move(line));
        line.clear(), length = 0, open = false, marked = false;
        if (layout.MostLines != 0 && header.Lines.size() == layout.MostLines) return header;
        continue;
      }
      // A line longer than the driver reads ends its reading before it.
      if (layout.LongestLine != 0 && ++length > layout.LongestLine) return header;
      if (line.size() < kKept) line += c;
      // GDAL's line reader ends a line's text at a NUL, and an end-of-file mark (^Z) after the
      // last line end, as old DOS writers leave, states nothing either.
      const bool states = c != ' ' && c != '\t' && c != '\0' && c != '\x1a';
      marked = (marked || (open && c == '\x1a')) && !states;
      open = open || states;
    }
  }
  // A last line whose value an end-of-file mark ends, as old DOS writers end a file, was not cut:
  // GDAL reads its value as the text before the mark, which may stand past the part kept.
  if (const size_t mark = line.find('\x1a'); marked && mark != std::string::npos) line.erase(mark);
  if (!line.empty()) header.Lines.push_back(std::move(line));
  header.LastEnded = !open || marked;
  return header;
}

// Whether one of the header's lines names the key at its start (any case), followed by a space, a
// tab, "=" or ":" as its value's separator, and then a value: a key left without one is a line cut
// short, never a default.
// The key as the stating line spells it, or empty where no line states it.
std::string HeaderStating(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& line : lines) {
    const size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos || begin + key.size() >= line.size()) continue;
    bool same = true;
    for (size_t i = 0; i < key.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(line[begin + i])) == key[i];
    if (same && std::strchr(" \t=:", line[begin + key.size()]) != nullptr &&
        line.find_first_not_of(" \t=:", begin + key.size()) != std::string::npos)
      return line.substr(begin, key.size());
  }
  return {};
}
bool HeaderStates(const std::vector<std::string>& lines, const std::string& key) { return !HeaderStating(lines, key).empty(); }

// Whether a raw layout stated by a header beside its data is the layout the header states in
// full: the header names every key the driver would otherwise default, and the data file ends
// where its last band's samples do, no more than a row's padding after them, as every writer of
// these formats writes it. A header cut short before its type, band count or offset would lay the
// same bytes out otherwise (an Int16 raster read as twice its samples' bytes); the data's length
// tells, and costs nothing. Other layouts pass here. why tells a header refused for ending inside
// its last line, or for stating a key only past where its driver stops reading (GDAL would take
// its default there).
bool StatedLayoutHolds(GDALDataset& data, std::string& why) {
  const TStatedLayout* stated = nullptr;
  for (const TStatedLayout& s : kStatedLayouts)
    if (DriverIs(data, s.Driver)) stated = &s;
  if (!stated) return true;
  const double w = data.GetRasterXSize(), h = data.GetRasterYSize();
  int sampleBytes = 1;
  std::vector<RawRasterBand*> bands;
  for (int b = 1; b <= data.GetRasterCount(); ++b) {
    sampleBytes = std::max(sampleBytes, GDALGetDataTypeSizeBytes(data.GetRasterBand(b)->GetRasterDataType()));
    auto* band = dynamic_cast<RawRasterBand*>(data.GetRasterBand(b));
    if (band && band->GetFPL()) bands.push_back(band);
  }
  // The length is asked only of layouts GDAL reads as raw ones (SAGA's band reads its own).
  if (bands.size() != size_t(data.GetRasterCount())) bands.clear();
  for (RawRasterBand* band : bands) {
    // The farthest end of the bands kept in this band's file.
    double farthest = 0;
    for (RawRasterBand* other : bands) {
      double first = 0, end = 0;
      RawBandSpan(*other, w, h, first, end);
      if (other->GetFPL() == band->GetFPL()) farthest = std::max(farthest, end);
    }
    if (RawBandFileBytes(*band) - farthest >= std::max(1.0, std::abs(double(band->GetLineOffset())))) return false;
  }
  std::vector<const char*> keys(stated->Keys.begin(), stated->Keys.end());
  if (stated->ByteOrderKey && sampleBytes > 1) keys.push_back(stated->ByteOrderKey);
  if (stated->InterleaveKey && data.GetRasterCount() > 1) keys.push_back(stated->InterleaveKey);
  std::string headerName;
  char** files = data.GetFileList();
  for (char** f = files; f && *f; ++f)
    if (EndsWithNoCase(*f, stated->HeaderExtension)) headerName = *f;
  CSLDestroy(files);
  std::FILE* file = headerName.empty() ? nullptr : std::fopen(headerName.c_str(), "rb");
  if (!file) return false;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  const THeaderLines header = ReadHeaderLines(file, *stated);
  // Every writer ends its header with a line end; one cut inside its last line does not, and
  // whatever that line stated ("NODATA_VALUE = 300" cut to "= 30", "TRUE" to "TRU") may read as
  // another value: a header whose last value has no line end after it cannot be told from one
  // cut inside it.
  if (!header.LastEnded) {
    why = "its header ends inside its last line, with no line end after it, as a header cut short does";
    return false;
  }
  for (const char* key : keys) {
    if (HeaderStates(header.Lines, key)) continue;
    if (stated->MostLines == 0 && stated->LongestLine == 0) return false;
    TStatedLayout unbounded = *stated;
    unbounded.MostLines = unbounded.LongestLine = 0;
    std::rewind(file);
    const std::string spelt = HeaderStating(ReadHeaderLines(file, unbounded).Lines, key);
    if (spelt.empty()) return false;
    std::string stops;
    if (stated->MostLines != 0) stops = "its first " + std::to_string(stated->MostLines) + " lines";
    if (stated->LongestLine != 0)
      stops += (stops.empty() ? "" : ", ") + std::string("no line after one longer than ") +
               std::to_string(stated->LongestLine) + " characters";
    why = "its header states " + spelt + " only past where GDAL's reader of it stops (" + stops + ")";
    return false;
  }
  return true;
}

// Whether what the file claims fits what its bytes can hold: the samples the import reads, the whole
// raster, and the native block GDAL reads for any row of the band (with every band, where the bands
// share their blocks), which is held to a fixed size as well.
bool ClaimsFitTheFile(GDALDataset& data, GDALRasterBand& band, const std::string& fileName, double windowSamples) {
  const double bytes = DatasetBytes(data, fileName) * (WrittenAsText(data) ? 1 / kMaxSamplesPerByte : 1);
  const double samples = double(data.GetRasterXSize()) * double(data.GetRasterYSize());
  int bx = 0, by = 0;
  band.GetBlockSize(&bx, &by);
  const double blockSamples = double(std::max(bx, 1)) * double(std::max(by, 1));
  const double blockBytes =
      blockSamples * std::max(1, GDALGetDataTypeSizeBytes(band.GetRasterDataType())) * data.GetRasterCount();
  return windowSamples <= kMaxSamplesPerByte * bytes && samples <= kMaxSamplesPerByte * bytes &&
         blockSamples <= kMaxSamplesPerByte * bytes &&
         blockBytes <= kMaxBlockBytes;
}

// Whether every native block of a GeoTIFF that the window of cols x rows touches lies inside the
// file, each in bytes of its own: a file cut short names blocks past its end, a damaged one blocks
// that share their bytes, and either reads well until the block that fails, after every row before
// it was read. A block without bytes is a sparse one, which the samples' claim bounds already. Every
// block takes an offset and a size in the file (2 bytes each at the least), so a file naming more blocks than that is refused
// before they are counted. Other formats keep no such table.
bool BlocksFitTheFile(GDALDataset& data, GDALRasterBand& band, const std::string& fileName, int64_t cols,
                      int64_t rows) {
  GDALDriver* driver = data.GetDriver();
  if (!driver || std::strcmp(driver->GetDescription(), "GTiff") != 0) return true;
  const double bytes = FileBytes(fileName);
  int bx = 0, by = 0;
  band.GetBlockSize(&bx, &by);
  if (bx < 1 || by < 1) return false;
  const int64_t across = (cols + bx - 1) / bx, down = (rows + by - 1) / by;
  if (double(across) * double(down) > bytes / 4) return false;
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  for (int64_t y = 0; y < down; ++y) {
    for (int64_t x = 0; x < across; ++x) {
      char key[64];
      std::snprintf(key, sizeof key, "BLOCK_OFFSET_%lld_%lld", static_cast<long long>(x), static_cast<long long>(y));
      const char* offset = band.GetMetadataItem(key, "TIFF");
      std::snprintf(key, sizeof key, "BLOCK_SIZE_%lld_%lld", static_cast<long long>(x), static_cast<long long>(y));
      const char* size = band.GetMetadataItem(key, "TIFF");
      const uint64_t at = offset ? std::strtoull(offset, nullptr, 10) : 0;
      const uint64_t length = size ? std::strtoull(size, nullptr, 10) : 0;
      if (at == 0 || length == 0) continue;
      if (double(at) + double(length) > bytes) return false;
      spans.emplace_back(at, length);
    }
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i)
    if (spans[i - 1].first + spans[i - 1].second > spans[i].first) return false;
  return true;
}

// A height the editor can hold: its heights and world are single floats.
bool FiniteHeight(double v) { return std::abs(v) <= double(FLT_MAX); }

// How a cell without data travels in a row: the band's no-data value, a value that is not a number
// and an infinite one alike, so one such cell never stands for a height and the finite heights
// keep their range. Rows of 32-bit integers carry it as their lowest value, rows of doubles as no
// number.
constexpr int32_t kMissingSample = INT32_MIN;

// A raster's value as a row of doubles carries it: rounded to the nearest whole number, as GDAL
// rounds fractional values into integers, its range kept (a UInt32's or Int64's heights beyond
// 2^31 among them); no number for a cell without data.
double WideSample(double v, bool hasNoData, double noData) {
  // The largest float stands for an infinity too: a float band cannot hold one written as text
  // ("inf"), and GDAL reads it as the largest float instead.
  if (!(std::abs(v) < double(FLT_MAX)) || (hasNoData && v == noData)) return NAN;
  return std::round(v);
}

// What a raster tells before its rows: its size, what places and scales its values, and the window
// of it the import reads. Copied whole through the reader's pipe (both ends are this program).
struct TRasterHeader {
  int64_t Width = 0, Height = 0, Cols = 0, Rows = 0;
  double Scale = 1, Offset = 0;
  bool Placed = false;  // whether the raster has a pixel size
  double PixelWidth = 1;
  // The rows of native blocks read once, unsent, before the rows are sent (0: none; the file's
  // layout proved it whole by arithmetic or by counting).
  int64_t ProvenBlockRows = 0;
  // Whether rows come as doubles (a band whose values 32-bit integers cannot all hold) rather than
  // as 32-bit integers, which cost half as much.
  bool Wide = false;
};

// What the import takes from a raster: every row that can land inside the largest map the import
// may ask for, with what places them; or the message telling why it takes nothing. The rows are
// kept in chunks as they come, so memory is taken only for rows the file really gave.
struct TRasterRead : TRasterHeader {
  std::string Refusal;
  std::string RefusalDetails;  // shown on request beside the refusal
  std::vector<std::vector<int32_t>> Chunks;     // rows of 32-bit integers
  std::vector<std::vector<double>> WideChunks;  // or rows of doubles (Wide)
  int64_t ChunkRows = 1;
  double Lowest = INFINITY, Highest = -INFINITY;  // of the heights read, the missing ones aside
  bool AnyMissing = false;
  bool Cancelled = false;
  // How far the reader got: what it was doing if it fell silent.
  enum class TStage { Checking, Opening, Reading } Stage = TStage::Checking;
  // The value of row r's cell c, as the file holds it; no number for a cell without data.
  double Value(int64_t r, int64_t c) const {
    const size_t at = size_t(r % ChunkRows) * size_t(Cols) + size_t(c);
    if (Wide) return WideChunks[size_t(r / ChunkRows)][at];
    const int32_t v = Chunks[size_t(r / ChunkRows)][at];
    return v == kMissingSample ? NAN : double(v);
  }
  std::string BadHeights(const std::string& fileName) const {
    return "The heights of " + fileName + " cannot be imported: its scale " + Number(Scale) + " and offset " +
           Number(Offset) + " do not give finite heights and a positive height scale.";
  }
};

// Keeps GDAL quiet on this thread (its error handlers are each thread's own), noting whether the
// projection library asked for its database, whose messages GDAL passes on after "PROJ: ".
struct TQuietGDAL {
  bool ProjectionsMissed = false;
  TQuietGDAL() { CPLPushErrorHandlerEx(Note, this); }
  ~TQuietGDAL() { CPLPopErrorHandler(); }
  TQuietGDAL(const TQuietGDAL&) = delete;
  TQuietGDAL& operator=(const TQuietGDAL&) = delete;
  static void CPL_STDCALL Note(CPLErr, CPLErrorNum, const char* message) {
    if (std::strncmp(message, "PROJ: ", 6) == 0) static_cast<TQuietGDAL*>(CPLGetErrorHandlerUserData())->ProjectionsMissed = true;
  }
};

// The formats the import offers, by GDAL's driver names: elevation models, grids and pictures.
// Only these drivers ever look at a file, so a damaged file is never probed by a driver of a kind
// nobody imports heights from (NDF's, for one, reads past what it parsed of a 50-byte header).
// GDAL's GIF driver leaves a picture whose first image has over a hundred million pixels to
// BIGGIF, which decodes that image alone, a row at a time; the import gives it a picture of
// several images too. The GIF walk holds each file to what the driver that opens it reads
// (PictureStreams.h).
const char* const kOfferedDrivers[] = {
    "GTiff", "AAIGrid", "GRASSASCIIGrid", "XYZ", "USGSDEM", "SDTS", "DTED", "SRTMHGT", "BT", "HF2",
    "Leveller", "Terragen", "netCDF", "HDF5", "HDF5Image", "HDF4", "HDF4Image", "GSAG", "GSBG", "GS7BG",
    "NWT_GRD", "ERS", "RST", "GTX", "CTable2", "SIGDEM", "ENVI", "EHdr", "HFA", "SAGA", "ISG", "BYN",
    "JPEG", "PNG", "BMP", "GIF", "BIGGIF", "PNM", nullptr};

// The drivers the reader keeps: the offered ones and those they may ask for by name as they read
// (in-memory datasets, virtual ones), which are never asked to open a file.
bool Kept(const char* name) {
  for (const char* const* d = kOfferedDrivers; *d; ++d)
    if (std::strcmp(*d, name) == 0) return true;
  return std::strcmp(name, "MEM") == 0 || std::strcmp(name, "VRT") == 0;
}

// Every other driver is let go, once a process, in the reader alone: GDAL looks every registered
// driver up in the list a file may be opened by, and where each comparison is watched (a fuzzer's)
// that cost most of an open.
void KeepOnlyTheOfferedDrivers() {
  std::vector<GDALDriverH> gone;
  for (int i = 0; i < GDALGetDriverCount(); ++i)
    if (GDALDriverH d = GDALGetDriver(i); !Kept(GDALGetDriverShortName(d))) gone.push_back(d);
  for (GDALDriverH d : gone) {
    GDALDeregisterDriver(d);
    GDALDestroyDriver(d);
  }
}

// Whether the file is named as one of the offered formats names its files (by the extensions
// GDAL lists for each offered driver, in any case).
bool NamedAsOffered(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos) return false;
  const std::string extension = fileName.substr(dot + 1);
  for (const char* const* d = kOfferedDrivers; *d; ++d) {
    GDALDriverH driver = GDALGetDriverByName(*d);
    if (!driver) continue;
    const char* listed = GDALGetMetadataItem(driver, GDAL_DMD_EXTENSIONS, nullptr);
    if (!listed) listed = GDALGetMetadataItem(driver, GDAL_DMD_EXTENSION, nullptr);
    const CPLStringList names(CSLTokenizeString(listed ? listed : ""));
    for (int i = 0; i < names.size(); ++i)
      if (EQUAL(names[i], extension.c_str())) return true;
  }
  return false;
}

// Why a file no offered driver opens is refused, naming it: one named as an offered format names
// its files was that format's, cut or damaged past what its driver recognises; any other is of a
// type the import does not know.
std::string NotOpened(const std::string& fileName) {
  return NamedAsOffered(fileName) ? "The file could not be read: " + fileName : "File type not recognised: " + fileName;
}

// The longest refusal the reader sends, and the longest list beside it; the editor takes no longer
// ones.
constexpr size_t kLongestRefusal = 4096;
constexpr size_t kLongestDetails = size_t(1) << 20;

// A refusal's message, and what it holds out of sight until asked for (a list that scrolls).
struct TRefusal {
  std::string Text, Details;
};

// The first bytes of UTF-8 text, cut at a character's start, "..." after them when any are left.
std::string Shortened(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes) + "...";
}

// GDAL names a raster of a file with the file's name between double quotes (NETCDF:"path":variable)
// and has no way to write a double quote inside them, so a file or folder named with one cannot be
// named at all, nor a raster whose own name holds one.
bool NameableByGdal(const std::string& rasterName) {
  return std::count(rasterName.begin(), rasterName.end(), '"') <= 2;
}

// Why a file GDAL opens as several rasters, each a subdataset of its own (a netCDF file's
// variables, an HDF5 file's data sets), is refused: the import takes the bands of one raster and
// asks for no choice, so the message tells how many rasters the file holds, names the first few and
// tells how to import one; its details list every raster with the gdal_translate command that saves
// it as a file of its own. A file may hold hundreds: listed in the message itself they grew its box
// far past the screen, its OK out of reach. The commands stay in the details, whose text is shown
// as it is, because the message's text may be given places to wrap long words at, and a command
// copied with those in it would not run. Empty for a file that names none.
TRefusal SeveralRasters(GDALDataset& data, const std::string& fileName) {
  constexpr size_t kNamedInTheMessage = 3, kLongestNamed = 100;
  const CPLStringList list(CSLDuplicate(data.GetMetadata("SUBDATASETS")));
  std::vector<std::pair<std::string, std::string>> rasters;  // each one's name for GDAL, its description
  for (int i = 1;; ++i) {
    const char* name = list.FetchNameValue(("SUBDATASET_" + std::to_string(i) + "_NAME").c_str());
    if (!name) break;
    const char* description = list.FetchNameValue(("SUBDATASET_" + std::to_string(i) + "_DESC").c_str());
    rasters.emplace_back(name, description && *description ? description : name);
  }
  if (rasters.empty()) return {};
  std::string named;
  const size_t shown = std::min(rasters.size(), kNamedInTheMessage);
  for (size_t i = 0; i < shown; ++i) named += (i == 0 ? "" : "; ") + Shortened(rasters[i].second, kLongestNamed);
  if (shown < rasters.size())
    named += " and " + std::to_string(rasters.size() - shown) + " more, each listed under Show Details";
  const bool nameable = fileName.find('"') == std::string::npos;
  TRefusal refusal;
  refusal.Text = "The file could not be imported: " + fileName + " holds " + std::to_string(rasters.size()) +
                 " rasters, and the import reads a file of one: " + named + ". ";
  if (nameable) {
    refusal.Text += "To import one, save it as a file of its own with GDAL's command gdal_translate, as Show Details "
                    "gives it for each raster (run in the folder the file is to be saved in), and import that file.";
  } else {
    refusal.Text += "GDAL cannot name a raster of a file whose name, or its folder's, holds a double quote (\"): "
                    "rename the file or its folder, then import it again for the way to save one as a file of its own.";
  }
  // A name too long for a message is refused as any file no raster is read from.
  if (refusal.Text.size() > kLongestRefusal) return {};
  std::vector<std::string> rasterNames;
  for (const auto& r : rasters) rasterNames.push_back(r.first);
  const std::vector<std::string> saved = SuggestedFileNames(rasterNames);
  refusal.Details = nameable ? "The rasters " + fileName + " holds, each with the command that saves it as a file of its own:\n"
                             : "The rasters " + fileName + " holds:\n";
  for (size_t i = 0; i < rasters.size(); ++i) {
    std::string line = rasters[i].second;
    if (nameable && NameableByGdal(rasters[i].first))
      line += ": gdal_translate " + ShellWord(rasters[i].first) + " " + ShellWord(saved[i]);
    else if (nameable)
      line += ": GDAL cannot name it, as its name holds a double quote (\")";
    line += "\n";
    if (refusal.Details.size() + line.size() + 32 > kLongestDetails) {
      refusal.Details += "and " + std::to_string(rasters.size() - i) + " more\n";
      break;
    }
    refusal.Details += line;
  }
  return refusal;
}

// What the reader process sends: that the file's header passed and GDAL opens it, then a refusal,
// or the header, then each row, each after a mark.
enum TReaderMark : char { kOpening = 'o', kRefused = 'R', kHeader = 'H', kRow = 'r', kUnreadable = 'x', kProven = 'p' };

// A refusal goes as its text, then its details (often none), each after its length.
void SendRefusal(TReaderOutput& out, const std::string& text, const std::string& details = {}) {
  const uint32_t length = uint32_t(text.size()), detailsLength = uint32_t(details.size());
  const char mark = kRefused;
  if (out.Write(&mark, 1) && out.Write(&length, sizeof length) && out.Write(text.data(), text.size()) &&
      out.Write(&detailsLength, sizeof detailsLength))
    out.Write(details.data(), details.size());
}

// In the reader process: opens the raster for a map of w x h at (startX, startY) and sends its
// header and rows. False, sending nothing, when no offered driver opens it and the projection
// library missed its database (the caller may try again with it).
bool SendRaster(TReaderOutput& out, const std::string& fileName, int64_t startX, int64_t startY, int64_t w,
                int64_t h, bool retryWithoutProjections) {
  TQuietGDAL quiet;
  // A GIF the GIF driver would decode beyond the image the map takes goes to BIGGIF alone, which
  // reads that image a row at a time (PictureStreams.h).
  static const char* const kBigGif[] = {"BIGGIF", nullptr};
  int gifTransparent = -1;
  const char* const* drivers = GifLeftToBigGif(fileName.c_str(), &gifTransparent) ? kBigGif : kOfferedDrivers;
  TDataset data(GDALDataset::FromHandle(GDALOpenEx(fileName.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr)));
  if (!data) {
    if (retryWithoutProjections && quiet.ProjectionsMissed) return false;
    SendRefusal(out, NotOpened(fileName));
    return true;
  }
  TRasterHeader head;
  const int64_t rx = head.Width = data->GetRasterXSize(), ry = head.Height = data->GetRasterYSize();
  const int bands = data->GetRasterCount();
  if (rx < 1 || ry < 1 || bands < 1) {
    const TRefusal several = bands < 1 ? SeveralRasters(*data, fileName) : TRefusal();
    if (several.Text.empty())
      SendRefusal(out, NotOpened(fileName));
    else
      SendRefusal(out, several.Text, several.Details);
    return true;
  }
  const int64_t needW = rx + startX, needH = ry + startY;

  // Each band overwrites every sample the one before wrote, so the heights are the last band's.
  GDALRasterBand* band = data->GetRasterBand(bands);
  head.Offset = band->GetOffset();
  head.Scale = band->GetScale();
  // The no-data value as the band's own type keeps it, so a Float32 band's cells match it.
  int hasNoData = 0;
  double noData = band->GetNoDataValue(&hasNoData);
  // BIGGIF names no transparent colour where the GIF driver takes it as no data: the cells of that
  // colour are left without a height whichever driver reads the picture.
  if (!hasNoData && gifTransparent >= 0) {
    hasNoData = 1;
    noData = gifTransparent;
  }
  if (band->GetRasterDataType() == GDT_Float32 && std::abs(noData) <= double(FLT_MAX)) noData = double(float(noData));
  // Some GDAL versions hand an interlaced 16-bit PNG's samples with their bytes swapped.
  const bool swapped =
      band->GetRasterDataType() == GDT_UInt16 && DriverIs(*data, "PNG") && GdalSwapsPngSamples(fileName.c_str());
  const int64_t cols = head.Cols =
      std::min(rx, std::max<int64_t>(0, std::max(w, std::min(needW, kMaxImportSide)) - startX));
  const int64_t rows = head.Rows =
      cols == 0 ? 0 : std::min(ry, std::max<int64_t>(0, std::max(h, std::min(needH, kMaxImportSide)) - startY));
  // Every sample read comes from the file's bytes: a claim beyond them is refused before any read,
  // which would cost time and memory far beyond what the file holds.
  const std::string unreadable = "The file could not be read: " + fileName;
  if (!ClaimsFitTheFile(*data, *band, fileName, double(cols) * double(rows)) ||
      !BlocksFitTheFile(*data, *band, fileName, cols, rows)) {
    SendRefusal(out, unreadable);
    return true;
  }
  // A file is proved whole before a row is sent, each layout in its cheapest way: a raw layout by
  // arithmetic, a text grid by counting its words, any other (compressed, or laid out by its
  // driver alone) by reading every native block of the window once, in the file's order, each let
  // go as soon as it reads, outside GDAL's block cache. Reading rows instead converts every sample
  // and churns the cache; reading the last row first makes GDAL search a cut text grid for over a
  // minute, and decompress a sequential picture twice.
  bool raw = false;
  const TTextHeader text = TextGridHeader(*data);
  const TTextGridWords words = text == TTextHeader::None ? TTextGridWords::Whole
                                                         : CountTextGridWords(text, fileName, rx, ry, DriverIs(*data, "XYZ") ? 3 : 1);
  if (words == TTextGridWords::InLastWord) {
    SendRefusal(out, unreadable + ": it ends inside its last number, with no line end after it, as a file cut short does.");
    return true;
  }
  std::string headerWhy;
  const bool stated = StatedLayoutHolds(*data, headerWhy);
  if (!headerWhy.empty()) {
    SendRefusal(out, unreadable + ": " + headerWhy + ".");
    return true;
  }
  if (!RawLayoutFits(*data, raw) || !stated ||
      (DriverIs(*data, "USGSDEM") && EndsInsideAShortenedWord(fileName)) || words == TTextGridWords::Short) {
    SendRefusal(out, unreadable);
    return true;
  }
  int bx = 0, by = 0;
  band->GetBlockSize(&bx, &by);
  bx = std::max(bx, 1), by = std::max(by, 1);
  const int64_t across = (cols + bx - 1) / bx;
  // A PNG's stream was inflated whole before GDAL opened it (its chunks' checksums, every row and
  // filter byte): reading its blocks again would only decode the picture twice. Damage the walk
  // cannot see (the stream's own checksum) still fails the row read, whose rows are held until
  // the read is whole.
  // A GIF's codes were followed to the last pixel of every image its driver reads: the GIF driver
  // holds them decoded already, and BIGGIF, decoding a row at a time, would decode the picture
  // twice, going back to its first row through a copy it writes to the current folder.
  const bool provenWhole = raw || text != TTextHeader::None || DriverIs(*data, "PNG") || DriverIs(*data, "GIF") ||
                           DriverIs(*data, "BIGGIF");
  head.ProvenBlockRows = provenWhole ? 0 : (rows + by - 1) / by;
  const GDALDataType type = band->GetRasterDataType();
  head.Wide = GDALDataTypeIsFloating(type) || GDALDataTypeIsComplex(type) || GDALGetDataTypeSizeBits(type) > 32 ||
              type == GDT_UInt32;
  double transform[6] = {0, 1, 0, 0, 0, 1};
  head.Placed = data->GetGeoTransform(transform) == CE_None;
  head.PixelWidth = transform[1];
  const char mark = kHeader;
  if (!out.Write(&mark, 1) || !out.Write(&head, sizeof head)) return true;
  const char failed = kUnreadable;
  if (head.ProvenBlockRows > 0) {
    // Left unset: the driver writes it, and a claim's pages are touched only where it does.
    const size_t sample = size_t(std::max(1, GDALGetDataTypeSizeBytes(band->GetRasterDataType())));
    const auto block = std::make_unique_for_overwrite<uint8_t[]>(size_t(bx) * size_t(by) * sample);
    // Damage lies most often near a file's end (a download cut short, a last block written badly),
    // so a GeoTIFF's blocks, each found through its own offset, are read from the last back, which
    // finds it after a few. Other drivers are read forward, the order they are written for:
    // pictures decode their rows in order alone (a row before the last one read starts the
    // decoding over), and some keep a row between reads that a read backward leaves stale (SIGDEM's
    // gave no-data rows after one).
    const bool fromTheEnd = DriverIs(*data, "GTiff");
    for (int64_t i = 0; i < head.ProvenBlockRows; ++i) {
      const int64_t y = fromTheEnd ? head.ProvenBlockRows - 1 - i : i;
      for (int64_t x = 0; x < across; ++x) {
        if (band->ReadBlock(int(x), int(y), block.get()) != CE_None) {
          out.Write(&failed, 1);
          return true;
        }
      }
      const char proven = kProven;
      if (!out.Write(&proven, 1)) return true;
    }
  }
  // Integer bands that 32-bit integers hold are read as such, every value exact and none missing
  // but the no-data value. Any other band is read as doubles, which hold every value of every
  // type to 2^53 and the range of all, so a floating-point raster's cells without a number are
  // told apart from its heights and a UInt32's or Int64's heights beyond 2^31 keep theirs; a
  // fractional height is then rounded to the nearest whole value before its scale and offset
  // apply. Each row goes to the editor as soon as it is read.
  const bool integers = !head.Wide;
  std::vector<int32_t> row(integers ? size_t(std::max<int64_t>(cols, 1)) : 0);
  std::vector<double> values(integers ? 0 : size_t(std::max<int64_t>(cols, 1)));
  for (int64_t r = 0; r < rows; ++r) {
    const CPLErr read = integers
                            ? band->RasterIO(GF_Read, 0, int(r), int(cols), 1, row.data(), int(cols), 1, GDT_Int32, 0, 0)
                            : band->RasterIO(GF_Read, 0, int(r), int(cols), 1, values.data(), int(cols), 1, GDT_Float64, 0, 0);
    if (read != CE_None) {
      out.Write(&failed, 1);
      return true;
    }
    if (swapped) SwapSampleBytes(row.data(), size_t(cols));
    // A raw layout's driver reads what lies past its file's end as zeros (ENVI's without a word):
    // a file that shrank after it was measured, while it was being read, is refused, never read
    // with rows it no longer holds.
    bool stillRaw = false;
    if (raw && !RawLayoutFits(*data, stillRaw)) {
      out.Write(&failed, 1);
      return true;
    }
    const char rowMark = kRow;
    if (!out.Write(&rowMark, 1)) return true;
    if (integers) {
      for (size_t c = 0; c < size_t(cols); ++c)
        row[c] = hasNoData && double(row[c]) == noData ? kMissingSample : std::max(row[c], kMissingSample + 1);
      if (!out.Write(row.data(), size_t(cols) * sizeof(int32_t))) return true;
    } else {
      for (size_t c = 0; c < size_t(cols); ++c) values[c] = WideSample(values[c], hasNoData != 0, noData);
      if (!out.Write(values.data(), size_t(cols) * sizeof(double))) return true;
    }
  }
  return true;
}

// Reads what the reader process sends for the file into read; false when the process ended
// before the answer was whole (it crashed, or ran out of its limits).
bool ListenToReader(TReaderInput& in, const std::string& fileName, int64_t startX, TRasterRead& read,
                    TProgress* progress) {
  int64_t received = 0, expected = 0;  // rows proven and received, of the marks to come
  // A cancel ends the read where it is: the reader is ended and nothing is kept.
  auto going = [&] {
    if (progress && !progress->Step(received, expected)) read.Cancelled = true;
    return !read.Cancelled;
  };
  if (progress) in.Waiting = going;
  char mark = 0;
  if (!in.Read(&mark, 1)) return false;
  if (mark == kOpening) {
    read.Stage = TRasterRead::TStage::Opening;
    if (!in.Read(&mark, 1)) return false;
  }
  if (mark == kRefused) {
    uint32_t length = 0, detailsLength = 0;
    if (!in.Read(&length, sizeof length) || length > kLongestRefusal) return false;
    read.Refusal.resize(length);
    if (!in.Read(read.Refusal.data(), length)) return false;
    if (!in.Read(&detailsLength, sizeof detailsLength) || detailsLength > kLongestDetails) return false;
    read.RefusalDetails.resize(detailsLength);
    return in.Read(read.RefusalDetails.data(), detailsLength);
  }
  if (mark != kHeader || !in.Read(static_cast<TRasterHeader*>(&read), sizeof(TRasterHeader))) return false;
  read.Stage = TRasterRead::TStage::Reading;
  // The heights are value x scale + offset and the height scale is the scale's: each must be a
  // finite number, the scale a positive one. The map is left as it was otherwise.
  if (!(std::isfinite(read.Scale) && read.Scale > 0 && FiniteHeight(read.Offset))) {
    read.Refusal = read.BadHeights(fileName);
    return true;
  }
  // The extent the pixel size gives must be a finite, positive width.
  const float tileSize = static_cast<float>(double(read.Width + startX) * read.PixelWidth);
  if (read.Placed && !(std::isfinite(read.PixelWidth) && std::isfinite(tileSize) && tileSize > 0)) {
    read.Refusal = "The extent of " + fileName + " cannot be imported: its pixel size " + Number(read.PixelWidth) +
                   " does not give a finite, positive terrain width.";
    return true;
  }
  const std::string unreadable = "The file could not be read: " + fileName;
  const int64_t cols = read.Cols;
  expected = read.ProvenBlockRows + read.Rows;
  for (int64_t r = 0; r < read.ProvenBlockRows; ++r) {
    if (!in.Read(&mark, 1)) return false;
    if (mark != kProven) {
      read.Refusal = unreadable;
      return true;
    }
    received = r + 1;
    if (!going()) return false;
  }
  read.ChunkRows = std::max<int64_t>(1, (int64_t(4) << 20) / std::max<int64_t>(cols, 1));
  for (int64_t r = 0; r < read.Rows; ++r) {
    if (!in.Read(&mark, 1)) return false;
    if (mark != kRow) {
      read.Refusal = unreadable;
      return true;
    }
    // Each row into the chunk it belongs to, made as the chunk's first row comes.
    const auto receive = [&](auto& chunks) {
      using TSample = typename std::decay_t<decltype(chunks)>::value_type::value_type;
      if (r % read.ChunkRows == 0) {
        try {
          chunks.emplace_back().resize(size_t(std::min(read.ChunkRows, read.Rows - r)) * size_t(cols));
        } catch (const std::bad_alloc&) {
          read.Refusal = "There is not enough memory to import " + fileName;
          return false;
        }
      }
      TSample* row = chunks.back().data() + size_t(r % read.ChunkRows) * size_t(cols);
      return in.Read(row, size_t(cols) * sizeof(TSample));
    };
    if (!(read.Wide ? receive(read.WideChunks) : receive(read.Chunks))) return !read.Refusal.empty();
    ++received;
    if (!going()) return false;
    for (int64_t c = 0; c < cols; ++c) {
      const double value = read.Value(r, c);
      if (std::isnan(value)) {
        read.AnyMissing = true;
        continue;
      }
      const double v = value * read.Scale + read.Offset;
      if (!FiniteHeight(v)) {
        read.Refusal = read.BadHeights(fileName);
        return true;
      }
      read.Lowest = std::min(read.Lowest, v);
      read.Highest = std::max(read.Highest, v);
    }
  }
  return true;
}

// The import reads heights and extents, never a projection, yet drivers such as ENVI's search the
// whole projection database for the best match of a projection a header names, a third of a
// second for a name the database lacks. Files are opened with the database looked for where no
// file can be (under a device), so every such search ends at once and the projection stays empty.
// The reader process that finds the database missing may open it, and ends with it (see
// ImportRaster).
// The paths are GDAL's, which outlive this module's statics when it is unloaded and loaded again,
// so the database is asked back by going back to the places PROJ looks by itself.
const char* const kNoProjectionDatabase[] = {"/dev/null", nullptr};

// The one thread of a process that opens files with the projection database. Its projection
// context keeps the database open once it found it, so only the first such file pays for opening
// it (a tenth of a second, seconds under a sanitizer on a loaded machine), and no other thread's
// context ever reaches it. A child process forked from one that had the thread has none, so each
// process makes its own. The thread waits for work as long as its process lives and is never
// joined, so its state is never destroyed under it.
class TProjectionThread {
public:
  // Runs job on the thread and returns when it is done; false when no thread could be started.
  static bool Run(const std::function<void()>& job) {
    static TProjectionThread* current = nullptr;
    static pid_t owner = 0;
    if (!current || owner != getpid()) {
      try {
        // Deliberately never freed (see above); a copy a fork left behind is a parent's.
        current = std::make_unique<TProjectionThread>().release();
      } catch (const std::system_error&) {
        return false;
      }
      owner = getpid();
    }
    std::unique_lock<std::mutex> lock(current->Lock);
    current->Job = &job;
    current->Changed.notify_all();
    current->Changed.wait(lock, [] { return current->Job == nullptr; });
    return true;
  }
  TProjectionThread() { std::thread([this] { Serve(); }).detach(); }

private:
  void Serve() {
    std::unique_lock<std::mutex> lock(Lock);
    for (;;) {
      Changed.wait(lock, [this] { return Job != nullptr; });
      (*Job)();
      Job = nullptr;
      Changed.notify_all();
    }
  }
  std::mutex Lock;
  std::condition_variable Changed;
  const std::function<void()>* Job = nullptr;
};

}  // namespace

const char* const* OfferedRasterDrivers() { return kOfferedDrivers; }

std::vector<std::string> SuggestedFileNames(const std::vector<std::string>& rasterNames) {
  constexpr size_t kLongestName = 255;  // bytes, as Linux file systems hold
  const std::string extension = ".tif";
  // The first bytes of a name, at most the given count, cut where a UTF-8 character starts.
  const auto cut = [](const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
  };
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string& raster : rasterNames) {
    // The raster's own name, after the last ":"; a file name holds any letter but "/" and NUL, and
    // one starting with "-" would be read by the command as an option.
    std::string stem;
    for (const char c : raster.substr(raster.rfind(':') + 1)) {
      if (c == '"' && stem.empty()) continue;  // a name GDAL quotes
      stem += c == '/' || c == '\0' ? '_' : c;
    }
    while (!stem.empty() && (stem[0] == '_' || stem[0] == '-')) stem.erase(0, 1);
    if (stem.empty() || stem == "." || stem == "..") stem = "raster";
    std::string name = cut(stem, kLongestName - extension.size()) + extension;
    for (int n = 2; taken.count(name); ++n) {
      const std::string tail = "_" + std::to_string(n) + extension;
      name = cut(stem, kLongestName - tail.size()) + tail;
    }
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

void ImportRaster(TPluginHostTable& host, const std::string& fileName, int32_t startX, int32_t startY,
                  TRasterReadProgress* progress, TRasterReader reader, const TReaderLimits& limits) {
  // A FIFO or device would block the reader before any driver could refuse it.
  if (const std::string why = WhyNotAFileToRead(fileName); !why.empty()) {
    MessageDlg("The file could not be read: " + fileName + ": " + why + ".", TMsgDlgType::Error, mbOK);
    return;
  }
  // GDAL's drivers are registered once a process: a registration looks for driver plug-ins on
  // the disk again each time.
  static std::once_flag configured;
  std::call_once(configured, [] {
    GDALAllRegister();
    GDALSetCacheMax64(kBlockCacheBytes);
    OSRSetPROJSearchPaths(kNoProjectionDatabase);
  });
  startX = std::max<int32_t>(startX, 0);
  startY = std::max<int32_t>(startY, 0);
  int64_t w = host.GetHeightMapWidth(), h = host.GetHeightMapHeight();
  const TScratchFolder scratch;
  if (scratch.Path().empty()) {
    MessageDlg("The file could not be read: " + fileName +
                   ": no folder for the reader's working files could be made in the temporary folder (TMPDIR, /tmp or /var/tmp).",
               TMsgDlgType::Error, mbOK);
    return;
  }
  TRasterRead read;
  const auto work = [&](TReaderOutput& out) {
    static std::once_flag kept;
    std::call_once(kept, [] {
      KeepOnlyTheOfferedDrivers();
      // libjpeg fills what a JPEG cut short lacks with grey and only warns: a failed read here.
      CPLSetConfigOption("GDAL_ERROR_ON_LIBJPEG_WARNING", "TRUE");
    });
    // A driver that keeps a working copy (BIGGIF going back over an interlaced picture) writes it
    // into the reader's own folder, never into the folder the program was started from, and
    // nothing of it outlives the read. A reader in this process forgets the folder as it goes.
    CPLSetConfigOption("CPL_TMPDIR", scratch.Path().c_str());
    struct TForgetFolder {
      ~TForgetFolder() { CPLSetConfigOption("CPL_TMPDIR", nullptr); }
    } forget;
    // Some drivers' libraries spend far beyond a file's bytes on its header's claims while GDAL
    // opens it, before anything here could look at what it opened. The look may read far into
    // the file, so it is the reader's, never the editor's.
    if (std::string why; !HeaderClaimsFit(fileName, &why)) {
      SendRefusal(out, "The file could not be read: " + fileName + (why.empty() ? "" : ": " + why + "."));
      return;
    }
    const char opening = kOpening;
    if (!out.Write(&opening, 1)) return;
    if (!SendRaster(out, fileName, startX, startY, w, h, true)) {
      // A driver may refuse a file whose projection it cannot look up (SIGDEM's needs the EPSG
      // code a file names): such a file is opened once more with the projection database, on the
      // thread kept for it; the database is put away again for the reads that follow here.
      OSRSetPROJSearchPaths(nullptr);
      if (!TProjectionThread::Run([&] { SendRaster(out, fileName, startX, startY, w, h, false); }))
        SendRefusal(out, NotOpened(fileName));
      OSRSetPROJSearchPaths(kNoProjectionDatabase);
    }
  };
  // A reader ended for its silence, or by a crash, is refused saying what it was doing: GDAL's open
  // of a file of a great many objects may run for minutes without a word, or crash.
  const auto doing = [&] {
    using TStage = TRasterRead::TStage;
    return read.Stage == TStage::Checking  ? "while the file's structure was checked"
           : read.Stage == TStage::Opening ? "while GDAL opened the file"
                                           : "while GDAL read its rows";
  };
  const auto listen = [&](TReaderInput& in) {
    if (ListenToReader(in, fileName, startX, read, progress)) return true;
    if (in.Silent)
      read.Refusal = "The file could not be read: " + fileName + ": the reader gave no sign of life for " +
                     std::to_string(limits.IdleSeconds) + " s " + doing() + ".";
    return false;
  };
  // GDAL's drivers, and the libraries below them, read the file in a process of their own: a crash
  // or a runaway claim there costs the import, never the editor and its document.
  int crashSignal = 0;
  const bool whole = reader == TRasterReader::Process ? RunReaderProcess(work, listen, limits, &crashSignal)
                                                      : RunReaderInProcess(work, listen);
  if (progress) progress->Finished();
  if (read.Cancelled) return;
  if (read.Refusal.empty() && !whole && crashSignal != 0) {
    const std::string ended = crashSignal == SIGXCPU ? "the reader spent its " + std::to_string(limits.CpuSeconds) + " s of processor time"
                                                     : "the reader crashed (" + std::string(strsignal(crashSignal)) + ")";
    read.Refusal = "The file could not be read: " + fileName + ": " + ended + " " + doing() + ".";
  }
  if (read.Refusal.empty() && !whole) read.Refusal = "The file could not be read: " + fileName;
  if (!read.Refusal.empty()) {
    TMessageRequest message{read.Refusal, "", TMsgDlgType::Error, mbOK};
    message.Details = read.RefusalDetails;
    Dialogs().ShowMessage(message);
    return;
  }
  const int64_t needW = read.Width + startX, needH = read.Height + startY;
  const int64_t cols = read.Cols, rows = read.Rows;
  const TSampleMapping mapping = MappingFor(read.Lowest, read.Highest);
  // The height scale goes with the step, so a sample times the height scale stays what the band's
  // scale makes of the raster's values.
  const float heightScale = static_cast<float>(read.Scale * mapping.Step);
  if (!(std::isfinite(heightScale) && heightScale > 0)) {
    MessageDlg(read.BadHeights(fileName), TMsgDlgType::Error, mbOK);
    return;
  }

  if (needW > w || needH > h) {
    // The map takes the size the raster needs in both directions, even where that is smaller
    // than the map was (a crop keeps the cells that stay).
    if (needW <= kMaxImportSide && needH <= kMaxImportSide && host.ResizeHeightMap(int32_t(needW), int32_t(needH), 3)) {
      w = needW;
      h = needH;
    } else {
      MessageDlg("Could not resize heightmap. Clipping will occur.", TMsgDlgType::Warning, mbOK, "Import");
    }
  }

  host.SetHeightScale(heightScale);
  // A missing value is 0 where the values keep their heights; where they were moved or spread,
  // 0 may stand for no height of the file, so it takes the lowest height the values were given
  // (sea and voids are most often what a raster leaves without data).
  const int32_t missingSample = mapping.Identity() ? 0 : mapping(read.Lowest);
  for (int64_t r = 0; r < rows && r + startY < h; ++r) {
    for (int64_t c = 0; c < cols && c + startX < w; ++c) {
      const double value = read.Value(r, c);
      host.SetHeight(int32_t(c + startX), int32_t(r + startY),
                     std::isnan(value) ? missingSample : mapping(value * read.Scale + read.Offset));
    }
  }

  if (read.Placed) host.SetTileSize(static_cast<float>(double(needW) * read.PixelWidth));
  if (!mapping.Identity())
    MessageDlg(MappingMessage(mapping, read.Lowest, read.Highest, read.AnyMissing, missingSample),
               TMsgDlgType::Information, mbOK, "Import");
}
