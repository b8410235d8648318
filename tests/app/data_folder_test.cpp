// Which folder the desktop program works in when started from a menu, a
// terminal or a script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/data_folder.h"

namespace vek::cli {
namespace {

namespace fsys = std::filesystem;

TEST(DataFolderTest, TheUsersOwnFolderFollowsTheXdgRules) {
  EXPECT_EQ(UserDataFolder("/home/op/.data", "/home/op"), "/home/op/.data/vekcontest");
  EXPECT_EQ(UserDataFolder(nullptr, "/home/op"), "/home/op/.local/share/vekcontest");
  // A relative XDG_DATA_HOME is not valid and is passed over.
  EXPECT_EQ(UserDataFolder("data", "/home/op"), "/home/op/.local/share/vekcontest");
  EXPECT_EQ(UserDataFolder("", "/home/op"), "/home/op/.local/share/vekcontest");
  EXPECT_EQ(UserDataFolder(nullptr, nullptr), "");
}

TEST(DataFolderTest, GivenFolderThenVekDataThenAFolderInUseThenTheUsersOwn) {
  const fsys::path work = fsys::path(testing::TempDir()) / "vek_choice";
  fsys::remove_all(work);
  fsys::create_directories(work / "in_use");
  fsys::create_directories(work / "home");
  { std::ofstream(work / "in_use" / "QVKK.DAT") << "x"; }
  const std::string in_use = (work / "in_use").string(), home = (work / "home").string();

  DataFolderChoice c = ChooseDataFolder("/given", "/env", in_use, nullptr, home.c_str());
  EXPECT_EQ(c.path, "/given");
  EXPECT_TRUE(c.prepare);
  c = ChooseDataFolder("", "/env", in_use, nullptr, home.c_str());
  EXPECT_EQ(c.path, "/env");
  EXPECT_TRUE(c.prepare);
  // A folder with a catalogue is used as it is, never prepared behind the user's back.
  c = ChooseDataFolder("", "", in_use, nullptr, home.c_str());
  EXPECT_EQ(c.path, in_use);
  EXPECT_FALSE(c.prepare);
  // The home folder (from a desktop menu) is not spread with data files.
  c = ChooseDataFolder("", nullptr, home, nullptr, home.c_str());
  EXPECT_EQ(c.path, home + "/.local/share/vekcontest");
  EXPECT_TRUE(c.prepare);
  c = ChooseDataFolder("", nullptr, home, "/xdg", home.c_str());
  EXPECT_EQ(c.path, "/xdg/vekcontest");
  fsys::remove_all(work);
}

TEST(DataFolderTest, TheInstalledShareFolderComesFirst) {
  const std::vector<std::string> f = ProgramShareFolders("/usr/bin/vekcontest");
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.front(), "/usr/share/vekcontest");
}

}  // namespace
}  // namespace vek::cli
