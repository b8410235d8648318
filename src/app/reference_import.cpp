/*
 * Imports three reference tables from text files into the current folder: the prefix tables from a
 * cty.dat file with an optional cty.csv, the call list from a call history, and MASTER.SCP from a
 * super-check-partial list. Each import reads the whole file and checks that it is text and holds
 * entries before anything is written, so a wrong file leaves the old table as it was. The prefix
 * and call-list imports open the companion's record store through ImportStore, while the SCP
 * import writes the file directly. Each returns an ImportResult holding either an error or the
 * counts in print order.
 */
#include "app/reference_import.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/cli_output.h"
#include "base/cp1252.h"
#include "logging/known_calls.h"
#include "refdata/call_book.h"
#include "refdata/cty_import.h"
#include "store/os_file.h"
#include "store/replacing_file.h"

namespace vek::cli {
namespace {

namespace fsys = std::filesystem;

// An error message with no counts; ok() then reports false.
ImportResult Failed(std::string message) { return {std::move(message), {}}; }

// The companion's store for one import; it ends with the import, and its
// repair notes wait for the command's report.
struct ImportStore {
  store::FileManager fm{CompanionStoreEnvironment()};
  // The wait happens in the constructor and the release in the destructor, so every early return
  // after an ImportStore is made still releases the store.
  ImportStore() { WaitForOtherPrograms(fm); }
  ~ImportStore() { ReleaseStore(fm); }
};

// Binary mode keeps '\r' bytes, so callers strip them themselves; false only when the file cannot
// be opened.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// A list of calls or countries is text: a NUL byte, or more than one byte in a hundred
// that is a control character, says it is something else.
bool LooksLikeText(const std::string& bytes) {
  std::size_t control = 0;
  for (unsigned char c : bytes) {
    if (c == 0) return false;
    if (c < 0x20 && c != '\r' && c != '\n' && c != '\t') ++control;
  }
  // Example: 250 bytes with 2 control bytes gives 200 <= 250, which is text; with 3 it gives 300 >
  // 250, which is not. An empty file passes here and is refused later because it has no entries.
  return control * 100 <= bytes.size();
}

// Accepts 3 to 10 characters of digits, upper-case letters and '/', with at least one digit and
// one letter: "DL1ABC" passes, "DLABC" fails and "dl1abc" fails, so callers upper-case the text
// first.
bool PlausibleCall(const Text& call) {
  if (call.size() < 3 || call.size() > 10) return false;
  bool digit = false, letter = false;
  for (char c : call) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c >= 'A' && c <= 'Z') letter = true;
    else if (c != '/') return false;
  }
  return digit && letter;
}

}  // namespace

ImportResult ImportCtyFile(const std::string& path, std::string csv_path) {
  std::string dat, csv;
  // A directory is refused before any read is tried.
  if (fsys::is_directory(path) || !ReadFile(path, dat)) return Failed("cannot read " + path);
  if (!LooksLikeText(dat)) return Failed(path + " is not a text file; the prefix tables were left as they were");
  if (csv_path.empty()) {
    const auto slash = path.find_last_of('/');
    // Example: "/usr/share/hamradio-files/cty.dat" gives "/usr/share/hamradio-files/cty.csv", and
    // a bare "cty.dat" gives "cty.csv" in the current folder.
    csv_path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "cty.csv";
  }
  ReadFile(csv_path, csv);  // optional: the built-in DXCC table numbers the rest
  int skipped = 0;
  const auto entities = ParseCtyDat(dat, &skipped);
  // Checked before the store is opened, so a file without countries never touches the store.
  if (entities.empty()) return Failed(path + " holds no country entries");
  ImportStore store;
  store::FileManager& fm = store.fm;
  // A nonzero start is a failure; the ImportStore destructor still releases the store on this
  // return.
  if (fm.InitFileManager() != 0) return Failed("the record store cannot start");
  SuiteFiles files(fm);
  CtyImportCounts counts;
  if (!ImportCty(files, entities, ParseCtyCsv(csv), counts)) return Failed("writing the prefix tables failed");
  fm.ExitFileManager();
  // "countries" counts the parsed entities, and "skipped" is the count the parser reported for
  // lines it dropped.
  return {{},
          {{"countries", static_cast<long long>(entities.size())},
           {"prefixes", counts.prefixes},
           {"exact_calls", counts.exact_calls},
           {"too_long", counts.too_long},
           {"refused", counts.refused},
           {"skipped", skipped}}};
}

ImportResult ImportCallHistoryFile(const std::string& path) {
  std::string text;
  if (fsys::is_directory(path) || !ReadFile(path, text)) return Failed("cannot read " + path);
  if (!LooksLikeText(text)) return Failed(path + " is not a text file; the call list was left as it was");
  std::vector<std::pair<Text, Text>> entries;
  long long long_doks = 0, not_calls = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Strips the '\r' of CRLF lines; empty lines and lines starting with '#' are skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto comma = line.find(',');
    // With no comma, substr(0, npos) takes the whole line as the call and the DOK stays empty.
    // Example: "dl1abc, B01" gives call "DL1ABC" and DOK "B01".
    const Text call = AsciiUpper(Trim(line.substr(0, comma)));
    const Text dok = comma == std::string::npos ? Text() : Trim(line.substr(comma + 1));
    if (!PlausibleCall(call)) {
      ++not_calls;
      continue;
    }
    // Example: "DL1ABC,ABCDE" stores DOK "ABC" and counts one cut DOK.
    if (dok.size() > 3) ++long_doks;  // the field holds three characters
    entries.emplace_back(call, Cut(dok, 3));
  }
  // Checked before the store opens, so an unusable file leaves the old list untouched.
  if (entries.empty()) return Failed(path + " holds no calls; the call list was left as it was");
  ImportStore store;
  store::FileManager& fm = store.fm;
  if (fm.InitFileManager() != 0) return Failed("the record store cannot start");
  SuiteFiles files(fm);
  // The new list is built beside the old one and takes its place whole.
  store::FileBlockSpec work_spec = SuiteFileSpec(SuiteFile::kCallList);
  work_spec.file_name = "QVCALLNE";
  store::FileBlock* work = files.OpenSpec(work_spec);
  // Emptying clears whatever a previous run left in the work file.
  if (!work || fm.EmptyFileBlock(work) != 0) return Failed("the work file of the call list cannot be made");
  // The work file is written without flushing after each record; it takes the list's place only
  // through ReplaceFiles below.
  fm.SetFlushAfterWrite(work, false);
  long long calls = 0, duplicates = 0;
  for (const auto& [call, dok] : entries) {
    fm.ClearRecord(work);
    Bytes r = fm.RecordBuffer(work);
    PutText(r, call_list::kCall, call);
    PutText(r, call_list::kDok, dok);
    // Status 0 counts as added and 1 as a duplicate; any other status ends the import while the
    // old list is still in place.
    const int status = fm.AddRecord(work);
    if (status == 0)
      ++calls;
    else if (status == 1)
      ++duplicates;
    else
      return Failed("the call list could not be written; it was left as it was");
  }
  store::FileBlock* fb = files.OpenSuiteFile(SuiteFile::kCallList);
  // A nonzero result from ReplaceFiles is reported as the list being in use, and the old list
  // stays.
  if (!fb || fm.ReplaceFiles(fb, work) != 0)
    return Failed("the call list is in use by another program; it was left as it was");
  files.CloseName(work_spec.file_name);
  files.CloseSuiteFile(SuiteFile::kCallList);
  fm.ExitFileManager();
  return {{}, {{"calls", calls}, {"not_calls", not_calls}, {"doks_cut", long_doks}, {"duplicates", duplicates}}};
}


ImportResult ImportScpFile(const std::string& path) {
  // This import works on the operating system's files directly and never opens the record store.
  store::OsFileSystem& fs = store::RealFileSystem();
  if (!fs.Exists(path)) return Failed("cannot read " + path);
  const std::string text = store::ReadWholeFile(fs, path);
  if (!LooksLikeText(text)) return Failed(path + " is not a text file; MASTER.SCP is left as it was");
  // The parsed calls only serve this count; the original text is what gets written.
  const std::size_t calls = ParseScp(text).size();
  // A wrong file must not replace a good list.
  if (calls == 0) return Failed(path + " holds no calls; MASTER.SCP is left as it was");
  // The relative name writes MASTER.SCP into the current folder, and a nonzero error code is
  // reported with its number.
  if (const std::int32_t error = store::ReplaceFileContents(fs, "MASTER.SCP", text))
    return Failed("MASTER.SCP could not be written (error " + std::to_string(error) + ")");
  return {{}, {{"calls", static_cast<long long>(calls)}}};
}

}  // namespace vek::cli
