// import-cty, import-calls and prefix: the suite's reference tables from
// Debian's hamradio-files, and the country of a call.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <memory>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "app/data_folder.h"
#include "app/reference_import.h"
#include "base/clock.h"
#include "base/cp1252.h"
#include "base/date_time_format.h"
#include "base/recording_port.h"
#include "refdata/call_book.h"
#include "refdata/cty_import.h"
#include "refdata/prefix_lookup.h"
#include "refdata/prefix_record.h"

namespace vek::cli {
namespace {

namespace fsys = std::filesystem;

int Fail(Output& out, const std::string& message) {
  return out.Abort(message);
}

int PrintImport(const CommandContext& ctx, const ImportResult& r) {
  Output out(ctx.json);
  if (!r.ok()) return out.Abort(r.error);
  for (const auto& [key, value] : r.counts) out.Integer(key, value);
  out.Print(std::cout);
  return 0;
}

// What a lookup found, under the keys of `prefix`.
void PutPrefixResult(Output& out, const Text& call, const PrefixResult& r) {
  using namespace prefix_record;
  const char* status[] = {"found", "not_found", "not_valid"};
  out.Text("call", call);
  out.Text("status", status[static_cast<int>(r.status)]);
  if (r.status == PrefixStatus::kFound && !r.record.empty()) {
    out.Text("prefix", GetText(r.record, kPrefix));
    out.Text("dxcc_prefix", GetText(r.record, kDxccPrefix));
    out.Text("alternative_prefix", GetText(r.record, kAlternative));
    out.Text("cq_zone", GetText(r.record, kCqZone));
    out.Text("itu_zone", GetText(r.record, kItuZone));
    out.Text("continent", GetText(r.record, kContinent));
    out.Text("country", GetText(r.record, kCountry));
    out.Integer("dxcc_number", GetI16(r.record, kDxccNumber.offset));
  }
  out.Bool("chosen", r.chosen);
}

// Text of the tables as UTF-8; their texts are plain ASCII nearly always.
void AppendUtf8(std::string& out, std::string_view cp1252) {
  if (std::all_of(cp1252.begin(), cp1252.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    out.append(cp1252);
  else
    out += Cp1252ToUtf8(Text(cp1252));
}

// One line per call read: the JSON object, or call, status and the found
// prefix, continent, DXCC number and country separated by tabs.
void AppendPrefixLine(std::string& out, bool json, const Text& call, const PrefixResult& r) {
  if (json) {
    Output o(true);
    PutPrefixResult(o, call, r);
    std::ostringstream text;
    o.Print(text);
    out += text.str();
    return;
  }
  using namespace prefix_record;
  static const char* const status[] = {"\tfound", "\tnot_found", "\tnot_valid"};
  AppendUtf8(out, call);
  out += status[static_cast<int>(r.status)];
  if (r.status == PrefixStatus::kFound && !r.record.empty()) {
    out += '\t';
    AppendUtf8(out, GetText(r.record, kPrefix));
    out += '\t';
    AppendUtf8(out, GetText(r.record, kContinent));
    out += '\t';
    out += std::to_string(GetI16(r.record, kDxccNumber.offset));
    out += '\t';
    AppendUtf8(out, GetText(r.record, kCountry));
  }
  out += '\n';
}

// The lines of standard input looked up in batches: each batch holds the
// tables' shared access for the input at hand (no lock per call) and ends
// before the next read may wait, so a writer of the tables gets in and a
// program that sends one call and waits for its answer gets it.
bool PrefixBatch(PrefixLookup& lookup, bool json, DayNumber date) {
  lookup.HoldTables();
  std::string input, output;
  std::size_t at = 0;
  bool more = true, ok = true;
  constexpr std::size_t kChunk = 1 << 16;
  const auto flush = [&] {
    for (std::size_t done = 0; done < output.size();) {
      const ssize_t n = ::write(1, output.data() + done, output.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // a closed pipe: nobody reads the answers
      done += static_cast<std::size_t>(n);
    }
    output.clear();
    return true;
  };
  while (ok) {
    std::size_t end = input.find('\n', at);
    if (end == std::string::npos && more) {
      // Nothing whole left: answer what was asked, let writers in, then
      // read. When the read would wait, the tables are closed until it
      // returns, so a new import of the country file is not kept waiting;
      // they are let go of while the batch still holds them, so what was
      // read of them is stamped as it stands and used again if nobody
      // changed them.
      pollfd ready{0, POLLIN, 0};
      const bool waits = ::poll(&ready, 1, 0) == 0;
      if (waits) lookup.LetGoOfTables();
      else lookup.EndBatch();
      if (!flush()) return true;
      input.erase(0, at);
      at = 0;
      const std::size_t had = input.size();
      input.resize(had + kChunk);
      ssize_t n;
      do n = ::read(0, input.data() + had, kChunk);
      while (n < 0 && errno == EINTR);
      input.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
      more = n > 0;
      if (waits) lookup.HoldTables();
      // A line longer than any call is cut, never kept growing.
      if (input.size() > 4 * kChunk) input.resize(4 * kChunk), input.back() = '\n';
      continue;
    }
    if (end == std::string::npos) {
      if (at >= input.size()) break;
      end = input.size();  // the last line without its line end
    }
    lookup.BeginBatch();  // if it cannot be had, each lookup takes its own access
    std::string_view line(input.data() + at, end - at);
    at = std::min(end + 1, input.size());
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const Text call = AsciiUpper(TrimBlanks(Utf8ToCp1252(line)));
    if (call.empty()) continue;
    const PrefixResult r = lookup.LookupPrefix(call, date);
    // A lookup the store could not finish found nothing: no line rather than a wrong one.
    if (Trouble().Serious()) ok = false;
    else AppendPrefixLine(output, json, call, r);
    if (output.size() >= kChunk && !flush()) break;
  }
  lookup.EndBatch();
  flush();
  return ok;
}

int RunPrefix(const CommandContext& ctx, const std::string& call_utf8, const std::string& date_text, bool from_stdin) {
  Output out(ctx.json);
  const DayNumber today = SystemClock().NowUtc().day;
  DayNumber date = 0;
  if (!date_text.empty()) {
    const auto d = ParseDate(date_text, DateForm::kDdMmYyyy, DateFromDayNumber(today).year);
    if (!d) return Fail(out, "--date wants a date as dd.mm.yyyy, not '" + date_text + "'");
    date = *d;
  }
  if (from_stdin == !call_utf8.empty()) return Fail(out, "give either a CALL or --stdin");
  store::FileManager fm{CompanionStoreEnvironment()};
  WaitForOtherPrograms(fm);
  if (fm.InitFileManager() != 0) return Fail(out, "the record store cannot start");
  SuiteFiles files(fm);
  RecordingPort port;
  port.SetDefaultChoice(RecordingPort::kTakePreselected);
  PrefixLookup lookup(files, port, today);
  if (from_stdin) {
    const bool ok = PrefixBatch(lookup, ctx.json, date);
    fm.ExitFileManager();
    if (!ok) return out.Abort("the prefix tables could not be read whole");
    return 0;
  }
  const Text call = AsciiUpper(Utf8ToCp1252(call_utf8));
  const PrefixResult r = lookup.LookupPrefix(call, date);
  fm.ExitFileManager();
  if (Trouble().stop || !Trouble().given_up.empty()) return out.Abort("the prefix tables cannot be read");
  PutPrefixResult(out, call, r);
  if (r.status != PrefixStatus::kFound)
    return out.Abort(r.status == PrefixStatus::kNotValid ? "the prefix of " + call + " is not valid on that date"
                                                         : "no prefix of the prefix table matches " + call);
  out.Print(std::cout);
  return 0;
}

// prepare: what scripts/run and the desktop program's first start give a
// new data folder; what is there already stays as it is.
int RunPrepare(const CommandContext& ctx, std::string reference, std::string share, std::string coast) {
  Output out(ctx.json);
  std::error_code ec;
  reference = UserPath(reference);
  share = UserPath(share);
  std::vector<std::string> shares;
  if (!share.empty()) shares.push_back(share);
  else shares = ProgramShareFolders(fsys::read_symlink("/proc/self/exe", ec).string());
  out.Text("data_dir", Utf8ToCp1252(fsys::current_path(ec).string()));
  std::string failed;
  for (const PrepareStep& step : PrepareDataFolder(reference, shares, UserPath(coast))) {
    out.Text(step.name, Utf8ToCp1252(step.outcome));
    if (step.failed && failed.empty()) failed = step.outcome;
  }
  if (!failed.empty()) return out.Abort(failed);
  out.Print(std::cout);
  return 0;
}

}  // namespace

void RegisterReferenceCommands(CLI::App& app, CommandContext& ctx) {
  {
    auto* cmd = app.add_subcommand("import-cty", "Build the prefix tables QVPREFIX and QVPREFEE from cty.dat");
    auto path = std::make_shared<std::string>();
    auto csv = std::make_shared<std::string>();
    cmd->add_option("FILE", *path, "cty.dat, e.g. /usr/share/hamradio-files/cty.dat")->required();
    cmd->add_option("--csv", *csv, "cty.csv with the DXCC numbers (default: beside FILE)");
    cmd->footer("Keys: countries, prefixes, exact_calls, too_long, refused, skipped.");
    cmd->callback([&ctx, path, csv] { ctx.result = PrintImport(ctx, ImportCtyFile(UserPath(*path), UserPath(*csv))); });
  }
  {
    auto* cmd = app.add_subcommand("import-calls", "Fill the call list QVCALL (call and DOK) from a call history");
    auto path = std::make_shared<std::string>();
    cmd->add_option("FILE", *path, "e.g. /usr/share/hamradio-files/WAG_call_history.txt")->required();
    cmd->footer("Keys: calls, doks_cut (DOKs longer than the three characters of the field), duplicates.");
    cmd->callback([&ctx, path] { ctx.result = PrintImport(ctx, ImportCallHistoryFile(UserPath(*path))); });
  }
  {
    auto* cmd = app.add_subcommand("prepare", "Give this folder what a data folder needs before its first use");
    auto reference = std::make_shared<std::string>(kReferenceFolder);
    auto share = std::make_shared<std::string>();
    auto coast = std::make_shared<std::string>(kCoastlineSource);
    cmd->add_option("--reference", *reference, "folder of cty.dat, WAG_call_history.txt and MASTER.SCP")
        ->capture_default_str();
    cmd->add_option("--coastline", *coast, "text file of coast lines for the map (\"lon lat\" per line)")
        ->capture_default_str();
    cmd->add_option("--share", *share, "folder of the rules (.RTF) and the help page (default: the program's own)");
    cmd->footer("Keys: data_dir, prefix_tables, call_list, scp, rules, help: each present, imported or copied,\n"
                "coastline; no source, or why it failed (exit code 1). Files already in the folder are left as they are.");
    cmd->callback([&ctx, reference, share, coast] { ctx.result = RunPrepare(ctx, *reference, *share, *coast); });
  }
  {
    auto* cmd = app.add_subcommand("prefix", "Country of a call from the prefix tables");
    auto call = std::make_shared<std::string>();
    auto date = std::make_shared<std::string>();
    auto from_stdin = std::make_shared<bool>(false);
    cmd->add_option("CALL", *call, "call sign");
    cmd->add_option("--date", *date, "QSO date dd.mm.yyyy (default: today)");
    cmd->add_flag("--stdin", *from_stdin, "look up one call per input line, one result per output line");
    cmd->footer(
        "Keys: call, status (found|not_found|not_valid), prefix, dxcc_prefix, alternative_prefix, cq_zone,\n"
        "      itu_zone, continent, country, dxcc_number, chosen. Exit code 1 unless found.\n"
        "With --stdin: one JSON object per line (--json), else call, status, prefix, continent,\n"
        "dxcc_number and country separated by tabs; exit code 0 unless the store failed.");
    cmd->callback([&ctx, call, date, from_stdin] { ctx.result = RunPrefix(ctx, *call, *date, *from_stdin); });
  }
}

}  // namespace vek::cli
