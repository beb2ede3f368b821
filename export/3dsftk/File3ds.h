#pragma once
// The 3D Studio file toolkit's lowest layer: open file contexts and their process-wide table,
// the current context on which every primitive read and write acts, the little-endian value
// encodings, and the error list through which every toolkit operation reports failure.
//
// The toolkit throws nothing. A failure pushes a numeric code and sets the error-pending flag,
// which stays set until ClearErrorList3ds; operations that call other toolkit operations stop
// at their first check after which an error is pending.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

enum TErrorCode3ds : uint8_t {
  NO_FTK_ERRORS = 0,
  ERR_NO_MEM = 1,
  ERR_INVALID_ARG = 2,
  ERR_INVALID_DATA = 3,
  ERR_INVALID_CHUNK = 4,
  ERR_INVALID_DATABASE = 5,
  ERR_WRONG_DATABASE = 6,
  ERR_UNFOUND_CHUNK = 7,
  ERR_WRONG_OBJECT = 8,
  ERR_NO_SUCH_FILE = 9,
  ERR_INIT_FAILED = 10,
  ERR_OPENING_FILE = 11,
  ERR_CLOSING_FILE = 12,
  ERR_READING_FILE = 13,
  ERR_CREATING_DATABASE = 14,
  ERR_READING_DATABASE = 15,
  ERR_WRITING_DATABASE = 16,
  ERR_WRITING_FILE = 17,
  ERR_STRING_TOO_LONG = 18,
  ERR_TOO_MANY_FILES = 19,
  ERR_PUT_FAILED = 21,  // the mesh-object writer's own code; it has no text of its own
  N_ERRORS = 22,
};

constexpr uint8_t NoContext3ds = 255;
constexpr int MaxContexts3ds = 252;
constexpr size_t FileBufferSize3ds = 8192;

// One open file.
struct file3ds {
  FILE* file = nullptr;
  std::string name;
  uint8_t mode = 0;  // 1 read, 2 write, 3 read and write
  uint8_t index = NoContext3ds;
  std::unique_ptr<char[]> buffer;
  int32_t buffersize = 0;
  bool deleteonclose = false;
  // Unique for the process: a chunk read through a slot that was closed and reused for
  // another file must not load its data from that other file.
  uint32_t serial = 0;

  file3ds() = default;
  file3ds(const file3ds&) = delete;
  file3ds& operator=(const file3ds&) = delete;
  ~file3ds();  // closes a stream still open (the buffer outlives it)
};

// ---- contexts ----
file3ds* OpenFile3ds(const char* filename, const char* mode);
void CloseFile3ds(file3ds* file);
void CloseAllFiles3ds();
void DelContext3ds(file3ds* file);
uint8_t SetContext3ds(file3ds* file);
void SetContextByIndex3ds(uint8_t index);
file3ds* GetContextByIndex3ds(uint8_t index);
bool IsContextOpen3ds(uint8_t index);
file3ds* FindContextByName3ds(const char* filename);
file3ds* GetContext3ds();
uint8_t GetContextCount3ds();  // the table's high-water mark
int32_t FileTell3ds();
void FileSeek3ds(int32_t offset);
// Length of the current context's stream, or -1; readers check sizes from a file against it.
int64_t FileLength3ds();
void SetContextFilename3ds(const char* filename);
const char* GetContextFilename3ds();
void SetContextFile3ds(FILE* stream);
FILE* GetContextFile3ds();
uint32_t BoundedStrLen3ds(const char* text, uint32_t limit);
void ReopenAsTempFile3ds(file3ds* file);

// ---- errors ----
struct TErrorRec3ds {
  uint8_t code = 0;
  const char* desc = nullptr;
};
constexpr int ErrorListSize3ds = 20;

void PushErrorList3ds(uint8_t code);
void ClearErrorList3ds();
void DumpErrorList3ds(FILE* stream);
// The entries up to (not including) the first code 0, oldest first.
const TErrorRec3ds* GetErrorList3ds();
// The entry that takes the error after entries 0 to 18 are full.
const TErrorRec3ds& GetErrorOverflow3ds();
bool ErrorPending3ds();
const char* ErrorText3ds(uint8_t code);
int ErrorCount3ds();  // entries in use below the terminator
// Contract check: when the condition is false, reports the message in the fixed assertion
// format on the standard error stream, records ERR_INVALID_ARG and returns false, so that the
// caller returns at once. It never ends the process.
bool AssertReport3ds(bool condition, const char* message, const char* module, int line);

#define FTK_REQUIRE(cond, msg) AssertReport3ds((cond), (msg), __FILE__, __LINE__)

// ---- primitive values on the current context ----
void WriteByte3ds(uint8_t value);
void WriteSByte3ds(int8_t value);
void WriteWord3ds(uint16_t value);
void WriteSWord3ds(int16_t value);
void WriteLong3ds(uint32_t value);
void WriteSLong3ds(int32_t value);
void WriteFloat3ds(float value);
void WriteBlock3ds(const void* data, uint32_t size);
void WriteString3ds(const char* text);
void WritePaddedString3ds(const char* text, uint32_t width);
void WritePoint3ds(const float point[3]);
void WriteTexVert3ds(const float uv[2]);
void WriteFace3ds(uint16_t a, uint16_t b, uint16_t c, uint16_t flags);
struct TTrackHeader3ds {
  uint16_t flags = 0;
  uint32_t nu1 = 0, nu2 = 0;
  uint32_t keycount = 0;
};
struct TKeyHeader3ds {
  int32_t time = 0;
  uint16_t rflags = 0;
  float tension = 0, continuity = 0, bias = 0, easeto = 0, easefrom = 0;
};
void WriteTrackHeader3ds(const TTrackHeader3ds& header);
void WriteKeyHeader3ds(const TKeyHeader3ds& key);

uint8_t ReadByte3ds();
int8_t ReadSByte3ds();
uint16_t ReadWord3ds();
int16_t ReadSWord3ds();
uint32_t ReadLong3ds();
int32_t ReadSLong3ds();
float ReadFloat3ds();
void ReadBlock3ds(void* data, uint32_t size);
void SkipBlock3ds(uint32_t size);
// Reads up to and including the first 0 byte; a text not ended within bound + 1 bytes records
// ERR_READING_FILE and gives what was read.
std::string ReadString3ds(uint32_t bound);
// Reads exactly width bytes; the text ends at the first 0 byte.
std::string ReadFixedString3ds(uint32_t width);
void ReadPoint3ds(float point[3]);
void ReadTexVert3ds(float uv[2]);
void ReadFace3ds(uint16_t face[4]);
TTrackHeader3ds ReadTrackHeader3ds();
TKeyHeader3ds ReadKeyHeader3ds();
// Byte count of a key header with these flags (6 to 26).
uint32_t KeyHeaderSize3ds(uint16_t flags);
