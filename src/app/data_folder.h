// Which folder the programs work in, and what a new data folder is given
// before its first use: the suite's reference tables from Debian's
// hamradio-files, the contest's rules and the help page.
#pragma once

#include <string>
#include <vector>

#include "refdata/coastline.h"

namespace vek::cli {

// Where Debian's hamradio-files puts cty.dat, the call history and MASTER.SCP.
inline constexpr const char* kReferenceFolder = "/usr/share/hamradio-files";

// The folder of the user's own data: $XDG_DATA_HOME/vekcontest, else
// ~/.local/share/vekcontest; empty when neither variable helps.
std::string UserDataFolder(const char* xdg_data_home, const char* home);

struct DataFolderChoice {
  std::string path;
  // Given by the user (argument or VEK_DATA) or the program's own folder:
  // one that is prepared when something is missing.
  bool prepare = false;
};

// The folder given on the command line, else VEK_DATA, else the working
// folder when it already holds a catalogue (a folder in use stays in use),
// else the user's own data folder. A program started from a desktop menu
// thus never spreads its files over the home folder.
DataFolderChoice ChooseDataFolder(const std::string& given, const char* vek_data, const std::string& working,
                                  const char* xdg_data_home, const char* home);

// The folders that may hold the rules and the help page: share/vekcontest
// beside the installed program, then the source tree's data/ of a build.
std::vector<std::string> ProgramShareFolders(const std::string& program_path);

struct PrepareStep {
  std::string name;     // prefix_tables, call_list, scp, rules, help, coastline
  std::string outcome;  // present, imported, copied, no source, or why it failed
  bool failed = false;
};

// In the current folder: builds each reference table that is missing from
// `reference_folder` and copies the rules and the help page that are missing
// from the first share folder that has them. What is there already is
// never touched, so running it again is harmless.
// The map's coastline is copied in from `coastline_source` when missing.
std::vector<PrepareStep> PrepareDataFolder(const std::string& reference_folder,
                                           const std::vector<std::string>& share_folders,
                                           const std::string& coastline_source = kCoastlineSource);

}  // namespace vek::cli
