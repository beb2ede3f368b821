#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "foundation/FileProbe.h"
#include "platform/BitmapDialogs.h"
#include "platform/Dialogs.h"
#include "support/TestSupport.h"

namespace {

TDibBitmap Checker() {
  TDibBitmap picture(3, 2, TPixelFormat::pf24Bit);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = picture.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(10 * x);  // blue
      p[1] = static_cast<uint8_t>(100 + y);
      p[2] = static_cast<uint8_t>(200 + x + y);
    }
  return picture;
}

bool SamePixels(const TDibBitmap& a, const TDibBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  TDibBitmap a24 = a, b24 = b;
  a24.SetPixelFormat(TPixelFormat::pf24Bit);
  b24.SetPixelFormat(TPixelFormat::pf24Bit);
  for (int y = 0; y < a.Height(); ++y)
    for (int i = 0; i < 3 * a.Width(); ++i)
      if (a24.ScanLine(y)[i] != b24.ScanLine(y)[i]) return false;
  return true;
}

}  // namespace

// Saved by each writer the extension picks and read back through the loader, which updates the
// caller's file name, folder and filter index as the user chose them.
TEST(BitmapDialogs, SaveAndLoadByExtensionUpdateTheCallersChoice) {
  TTempDir dir;
  for (const char* name : {"pic.bmp", "pic.tga", "pic.TGA"}) {
    TScopedScriptedDialogs dialogs;
    std::string file, folder = "/start";
    int filter = 1;
    dialogs.FileAnswers = {dir.File(name), dir.File(name)};
    dialogs.FilterIndexAnswers = {4, 2};
    ASSERT_TRUE(TBitmapSaver(Checker(), file, folder, filter, "Save Texture").Execute()) << name;
    EXPECT_EQ(file, dir.File(name));
    EXPECT_EQ(folder, dir.Path().string());
    EXPECT_EQ(filter, 4);
    ASSERT_EQ(dialogs.FileRequests.size(), 1u);
    EXPECT_EQ(dialogs.FileRequests[0].Caption, "Save Texture");
    EXPECT_EQ(dialogs.FileRequests[0].InitialFolder, "/start");
    EXPECT_EQ(dialogs.FileRequests[0].DefaultExtension, ".bmp");
    EXPECT_EQ(dialogs.FileRequests[0].Filter.rfind("All Bitmap files(*.bmp,*.jpg,*.tga)|", 0), 0u);

    TBitmapLoader loader(file, folder, filter, "Load Texture");
    EXPECT_EQ(filter, 2);
    EXPECT_EQ(dialogs.FileRequests[1].Filter.rfind("All Bitmap files(*.bmp,*.jpg,*.tga,*.png)|", 0), 0u);
    std::unique_ptr<TDibBitmap> copy = loader.GetBitmap(true);
    std::unique_ptr<TDibBitmap> own = loader.GetBitmap();
    ASSERT_TRUE(copy && own) << name;
    EXPECT_TRUE(SamePixels(*own, Checker())) << name;
    EXPECT_TRUE(SamePixels(*copy, *own));
    EXPECT_EQ(loader.GetBitmap(), nullptr);  // handed over once
  }
}

TEST(BitmapDialogs, CancelAndUnreadableFilesLoadNothingAndKeepTheCallersState) {
  TTempDir dir;
  TScopedScriptedDialogs dialogs;
  std::string file = "old.bmp", folder = "/old";
  int filter = 3;
  dialogs.FileAnswers = {std::nullopt, std::nullopt};
  EXPECT_EQ(TBitmapLoader(file, folder, filter, "Load").GetBitmap(), nullptr);
  EXPECT_FALSE(TBitmapSaver(Checker(), file, folder, filter, "Save").Execute());
  EXPECT_EQ(file, "old.bmp");
  EXPECT_EQ(folder, "/old");
  EXPECT_EQ(filter, 3);

  WriteFileBytes(dir.File("broken.bmp"), {'B', 'M', 1, 2});
  dialogs.FileAnswers = {dir.File("broken.bmp"), dir.File("picture.gif")};
  EXPECT_EQ(TBitmapLoader(file, folder, filter, "Load").GetBitmap(), nullptr);
  EXPECT_FALSE(TBitmapSaver(Checker(), file, folder, filter, "Save").Execute());
  EXPECT_FALSE(std::filesystem::exists(dir.File("picture.gif")));
}

// A save that writes nothing says so, naming the file, whether the name is of a kind no writer
// knows or the write itself fails; a cancelled one and a written one say nothing.
TEST(BitmapDialogs, SavesThatWriteNothingSayWhy) {
  TTempDir dir;
  struct Case {
    std::optional<std::string> answer;
    bool written;
    const char* says;  // words the message holds, or null for no message
  };
  const std::string missing = dir.File("no-such-folder/out.bmp");
  const Case cases[] = {
      {std::nullopt, false, nullptr},
      {dir.File("out.bmp"), true, nullptr},
      {dir.File("out.png"), false, ".bmp, .tga or .jpg"},
      {dir.File("out"), false, ".bmp, .tga or .jpg"},
      {missing, false, "does not exist"},
  };
  for (const Case& c : cases) {
    TScopedScriptedDialogs dialogs;
    std::string file, folder;
    int filter = 1;
    dialogs.FileAnswers = {c.answer};
    const std::string name = c.answer.value_or("(cancelled)");
    EXPECT_EQ(TBitmapSaver(Checker(), file, folder, filter, "Export").Execute(), c.written) << name;
    if (!c.says) {
      EXPECT_TRUE(dialogs.Messages.empty()) << name;
      continue;
    }
    ASSERT_EQ(dialogs.Messages.size(), 1u) << name;
    EXPECT_NE(dialogs.Messages[0].Text.find(*c.answer), std::string::npos) << dialogs.Messages[0].Text;
    EXPECT_NE(dialogs.Messages[0].Text.find(c.says), std::string::npos) << dialogs.Messages[0].Text;
    EXPECT_EQ(dialogs.Messages[0].Type, TMsgDlgType::Error);
    EXPECT_FALSE(std::filesystem::exists(*c.answer)) << name;
  }
}

// The reason a save gives is the system's: where the rights allow what the file system refuses (/sys
// takes no file, not even root's) the folder's, without the "No such file" /proc answers for a
// folder that is there; the failed call's error only where a file can be made (a full disk), since
// what a writer's clean-up left in errno must not hide the folder's reason. The look leaves no file.
TEST(BitmapDialogs, TheReasonIsTheSystemsWhereTheFileSystemRefuses) {
  struct Case {
    const char* path;
    const char* refused;  // the reason where the rights allow the write (root)
  } cases[] = {{"/sys/out.bmp", "Permission denied"}, {"/proc/out.bmp", "the file system makes no new files there"}};
  for (const Case& c : cases) {
    const std::string refused = WhyNotWritten(c.path, ENOSPC);
    EXPECT_TRUE(refused == std::strerror(EACCES) || refused == c.refused) << refused;
  }
  TTempDir dir;
  EXPECT_EQ(WhyNotWritten(dir.File("out.bmp")), "the write failed (the disk may be full)");
  EXPECT_EQ(WhyNotWritten(dir.File("out.bmp"), ENOSPC), std::strerror(ENOSPC));
  EXPECT_EQ(WhyNotWritten(dir.Path().string(), ENOSPC), std::strerror(EISDIR));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}
