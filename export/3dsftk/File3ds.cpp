#include "export/3dsftk/File3ds.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

struct TContextTable {
  std::array<file3ds*, MaxContexts3ds> slots{};
  uint8_t count = 0;
  file3ds* current = nullptr;
  uint8_t currentIndex = 0;
};

// Made on first use, dropped by CloseAllFiles3ds.
std::unique_ptr<TContextTable>& Table() {
  static std::unique_ptr<TContextTable> table;
  return table;
}

TContextTable& EnsureTable() {
  auto& t = Table();
  if (!t) t = std::make_unique<TContextTable>();
  return *t;
}

struct TErrorState {
  std::array<TErrorRec3ds, ErrorListSize3ds> list{};
  TErrorRec3ds overflow{};
  bool pending = false;
};

TErrorState& Errors() {
  static TErrorState state;
  return state;
}

FILE* CurrentStream() {
  auto& t = Table();
  return (t && t->current) ? t->current->file : nullptr;
}

void InstallBuffer(file3ds* f) {
  if (!f->file) return;
  if (!f->buffer) {
    f->buffer.reset(new (std::nothrow) char[FileBufferSize3ds]);
    if (!f->buffer) return;  // the stream keeps the C library's own buffer
    f->buffersize = static_cast<int32_t>(FileBufferSize3ds);
  }
  setvbuf(f->file, f->buffer.get(), _IOFBF, FileBufferSize3ds);
}

void PutBytes(const uint8_t* bytes, size_t n) {
  FILE* s = CurrentStream();
  if (!s || fwrite(bytes, 1, n, s) != n) PushErrorList3ds(ERR_WRITING_FILE);
}

bool GetBytes(uint8_t* bytes, size_t n) {
  FILE* s = CurrentStream();
  if (!s || fread(bytes, 1, n, s) != n) {
    PushErrorList3ds(ERR_READING_FILE);
    std::memset(bytes, 0, n);
    return false;
  }
  return true;
}

// A value's place must be given (an empty block needs none); a missing one is recorded.
bool Given(const void* place, uint32_t size = 1) {
  if (place || size == 0) return true;
  PushErrorList3ds(ERR_INVALID_ARG);
  return false;
}

// Claims a unique name in the given folder for the temporary copy of a file being rewritten:
// the system creates the empty file, so no other process can take the name before the rename.
std::string TempNameIn(const std::string& folder) {
  std::string pattern = folder + "ftkXXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return {};
  close(fd);
  return pattern;
}

}  // namespace

file3ds::~file3ds() {
  if (file) fclose(file);
}

// ---------------------------------------------------------------- errors

const char* ErrorText3ds(uint8_t code) {
  switch (code) {
    case 0: return "NO_FTK_ERRORS: No errors are pending";
    case 1: return "ERR_NO_MEM: Not enough memory to complete operation";
    case 2: return "ERR_INVALID_ARG: The argument passed to the function is invalid.  Usually caused by a NULL pointer or an out of range numeric argument.";
    case 3: return "ERR_INVALID_DATA: The structure passed as an argument to the function has invalid or out of range data in its fields.";
    case 4: return "ERR_INVALID_CHUNK: An invalid chunk structure was encountered while reading the database. Usually caused by a corrupt database or file";
    case 5: return "ERR_INVALID_DATABASE: The database passed as an argument has not be created yet.";
    case 6: return "ERR_WRONG_DATABASE: The database passed as an argument is the wrong kind of database for this function.";
    case 7: return "ERR_UNFOUND_CHUNK: The database is missing important file chunks needed to fill out the requested structure.  Usually caused by a corrupt database or file";
    case 8: return "ERR_WRONG_OBJECT: The name passed to the functions exists, but is not the type of object asked for.  For example, asking for a mesh object with the GetCameraByName3ds function.";
    case 9: return "ERR_NO_SUCH_FILE: The filename passed as an argument for reading does not exist";
    case 10: return "ERR_INIT_FAILED: Failed to initialize structure passed as an argument";
    case 11: return "ERR_OPENING_FILE: Could not open requested file";
    case 12: return "ERR_CLOSING_FILE: Could not close requested file";
    case 13: return "ERR_READING_FILE: Error occured while reading file";
    case 14: return "ERR_CREATING_DATABASE: Error occured while creating database";
    case 15: return "ERR_READING_DATABASE: Error occured while reading database";
    case 16: return "ERR_WRITING_DATABASE: Error occured while writing database";
    case 17: return "ERR_WRITING_FILE: Error occured while writing file";
    case 18: return "ERR_STRING_TOO_LONG: String encountered in file, structure, or as an argument was longer than expected.  Possibly caused by an uninitialed pointer, corrupt file or database";
    case 19: return "ERR_TOO_MANY_FILES: The toolkit has reached its maximum open file limit of 252 files.";
    case 22: return "N_ERRORS: More errors were reported then could be recorded.";
    default: return "Unknown error code was encountered";
  }
}

void PushErrorList3ds(uint8_t code) {
  if (code == 0) return;
  auto& e = Errors();
  e.pending = true;
  for (int i = 0; i < ErrorListSize3ds - 1; ++i) {
    if (e.list[i].code == 0) {
      e.list[i] = {code, ErrorText3ds(code)};
      e.list[i + 1].code = 0;
      return;
    }
  }
  if (e.overflow.code == 0)
    e.overflow = {code, ErrorText3ds(code)};
  else
    e.overflow = {N_ERRORS, ErrorText3ds(N_ERRORS)};
}

void ClearErrorList3ds() {
  auto& e = Errors();
  e.pending = false;
  for (auto& entry : e.list) entry.code = 0;
  // The overflow entry belongs to the burst that filled the list: a later burst starts afresh.
  e.overflow = {};
}

void DumpErrorList3ds(FILE* stream) {
  if (!stream) return;
  auto& e = Errors();
  for (int i = ErrorListSize3ds - 1; i >= 0; --i)
    if (e.list[i].code != 0) std::fprintf(stream, "%s\n", e.list[i].desc);
}

const TErrorRec3ds* GetErrorList3ds() { return Errors().list.data(); }
const TErrorRec3ds& GetErrorOverflow3ds() { return Errors().overflow; }
bool ErrorPending3ds() { return Errors().pending; }

int ErrorCount3ds() {
  auto& e = Errors();
  int n = 0;
  while (n < ErrorListSize3ds && e.list[n].code != 0) ++n;
  return n;
}

bool AssertReport3ds(bool condition, const char* message, const char* module, int line) {
  if (condition) return true;
  if (module)
    if (const char* slash = std::strrchr(module, '/')) module = slash + 1;
  std::fprintf(stderr, "Assertion \"%s\" failed: file \"%s\", line %d\n", message, module, line);
  PushErrorList3ds(ERR_INVALID_ARG);
  return false;
}

// ---------------------------------------------------------------- contexts

uint32_t BoundedStrLen3ds(const char* text, uint32_t limit) {
  if (!text) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return 0;
  }
  uint32_t n = 0;
  while (n <= limit && text[n] != 0) ++n;
  if (n > limit) {
    PushErrorList3ds(ERR_STRING_TOO_LONG);
    return 0;
  }
  return n;
}

void DelContext3ds(file3ds* file) {
  if (!FTK_REQUIRE(file != nullptr, "DelContext3ds: arg *file cannot be NULL")) return;
  auto& t = Table();
  if (t && file->index < MaxContexts3ds && t->slots[file->index] == file) {
    t->slots[file->index] = nullptr;
    file->index = NoContext3ds;
  }
}

uint8_t SetContext3ds(file3ds* file) {
  if (!FTK_REQUIRE(file != nullptr, "SetContext3ds: arg *file cannot be NULL")) return NoContext3ds;
  auto& t = EnsureTable();
  t.current = file;
  t.currentIndex = file->index;
  return file->index;
}

file3ds* GetContextByIndex3ds(uint8_t index) {
  auto& t = Table();
  if (!t || index >= t->count || index >= MaxContexts3ds) return nullptr;
  return t->slots[index];
}

void SetContextByIndex3ds(uint8_t index) {
  if (file3ds* f = GetContextByIndex3ds(index)) SetContext3ds(f);
}

bool IsContextOpen3ds(uint8_t index) {
  return index != NoContext3ds && GetContextByIndex3ds(index) != nullptr;
}

file3ds* FindContextByName3ds(const char* filename) {
  auto& t = Table();
  if (!t || !filename) return nullptr;
  for (int i = 0; i < t->count; ++i)
    if (t->slots[i] && t->slots[i]->name == filename) return t->slots[i];
  return nullptr;
}

file3ds* GetContext3ds() {
  auto& t = Table();
  return t ? t->current : nullptr;
}

uint8_t GetContextCount3ds() {
  auto& t = Table();
  return t ? t->count : 0;
}

int32_t FileTell3ds() {
  FILE* s = CurrentStream();
  return s ? static_cast<int32_t>(ftell(s)) : 0;
}

void FileSeek3ds(int32_t offset) {
  if (FILE* s = CurrentStream()) fseek(s, offset, SEEK_SET);
}

int64_t FileLength3ds() {
  FILE* s = CurrentStream();
  if (!s) return -1;
  long here = ftell(s);
  if (here < 0 || fseek(s, 0, SEEK_END) != 0) return -1;
  long end = ftell(s);
  fseek(s, here, SEEK_SET);
  return end;
}

void SetContextFilename3ds(const char* filename) {
  if (!FTK_REQUIRE(filename != nullptr, "filename != NULL")) return;
  file3ds* f = GetContext3ds();
  if (!f) return;
  uint32_t n = BoundedStrLen3ds(filename, 512);
  if (ErrorPending3ds()) return;
  f->name.assign(filename, n);
}

const char* GetContextFilename3ds() {
  file3ds* f = GetContext3ds();
  return f ? f->name.c_str() : nullptr;
}

void SetContextFile3ds(FILE* stream) {
  if (!stream) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return;
  }
  if (file3ds* f = GetContext3ds()) f->file = stream;
}

FILE* GetContextFile3ds() { return CurrentStream(); }

void CloseFile3ds(file3ds* file) {
  if (!file) return;
  bool failed = false;
  if (file->file) {
    failed = fclose(file->file) != 0;
    file->file = nullptr;
  }
  if (file->deleteonclose) std::remove(file->name.c_str());
  DelContext3ds(file);
  auto& t = Table();
  if (t && t->current == file) t->current = nullptr;  // never leave a dangling current context
  delete file;
  if (failed) PushErrorList3ds(ERR_CLOSING_FILE);
}

void CloseAllFiles3ds() {
  auto& t = Table();
  if (!t) return;
  // Every context is closed even after a failing close, so no stream outlives the call.
  for (int i = 0; i < t->count; ++i)
    if (t->slots[i]) CloseFile3ds(t->slots[i]);
  t.reset();
}

void ReopenAsTempFile3ds(file3ds* file) {
  if (!FTK_REQUIRE(file != nullptr, "ReopenAsTempFile3ds: arg *file cannot be NULL")) return;
  long position = file->file ? ftell(file->file) : 0;
  if (file->file) {
    bool failed = fclose(file->file) != 0;
    file->file = nullptr;
    if (failed) {
      PushErrorList3ds(ERR_CLOSING_FILE);
      return;
    }
  }
  size_t cut = file->name.find_last_of("\\/:");
  std::string folder = cut == std::string::npos ? std::string() : file->name.substr(0, cut + 1);
  std::string temp = TempNameIn(folder.empty() ? std::string("./") : folder);
  if (temp.empty() || std::rename(file->name.c_str(), temp.c_str()) != 0) {
    if (!temp.empty()) std::remove(temp.c_str());
    PushErrorList3ds(ERR_OPENING_FILE);
    return;
  }
  file->deleteonclose = true;
  file->name = temp;
  file->file = fopen(temp.c_str(), "rb");
  if (!file->file) {
    PushErrorList3ds(ERR_OPENING_FILE);
    return;
  }
  InstallBuffer(file);
  fseek(file->file, position, SEEK_SET);
}

file3ds* OpenFile3ds(const char* filename, const char* mode) {
  // Every new file starts with a clean error state, so that an error left by an earlier file
  // never stops this one (and every later one) before it starts.
  ClearErrorList3ds();
  if (!filename || !mode) {
    PushErrorList3ds(ERR_INVALID_ARG);
    return nullptr;
  }
  file3ds* existing = FindContextByName3ds(filename);
  auto& t = EnsureTable();

  int slot = -1;
  for (int i = 0; i < t.count; ++i)
    if (!t.slots[i]) {
      slot = i;
      break;
    }
  if (slot < 0) {
    if (t.count >= MaxContexts3ds) {
      PushErrorList3ds(ERR_TOO_MANY_FILES);
      return nullptr;
    }
    slot = t.count;
  }

  uint8_t newMode = 0;
  uint32_t n = BoundedStrLen3ds(mode, 30);
  for (uint32_t i = 0; i < n; ++i) {
    if (mode[i] == 'r') {
      newMode = 1;
      break;
    }
    if (mode[i] == 'w') {
      newMode = 2;
      break;
    }
  }
  if (newMode == 0) {
    PushErrorList3ds(ERR_INIT_FAILED);
    return nullptr;
  }

  if (existing) {
    if (existing->mode == newMode) return existing;
    if (existing->mode & 1) {
      ReopenAsTempFile3ds(existing);
      if (ErrorPending3ds()) return nullptr;
    } else {
      CloseFile3ds(existing);
      if (ErrorPending3ds()) return nullptr;
    }
  }

  // The context takes its slot only once its stream is open, so a failed open leaves nothing.
  static uint32_t serials = 0;
  auto ctx = std::make_unique<file3ds>();
  ctx->serial = ++serials;
  ctx->name = filename;
  ctx->mode = newMode;
  ctx->file = fopen(filename, newMode == 2 ? "wb" : "rb");
  if (!ctx->file) {
    PushErrorList3ds(ERR_OPENING_FILE);
    return nullptr;
  }
  InstallBuffer(ctx.get());
  ctx->index = static_cast<uint8_t>(slot);
  t.slots[slot] = ctx.get();
  if (slot == t.count) ++t.count;
  return ctx.release();
}

// ---------------------------------------------------------------- primitives

void WriteByte3ds(uint8_t value) { PutBytes(&value, 1); }
void WriteSByte3ds(int8_t value) { WriteByte3ds(static_cast<uint8_t>(value)); }

void WriteWord3ds(uint16_t value) {
  uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  PutBytes(b, 2);
}
void WriteSWord3ds(int16_t value) { WriteWord3ds(static_cast<uint16_t>(value)); }

void WriteLong3ds(uint32_t value) {
  uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  PutBytes(b, 4);
}
void WriteSLong3ds(int32_t value) { WriteLong3ds(static_cast<uint32_t>(value)); }

void WriteFloat3ds(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  WriteLong3ds(bits);
}

void WriteBlock3ds(const void* data, uint32_t size) {
  if (!Given(data, size)) return;
  FILE* s = CurrentStream();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (uint32_t i = 0; i < size; ++i)
    if (!s || fputc(p[i], s) == EOF) {
      PushErrorList3ds(ERR_WRITING_FILE);
      return;
    }
}

void WriteString3ds(const char* text) {
  if (!text) text = "";
  PutBytes(reinterpret_cast<const uint8_t*>(text), std::strlen(text) + 1);
}

void WritePaddedString3ds(const char* text, uint32_t width) {
  if (!text) text = "";
  size_t n = std::strlen(text);
  PutBytes(reinterpret_cast<const uint8_t*>(text), n);
  for (size_t i = n; i < width && !ErrorPending3ds(); ++i) WriteByte3ds(0);
}

void WritePoint3ds(const float point[3]) {
  if (!Given(point)) return;
  for (int i = 0; i < 3; ++i) WriteFloat3ds(point[i]);
}

void WriteTexVert3ds(const float uv[2]) {
  if (!Given(uv)) return;
  WriteFloat3ds(uv[0]);
  WriteFloat3ds(uv[1]);
}

void WriteFace3ds(uint16_t a, uint16_t b, uint16_t c, uint16_t flags) {
  WriteWord3ds(a);
  WriteWord3ds(b);
  WriteWord3ds(c);
  WriteWord3ds(flags);
}

void WriteTrackHeader3ds(const TTrackHeader3ds& header) {
  WriteWord3ds(header.flags);
  WriteLong3ds(header.nu1);
  WriteLong3ds(header.nu2);
  WriteLong3ds(header.keycount);
}

void WriteKeyHeader3ds(const TKeyHeader3ds& key) {
  WriteSLong3ds(key.time);
  WriteWord3ds(key.rflags);
  const float values[5] = {key.tension, key.continuity, key.bias, key.easeto, key.easefrom};
  for (int bit = 0; bit < 5; ++bit)
    if (key.rflags & (1u << bit)) WriteFloat3ds(values[bit]);
}

uint32_t KeyHeaderSize3ds(uint16_t flags) {
  uint32_t n = 6;
  for (int bit = 0; bit < 5; ++bit)
    if (flags & (1u << bit)) n += 4;
  return n;
}

uint8_t ReadByte3ds() {
  uint8_t b;
  GetBytes(&b, 1);
  return b;
}
int8_t ReadSByte3ds() { return static_cast<int8_t>(ReadByte3ds()); }

uint16_t ReadWord3ds() {
  uint8_t b[2];
  GetBytes(b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
int16_t ReadSWord3ds() { return static_cast<int16_t>(ReadWord3ds()); }

uint32_t ReadLong3ds() {
  uint8_t b[4];
  GetBytes(b, 4);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
int32_t ReadSLong3ds() { return static_cast<int32_t>(ReadLong3ds()); }

float ReadFloat3ds() {
  uint32_t bits = ReadLong3ds();
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void ReadBlock3ds(void* data, uint32_t size) {
  if (Given(data, size)) GetBytes(static_cast<uint8_t*>(data), size);
}

void SkipBlock3ds(uint32_t size) {
  FILE* s = CurrentStream();
  for (uint32_t i = 0; i < size; ++i)
    if (!s || fgetc(s) == EOF) {
      PushErrorList3ds(ERR_READING_FILE);
      return;
    }
}

std::string ReadString3ds(uint32_t bound) {
  std::string text;
  FILE* s = CurrentStream();
  for (uint32_t i = 0; i <= bound; ++i) {
    int c = s ? fgetc(s) : EOF;
    if (c == EOF) {
      PushErrorList3ds(ERR_READING_FILE);
      return text;
    }
    if (c == 0) return text;
    text.push_back(static_cast<char>(c));
  }
  PushErrorList3ds(ERR_READING_FILE);
  return text;
}

std::string ReadFixedString3ds(uint32_t width) {
  std::string bytes(width, '\0');
  if (width) GetBytes(reinterpret_cast<uint8_t*>(bytes.data()), width);
  return std::string(bytes.c_str());
}

void ReadPoint3ds(float point[3]) {
  if (!Given(point)) return;
  for (int i = 0; i < 3; ++i) point[i] = ReadFloat3ds();
}

void ReadTexVert3ds(float uv[2]) {
  if (!Given(uv)) return;
  uv[0] = ReadFloat3ds();
  uv[1] = ReadFloat3ds();
}

void ReadFace3ds(uint16_t face[4]) {
  if (!Given(face)) return;
  for (int i = 0; i < 4; ++i) face[i] = ReadWord3ds();
}

TTrackHeader3ds ReadTrackHeader3ds() {
  TTrackHeader3ds h;
  h.flags = ReadWord3ds();
  h.nu1 = ReadLong3ds();
  h.nu2 = ReadLong3ds();
  h.keycount = ReadLong3ds();
  return h;
}

TKeyHeader3ds ReadKeyHeader3ds() {
  TKeyHeader3ds k;
  k.time = ReadSLong3ds();
  k.rflags = ReadWord3ds();
  float* values[5] = {&k.tension, &k.continuity, &k.bias, &k.easeto, &k.easefrom};
  for (int bit = 0; bit < 5; ++bit)
    if (k.rflags & (1u << bit)) *values[bit] = ReadFloat3ds();
  return k;
}
