// File contexts, the error list and the primitive value encodings.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FtkTestSupport.h"

namespace {

using FileContexts = FtkTest;
using ErrorList = FtkTest;
using Primitives = FtkTest;

TEST_F(FileContexts, ModeTextTakesTheFirstOfRAndW) {
  std::string path = Dir.File("m.3ds");
  WriteFileBytes(path, {1, 2, 3});
  struct Case {
    const char* mode;
    int expected;  // 0: refused
    std::vector<int> codes;
  };
  const std::string tooLong(31, 'w');
  const Case cases[] = {
      {"w", 2, {}},       {"wb", 2, {}}, {"xwr", 2, {}}, {"rw", 1, {}},
      {"rb", 1, {}},      {"ab", 0, {ERR_INIT_FAILED}},
      {tooLong.c_str(), 0, {ERR_STRING_TOO_LONG, ERR_INIT_FAILED}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    if (c.expected == 1) WriteFileBytes(path, {1, 2, 3});
    file3ds* f = OpenFile3ds(path.c_str(), c.mode);
    if (c.expected) {
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->mode, c.expected);
    } else {
      EXPECT_EQ(f, nullptr);
    }
    EXPECT_EQ(Codes(), c.codes);
    // A refused open leaves no context behind.
    EXPECT_EQ(GetContextCount3ds(), c.expected ? 1 : 0);
    CloseAllFiles3ds();
  }
  // "w" creates or truncates.
  WriteFileBytes(path, {1, 2, 3});
  file3ds* f = OpenFile3ds(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  CloseAllFiles3ds();
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(FileContexts, EachOpenStartsWithACleanErrorState) {
  PushErrorList3ds(ERR_WRITING_FILE);
  ASSERT_TRUE(ErrorPending3ds());
  file3ds* f = OpenFile3ds(Dir.File("next.3ds").c_str(), "w");
  EXPECT_NE(f, nullptr);
  EXPECT_FALSE(ErrorPending3ds());
  EXPECT_TRUE(Codes().empty());
  CloseAllFiles3ds();

  // A tile whose file cannot be made leaves its error behind; the next tile is still whole.
  EXPECT_EQ(OpenFile3ds(Dir.File("no-such-folder/tile1.3ds").c_str(), "w"), nullptr);
  EXPECT_EQ(Codes(), std::vector<int>{ERR_OPENING_FILE});
  std::string next = Dir.File("tile2.3ds");
  f = OpenFile3ds(next.c_str(), "w");
  ASSERT_NE(f, nullptr);
  database3ds* db = MakeTileDatabase(4, 2, "tile02");
  PutDatabase3ds(f, db);
  EXPECT_FALSE(ErrorPending3ds());
  CloseAllFiles3ds();
  ReleaseDatabase3ds(db);
  EXPECT_EQ(ReadFileBytes(next).size(), 628u);
}

TEST_F(FileContexts, TheTableHolds252ContextsAndReusesFreedSlots) {
  std::vector<file3ds*> files;
  for (int i = 0; i < MaxContexts3ds; ++i) {
    file3ds* f = OpenFile3ds(Dir.File("f" + std::to_string(i)).c_str(), "w");
    ASSERT_NE(f, nullptr) << i;
    EXPECT_EQ(f->index, i);
    files.push_back(f);
  }
  EXPECT_EQ(OpenFile3ds(Dir.File("one-too-many").c_str(), "w"), nullptr);
  ASSERT_EQ(Codes(), std::vector<int>{ERR_TOO_MANY_FILES});
  EXPECT_STREQ(GetErrorList3ds()[0].desc,
               "ERR_TOO_MANY_FILES: The toolkit has reached its maximum open file limit of 252 files.");
  EXPECT_FALSE(std::filesystem::exists(Dir.File("one-too-many")));

  // Closing one frees its slot for the next open; the high-water mark stays.
  CloseFile3ds(files[7]);
  EXPECT_FALSE(IsContextOpen3ds(7));
  file3ds* again = OpenFile3ds(Dir.File("again").c_str(), "w");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->index, 7);
  EXPECT_EQ(GetContextCount3ds(), MaxContexts3ds);
  EXPECT_EQ(FindContextByName3ds(Dir.File("f9").c_str()), files[9]);
  EXPECT_FALSE(IsContextOpen3ds(NoContext3ds));
  CloseAllFiles3ds();
  EXPECT_EQ(GetContextCount3ds(), 0);
  EXPECT_EQ(GetContextByIndex3ds(0), nullptr);
}

TEST_F(FileContexts, ReopeningANameReusesOrMovesTheOldContext) {
  std::string path = Dir.File("scene.3ds");
  WriteFileBytes(path, {'a', 'b', 'c', 'd'});
  file3ds* reader = OpenFile3ds(path.c_str(), "r");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(OpenFile3ds(path.c_str(), "rb"), reader);  // same name, same mode

  // Writing a name that is open for reading moves the reader to a temporary copy.
  SetContext3ds(reader);
  FileSeek3ds(1);
  file3ds* writer = OpenFile3ds(path.c_str(), "w");
  ASSERT_NE(writer, nullptr);
  EXPECT_NE(writer, reader);
  EXPECT_TRUE(reader->deleteonclose);
  std::string temp = reader->name;
  EXPECT_NE(temp, path);
  EXPECT_EQ(std::filesystem::path(temp).parent_path(), std::filesystem::path(path).parent_path());
  SetContext3ds(reader);
  EXPECT_EQ(FileTell3ds(), 1);
  EXPECT_EQ(ReadByte3ds(), 'b');
  CloseFile3ds(reader);
  EXPECT_FALSE(std::filesystem::exists(temp));
  EXPECT_FALSE(ErrorPending3ds());
}

TEST_F(FileContexts, MissingArgumentsAreRecordedNotFatal) {
  EXPECT_EQ(OpenFile3ds(nullptr, "w"), nullptr);
  EXPECT_EQ(Codes(), std::vector<int>{ERR_INVALID_ARG});
  ClearErrorList3ds();
  EXPECT_EQ(SetContext3ds(nullptr), NoContext3ds);
  WriteChunk3ds(nullptr, 0);
  PutDatabase3ds(nullptr, nullptr);
  ReadChunkData3ds(nullptr);
  EXPECT_EQ(Codes(), (std::vector<int>{ERR_INVALID_ARG, ERR_INVALID_ARG, ERR_INVALID_ARG, ERR_INVALID_ARG}));
  ClearErrorList3ds();

  // Every operation given none where it needs something records it and returns: the process
  // (the editor) lives on.
  file3ds* f = OpenFile3ds(Dir.File("args.3ds").c_str(), "w");
  ASSERT_NE(f, nullptr);
  SetContext3ds(f);
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"WriteBlock3ds", [] { WriteBlock3ds(nullptr, 4); }},
      {"WritePoint3ds", [] { WritePoint3ds(nullptr); }},
      {"WriteTexVert3ds", [] { WriteTexVert3ds(nullptr); }},
      {"ReadBlock3ds", [] { ReadBlock3ds(nullptr, 4); }},
      {"ReadPoint3ds", [] { ReadPoint3ds(nullptr); }},
      {"ReadTexVert3ds", [] { ReadTexVert3ds(nullptr); }},
      {"ReadFace3ds", [] { ReadFace3ds(nullptr); }},
      {"DelContext3ds", [] { DelContext3ds(nullptr); }},
      {"SetContextFilename3ds", [] { SetContextFilename3ds(nullptr); }},
      {"SetContextFile3ds", [] { SetContextFile3ds(nullptr); }},
      {"ReopenAsTempFile3ds", [] { ReopenAsTempFile3ds(nullptr); }},
      {"InsertChildChunk3ds", [] { InsertChildChunk3ds(nullptr, nullptr); }},
      {"DisconnectChunk3ds", [] { DisconnectChunk3ds(nullptr); }},
      {"CreateMeshDatabase3ds", [] { CreateMeshDatabase3ds(nullptr, MeshFile3ds); }},
      {"PutMaterial3ds", [] { PutMaterial3ds(nullptr, nullptr); }},
      {"PutMeshObject3ds", [] { PutMeshObject3ds(nullptr, nullptr); }},
      {"FreeMeshObjectFields3ds", [] { FreeMeshObjectFields3ds(nullptr, 0x7F); }},
      {"ReadChunkTree3ds", [] {
         chunk3ds* root = nullptr;
         ReadChunkTree3ds(nullptr, root);
       }},
      {"FindNodeTagByNameAndType3ds", [] { FindNodeTagByNameAndType3ds(nullptr, nullptr, 0xB002); }},
      {"AddNodeHeader3ds", [] { AddNodeHeader3ds(nullptr, 0, 0, nullptr, nullptr); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    call();
    EXPECT_EQ(Codes(), std::vector<int>{ERR_INVALID_ARG});
    ClearErrorList3ds();
  }
  CloseAllFiles3ds();
  EXPECT_EQ(BoundedStrLen3ds("abcd", 4), 4u);
  EXPECT_EQ(BoundedStrLen3ds("abcde", 4), 0u);
  EXPECT_EQ(BoundedStrLen3ds(nullptr, 4), 0u);
  EXPECT_EQ(Codes(), (std::vector<int>{ERR_STRING_TOO_LONG, ERR_INVALID_ARG}));
}

TEST_F(ErrorList, KeepsNineteenThenOverflowsIntoOneEntry) {
  for (int i = 1; i <= 19; ++i) PushErrorList3ds(static_cast<uint8_t>(i));
  PushErrorList3ds(0);  // no error
  EXPECT_EQ(ErrorCount3ds(), 19);
  EXPECT_EQ(GetErrorOverflow3ds().code, 0);
  PushErrorList3ds(ERR_NO_MEM);  // the 20th
  EXPECT_EQ(GetErrorOverflow3ds().code, ERR_NO_MEM);
  PushErrorList3ds(ERR_INVALID_ARG);  // the 21st
  EXPECT_EQ(GetErrorOverflow3ds().code, N_ERRORS);
  EXPECT_STREQ(GetErrorOverflow3ds().desc, "N_ERRORS: More errors were reported then could be recorded.");
  EXPECT_EQ(GetErrorList3ds()[19].code, 0);

  std::string dump = Captured([](FILE* s) { DumpErrorList3ds(s); });
  std::string expected;
  for (int i = 19; i >= 1; --i) expected += std::string(ErrorText3ds(static_cast<uint8_t>(i))) + "\n";
  EXPECT_EQ(dump, expected);

  ClearErrorList3ds();
  EXPECT_FALSE(ErrorPending3ds());
  EXPECT_EQ(Captured([](FILE* s) { DumpErrorList3ds(s); }), "");
  // A later burst starts with an empty overflow entry.
  EXPECT_EQ(GetErrorOverflow3ds().code, 0);
}

TEST_F(ErrorList, TextsOfCodes) {
  EXPECT_STREQ(ErrorText3ds(0), "NO_FTK_ERRORS: No errors are pending");
  EXPECT_STREQ(ErrorText3ds(13), "ERR_READING_FILE: Error occured while reading file");
  for (int code : {20, 21, 23, 255}) EXPECT_STREQ(ErrorText3ds(code), "Unknown error code was encountered");
}

TEST_F(Primitives, AreLittleEndianWithExactWidths) {
  std::string path = Dir.File("prims");
  file3ds* f = OpenFile3ds(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  SetContext3ds(f);
  WriteWord3ds(0x1234);
  WriteFloat3ds(1.0f);
  WriteString3ds("abc");
  WriteLong3ds(0x89ABCDEFu);
  WriteSLong3ds(-2);
  WritePaddedString3ds("ab", 4);
  WritePaddedString3ds("abcdef", 4);  // no terminator once it reaches the width
  WriteFace3ds(1, 2, 3, 7);
  TKeyHeader3ds key;
  key.time = 5;
  key.rflags = 0x01 | 0x10;
  key.tension = 0.5f;
  key.easefrom = 2.0f;
  WriteKeyHeader3ds(key);
  CloseAllFiles3ds();
  ASSERT_FALSE(ErrorPending3ds());

  std::vector<unsigned char> expected = {0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0x61, 0x62, 0x63, 0x00,
                                         0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF, 'a',  'b',
                                         0,    0,    'a',  'b',  'c',  'd',  'e',  'f',  1,    0,
                                         2,    0,    3,    0,    7,    0,    5,    0,    0,    0,
                                         0x11, 0,    0,    0,    0,    0x3F, 0,    0,    0,    0x40};
  EXPECT_EQ(ReadFileBytes(path), expected);
  EXPECT_EQ(KeyHeaderSize3ds(0), 6u);
  EXPECT_EQ(KeyHeaderSize3ds(0x1F), 26u);

  f = OpenFile3ds(path.c_str(), "r");
  SetContext3ds(f);
  EXPECT_EQ(ReadWord3ds(), 0x1234);
  EXPECT_EQ(ReadFloat3ds(), 1.0f);
  EXPECT_EQ(ReadString3ds(3), "abc");
  EXPECT_EQ(ReadLong3ds(), 0x89ABCDEFu);
  EXPECT_EQ(ReadSLong3ds(), -2);
  EXPECT_EQ(ReadFixedString3ds(4), "ab");
  EXPECT_EQ(ReadString3ds(3), "abcd");  // not ended within the bound
  EXPECT_EQ(Codes(), std::vector<int>{ERR_READING_FILE});
  ClearErrorList3ds();
  FileSeek3ds(36);
  TKeyHeader3ds back = ReadKeyHeader3ds();
  EXPECT_EQ(back.time, 5);
  EXPECT_EQ(back.tension, 0.5f);
  EXPECT_EQ(back.easefrom, 2.0f);
  EXPECT_FALSE(ErrorPending3ds());
  EXPECT_EQ(ReadLong3ds(), 0u);  // past the end
  EXPECT_EQ(Codes(), std::vector<int>{ERR_READING_FILE});
}

}  // namespace
