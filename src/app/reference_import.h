// The suite's reference tables built from Debian's hamradio-files in the
// current folder: the prefix tables from cty.dat, the call list from a call
// history and the super-check-partial list. The companion's import commands
// and the preparation of a new data folder share them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vek::cli {

// What an import did: an empty `error` and the counts in the order the
// companion prints them, or the reason it left the old table as it was.
struct ImportResult {
  std::string error;
  std::vector<std::pair<std::string, long long>> counts;
  bool ok() const { return error.empty(); }
};

// `csv_path` empty: cty.csv beside `dat_path`, if there is one.
ImportResult ImportCtyFile(const std::string& dat_path, std::string csv_path);
ImportResult ImportCallHistoryFile(const std::string& path);
ImportResult ImportScpFile(const std::string& path);

}  // namespace vek::cli
