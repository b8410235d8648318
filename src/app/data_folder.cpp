/*
 * Prepares the current folder for use and chooses which folder to use. PrepareDataFolder returns
 * one PrepareStep per item, in the order prefix tables, call list, SCP list, rules, help page and
 * coastline. Each item is reported as present, imported or copied, missing its source, or failed.
 * Every file is checked and written relative to the current working directory, and one already
 * there is left as it is. The tables are built by their import functions from a reference folder.
 * Rules and help are copied from the first share folder that has vekcont.html, and the coastline
 * is validated before it is copied.
 */
#include "app/data_folder.h"

#include <fstream>
#include <iterator>

#include "refdata/coastline.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/reference_import.h"

namespace vek::cli {
namespace {

namespace fsys = std::filesystem;

bool IsFile(const fsys::path& p) {
  std::error_code ec;
  // The error_code overload does not throw, so a path that cannot be examined counts as "not a
  // file".
  return fsys::is_regular_file(p, ec);
}

// One reference table: built from its source when missing.
PrepareStep Table(const char* name, const char* made_file, const fsys::path& source,
                  ImportResult (*import)(const std::string&)) {
  // An existing table wins without comparing it to its source; the import runs only when the made
  // file is missing.
  if (IsFile(made_file)) return {name, "present"};
  if (!IsFile(source)) return {name, "no source (" + source.string() + ")"};
  const ImportResult r = import(source.string());
  // The third member marks the step as failed, which RunPrepare turns into exit code 1.
  if (!r.ok()) return {name, r.error, true};
  return {name, "imported"};
}

// Passes an empty cty.csv path so the import fits Table's one-argument function pointer.
ImportResult ImportCty(const std::string& path) { return ImportCtyFile(path, {}); }

// A file of the share folder copied in through a work file, so that a
// copy cut short never stands under the final name.
bool CopyIn(const fsys::path& from, std::string& error, fsys::path to = {}) {
  if (to.empty()) to = from.filename();
  // The copy goes to "<name>.new" first and is renamed only after a complete copy.
  // overwrite_existing replaces a leftover work file from an earlier interrupted run.
  const fsys::path work = to.string() + ".new";
  std::error_code ec;
  fsys::copy_file(from, work, fsys::copy_options::overwrite_existing, ec);
  if (!ec) fsys::rename(work, to, ec);
  if (ec) {
    fsys::remove(work, ec);
    error = to.string() + " could not be copied: " + ec.message();
    return false;
  }
  return true;
}

// The map's coastline, from a text of coast lines (Debian's gnuplot
// examples carry one); a file that holds none is not taken.
PrepareStep Coast(const std::string& source) {
  if (IsFile(kCoastlineFile)) return {"coastline", "present"};
  std::error_code ec;
  if (source.empty() || !IsFile(source)) return {"coastline", "no source (" + source + ")"};
  const auto size = fsys::file_size(source, ec);
  // A file larger than kCoastlineLimit, or one whose size cannot be read, is refused as a failed
  // step before it is read.
  if (ec || size > kCoastlineLimit) return {"coastline", source + " is no coastline file", true};
  std::ifstream in(source, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The whole text is parsed, and it is only taken when at least one coast line comes out.
  if (ParseCoastline(text).lines.empty()) return {"coastline", source + " holds no coast line", true};
  std::string error;
  if (!CopyIn(source, error, kCoastlineFile)) return {"coastline", error, true};
  return {"coastline", "copied"};
}

}  // namespace

std::string UserDataFolder(const char* xdg_data_home, const char* home) {
  // A relative XDG_DATA_HOME is invalid and is ignored, as the base directory rules say.
  if (xdg_data_home && xdg_data_home[0] == '/') return (fsys::path(xdg_data_home) / "vekcontest").string();
  if (home && home[0] != '\0') return (fsys::path(home) / ".local/share/vekcontest").string();
  return {};
}

DataFolderChoice ChooseDataFolder(const std::string& given, const char* vek_data, const std::string& working,
                                  const char* xdg_data_home, const char* home) {
  // The order of precedence is the given folder, then VEK's environment value, then the working
  // folder if it holds QVKK.DAT, then the user folder, and finally the working folder. The flag is
  // false only in the two working-folder cases.
  if (!given.empty()) return {given, true};
  if (vek_data && vek_data[0] != '\0') return {vek_data, true};
  if (IsFile(fsys::path(working) / "QVKK.DAT")) return {working, false};
  const std::string own = UserDataFolder(xdg_data_home, home);
  if (own.empty()) return {working, false};
  return {own, true};
}

std::vector<std::string> ProgramShareFolders(const std::string& program_path) {
  std::vector<std::string> folders;
  std::error_code ec;
  const fsys::path program = fsys::weakly_canonical(program_path, ec);
  if (!ec && program.has_parent_path())
    folders.push_back((program.parent_path().parent_path() / "share/vekcontest").string());
#ifdef VEK_SOURCE_DATA_DIR
  // The build-time folder is tried after the installed one.
  folders.push_back(VEK_SOURCE_DATA_DIR);
#endif
  return folders;
}

std::vector<PrepareStep> PrepareDataFolder(const std::string& reference_folder,
                                           const std::vector<std::string>& share_folders,
                                           const std::string& coastline_source) {
  const fsys::path ref(reference_folder);
  std::vector<PrepareStep> steps;
  steps.push_back(Table("prefix_tables", "QVPREFIX.DAT", ref / "cty.dat", ImportCty));
  steps.push_back(Table("call_list", "QVCALL.DAT", ref / "WAG_call_history.txt", ImportCallHistoryFile));
  steps.push_back(Table("scp", "MASTER.SCP", ref / "MASTER.SCP", ImportScpFile));

  // The rules (every .RTF) and the help page from the first folder that has the help.
  fsys::path share;
  // Only the first folder holding vekcont.html is used; later folders are not searched, even if
  // they hold further .RTF files.
  for (const std::string& f : share_folders)
    if (IsFile(fsys::path(f) / "vekcont.html")) {
      share = f;
      break;
    }
  PrepareStep rules{"rules", "no source"}, help{"help", "no source"};
  if (!share.empty()) {
    std::error_code ec;
    int copied = 0, present = 0;
    for (const auto& entry : fsys::directory_iterator(share, ec)) {
      const fsys::path& p = entry.path();
      std::string ext = p.extension().string();
      // The extension is compared in upper case, so .rtf and .Rtf files are copied too.
      for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (ext != ".RTF" || !entry.is_regular_file(ec)) continue;
      if (IsFile(p.filename())) {
        ++present;
        continue;
      }
      std::string error;
      if (CopyIn(p, error)) {
        ++copied;
      } else {
        // A failed copy does not stop the loop; the remaining files are still copied, and the step
        // keeps the last error.
        rules = {"rules", error, true};
      }
    }
    // A failure keeps its error as the outcome. With no .RTF in the share folder the outcome stays
    // "no source"; "copied" wins over "present" when both occur.
    if (!rules.failed && copied + present > 0) rules.outcome = copied > 0 ? "copied" : "present";
    if (IsFile("vekcont.html")) {
      help.outcome = "present";
    } else {
      std::string error;
      help = CopyIn(share / "vekcont.html", error) ? PrepareStep{"help", "copied"} : PrepareStep{"help", error, true};
    }
  }
  steps.push_back(rules);
  steps.push_back(help);
  steps.push_back(Coast(coastline_source));
  return steps;
}

}  // namespace vek::cli
