// The rule of the repository data files, on a stand-in format: a file is good when it starts with
// "GOOD".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "foundation/Paths.h"
#include "foundation/GuardedDataFile.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// What the program holds after a read: the text of the file that was read.
struct TStandIn {
  std::string Held;
  TGuardedDataFile::TFileAction Reader() {
    return [this](const std::string& path) {
      std::ifstream in(path, std::ios::binary);
      std::string text(std::istreambuf_iterator<char>(in), {});
      if (!in.good() && !in.eof()) return false;
      if (text.rfind("GOOD", 0) != 0) return false;
      Held = text;
      return true;
    };
  }
  TGuardedDataFile::TFileAction Writer() {
    return [this](const std::string& path) {
      std::ofstream out(path, std::ios::binary);
      out << Held;
      out.close();
      return bool(out);
    };
  }
};

class GuardedDataFile : public ::testing::Test {
protected:
  TTempDir Dir;
  std::string File = Dir.File("presets.dat"), Defaults = Dir.File("shipped.dat"), Backup = Dir.File("presets.old");
  TStandIn Data;
};

}  // namespace

TEST_F(GuardedDataFile, TheUsersFileComesFirstThenTheDefaultsThenNothing) {
  Put(Defaults, "GOOD shipped");
  TGuardedDataFile file(File, Defaults, Backup);
  EXPECT_EQ(file.Load(Data.Reader()), TDataFileState::LoadedDefaults);
  EXPECT_EQ(Data.Held, "GOOD shipped");
  EXPECT_TRUE(file.Problem().empty());

  Put(File, "GOOD mine");
  EXPECT_EQ(file.Load(Data.Reader()), TDataFileState::Loaded);
  EXPECT_EQ(Data.Held, "GOOD mine");

  TStandIn empty;
  TGuardedDataFile bare(Dir.File("none.dat"));
  EXPECT_EQ(bare.Load(empty.Reader()), TDataFileState::NoFile);
  EXPECT_TRUE(bare.Problem().empty());
}

TEST_F(GuardedDataFile, ADamagedFileIsSetAsideUnderANameNoSaveTouchesAndTheDefaultsAreRead) {
  Put(Defaults, "GOOD shipped");
  Put(File, "garbage one");
  TGuardedDataFile file(File, Defaults, Backup);
  EXPECT_EQ(file.Load(Data.Reader()), TDataFileState::SetAside);
  EXPECT_EQ(Data.Held, "GOOD shipped");
  const std::string aside = file.SetAsideAs();
  // "<name>.damaged-yyyymmdd"
  ASSERT_EQ(aside.size(), File.size() + 17) << aside;
  EXPECT_EQ(aside.substr(0, File.size() + 9), File + ".damaged-");
  EXPECT_EQ(aside.find_first_not_of("0123456789", File.size() + 9), std::string::npos) << aside;
  EXPECT_EQ(Text(aside), "garbage one");
  EXPECT_FALSE(fs::exists(File));
  // The message names the file and where it went.
  EXPECT_NE(file.Problem().find(File), std::string::npos);
  EXPECT_NE(file.Problem().find(BaseName(aside)), std::string::npos);

  // Saving and saving again (with its backup) never touches the set-aside file.
  Data.Held = "GOOD new";
  ASSERT_TRUE(file.Save(Data.Writer()));
  ASSERT_TRUE(file.Save(Data.Writer()));
  EXPECT_EQ(Text(aside), "garbage one");
  EXPECT_EQ(Text(File), "GOOD new");

  // A second damaged file the same day gets a name of its own.
  Put(File, "garbage two");
  TGuardedDataFile again(File, Defaults, Backup);
  EXPECT_EQ(again.Load(Data.Reader()), TDataFileState::SetAside);
  EXPECT_EQ(again.SetAsideAs(), aside + "-2");
  EXPECT_EQ(Text(aside), "garbage one");
  EXPECT_EQ(Text(aside + "-2"), "garbage two");
}

TEST_F(GuardedDataFile, UnreadableFilesAreSetAsideToo) {
  // A file without read permission, and a folder where the file should be.
  TFilePermissionsHold hold;
  Put(File, "GOOD but locked");
  ASSERT_EQ(chmod(File.c_str(), 0), 0);
  TGuardedDataFile file(File, Defaults);
  EXPECT_EQ(file.Load(Data.Reader()), TDataFileState::SetAside);
  EXPECT_TRUE(fs::exists(file.SetAsideAs()));
  EXPECT_FALSE(file.Problem().empty());

  fs::create_directory(File);
  TGuardedDataFile folder(File, Defaults);
  EXPECT_EQ(folder.Load(Data.Reader()), TDataFileState::SetAside);
  EXPECT_TRUE(fs::is_directory(folder.SetAsideAs()));

  // A reader that throws part-way counts as one that failed.
  Put(File, "GOOD but the reader gives up");
  TGuardedDataFile throwing(File, Defaults);
  EXPECT_EQ(throwing.Load([](const std::string&) -> bool { throw std::runtime_error("cut short"); }),
            TDataFileState::SetAside);
  EXPECT_EQ(Text(throwing.SetAsideAs()), "GOOD but the reader gives up");
}

TEST_F(GuardedDataFile, AFailedSaveIsReportedAndLeavesTheFileAndItsBackupWhole) {
  Put(File, "GOOD before");
  Put(Backup, "GOOD older");
  TGuardedDataFile file(File, Defaults, Backup);
  ASSERT_EQ(file.Load(Data.Reader()), TDataFileState::Loaded);
  Data.Held = "GOOD after";
  {
    // An unwritable folder.
    TFilePermissionsHold hold;
    ASSERT_EQ(chmod(Dir.Path().c_str(), 0555), 0);
    EXPECT_FALSE(file.Save(Data.Writer()));
    chmod(Dir.Path().c_str(), 0755);
  }
  // The system's reason, not a guess between an unwritable folder and a full disk.
  EXPECT_EQ(file.Reason(), "Permission denied");
  EXPECT_EQ(file.Problem(), "Could not save \"" + File + "\": Permission denied. The previous file is kept as it was.");
  // A writer that fails half-way.
  EXPECT_FALSE(file.Save([](const std::string& path) {
    Put(path, "GOOD half");
    return false;
  }));
  EXPECT_EQ(Text(File), "GOOD before");
  EXPECT_EQ(Text(Backup), "GOOD older");
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 2);
  EXPECT_FALSE(file.Reason().empty());

  // A save that works keeps the previous file as the backup.
  ASSERT_TRUE(file.Save(Data.Writer()));
  EXPECT_TRUE(file.Reason().empty());
  EXPECT_EQ(Text(File), "GOOD after");
  EXPECT_EQ(Text(Backup), "GOOD before");
}

TEST_F(GuardedDataFile, ADamagedFileThatCannotBeMovedStaysAndIsNeverOverwritten) {
  Put(File, "garbage");
  TFilePermissionsHold hold;
  ASSERT_EQ(chmod(Dir.Path().c_str(), 0555), 0);
  TGuardedDataFile file(File, Defaults);
  EXPECT_EQ(file.Load(Data.Reader()), TDataFileState::Damaged);
  chmod(Dir.Path().c_str(), 0755);
  EXPECT_NE(file.Problem().find("could not be set aside"), std::string::npos);
  Data.Held = "GOOD new";
  EXPECT_FALSE(file.Save(Data.Writer()));
  EXPECT_EQ(Text(File), "garbage");

  // Once the user moved it away, saving goes on.
  fs::rename(File, Dir.File("kept by hand"));
  EXPECT_TRUE(file.Save(Data.Writer()));
  EXPECT_EQ(Text(File), "GOOD new");
  EXPECT_EQ(Text(Dir.File("kept by hand")), "garbage");
}
