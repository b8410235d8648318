// The known calls from the command line: which calls hold a text (the
// entry window's partner panel), what is known of a call, and the
// super-check-partial list of the data folder.
#include <iostream>
#include <memory>

#include "app/cli_commands.h"
#include "app/cli_session.h"
#include "app/reference_import.h"
#include "base/cp1252.h"
#include "base/date_time_format.h"
#include "logging/known_calls.h"
#include "refdata/bands.h"
#include "store/replacing_file.h"

namespace vek::cli {

namespace {

using Json = nlohmann::ordered_json;

// The catalogue's logs and the folder's lists; `log` > 0 marks what that log worked.
int BuildFromFolder(Session& s, Output& out, int log, KnownCalls& known) {
  // Called before Start, so the catalogue controller opens the folder's files only after
  // WaitForOtherPrograms(s.fm) has returned.
  WaitForOtherPrograms(s.fm);
  if (s.controller.Start(false) != CatalogueController::StartResult::kReady)
    return out.Abort("the data files of this folder cannot be opened");
  KnownCallSources sources = CatalogueSources(s.controller, log);
  // A log number the catalogue does not list is refused before anything is built, rather than
  // giving matches with no worked bands marked.
  if (log > 0 && std::find(sources.logs.begin(), sources.logs.end(), log) == sources.logs.end())
    return out.Abort("there is no log " + std::to_string(log) + " in this folder");
  SuiteFiles files(s.fm);
  known = BuildKnownCalls(files, sources);
  // The builder's notes go to stderr, converted to UTF-8, so stdout carries only the command's
  // result.
  for (const Text& note : known.notes()) std::cerr << Cp1252ToUtf8(note) << "\n";
  // Zero means `known` is filled; any other value is Abort's return, which the callers hand back
  // unchanged as their exit code.
  return 0;
}

// Turns the source bits into names in the fixed order scp, call_list, call_book, logs; bits
// outside these four are ignored and zero gives an empty array. For example, kFromScp | kFromLogs
// gives ["scp", "logs"].
Json SourceNames(std::uint8_t sources) {
  Json names = Json::array();
  if (sources & kFromScp) names.push_back("scp");
  if (sources & kFromCallList) names.push_back("call_list");
  if (sources & kFromCallBook) names.push_back("call_book");
  if (sources & kFromLogs) names.push_back("logs");
  return names;
}

int RunPartial(const CommandContext& cc, const std::string& text, int log) {
  Output out(cc.json);
  Session s;
  KnownCalls known;
  if (int rc = BuildFromFolder(s, out, log, known)) return rc;
  Json matches = Json::array();
  std::string lines;
  // Matches are reported in the order Partial returns them; the text is converted to CP1252
  // because the known calls are held in that encoding.
  for (const PartialMatch& m : known.Partial(Utf8ToCp1252(text), 0)) {
    Json worked = Json::array();
    std::string bands;
    // Each band goes both into the JSON array and into a comma-joined text without spaces, so two
    // worked bands read "A,B".
    for (char b : m.known->worked_bands) {
      worked.push_back(Cp1252ToUtf8(BandName(b, true)));
      bands += (bands.empty() ? "" : ",") + Cp1252ToUtf8(BandName(b, true));
    }
    Json j;
    j["call"] = Cp1252ToUtf8(m.known->call);
    j["worked"] = worked;
    j["dok"] = Cp1252ToUtf8(m.known->dok);
    j["locator"] = Cp1252ToUtf8(m.known->locator);
    // The text form puts one match per line, indented two spaces. Locator and DOK are added only
    // when non-empty, then the worked bands.
    lines += "\n  " + Cp1252ToUtf8(m.known->call);
    for (const Text& v : {m.known->locator, m.known->dok})
      if (!v.empty()) lines += "  " + Cp1252ToUtf8(v);
    if (!bands.empty()) lines += "  worked: " + bands;
    matches.push_back(std::move(j));
  }
  // With no match the text form shows "none", while the JSON form keeps an empty array.
  out.Value("matches", matches, lines.empty() ? "none" : lines);
  out.Print(std::cout);
  return 0;
}

int RunHistory(const CommandContext& cc, const std::string& call) {
  Output out(cc.json);
  Session s;
  KnownCalls known;
  if (int rc = BuildFromFolder(s, out, 0, known)) return rc;
  const KnownCall* k = known.Find(Utf8ToCp1252(call));
  // The call is set before the not-found check, so even the abort path has it: the stored spelling
  // when found, otherwise the input in CP1252.
  out.Text("call", k ? k->call : Utf8ToCp1252(call));
  if (!k) return out.Abort("nothing is known of " + call);
  out.Text("dok", k->dok);
  out.Text("locator", k->locator);
  // A negative locator_date marks that no date is known; it is given as null rather than
  // formatted.
  if (k->locator_date >= 0) {
    out.Text("locator_date", FormatDate(k->locator_date, DateForm::kDdMmYyyy));
  } else {
    out.Null("locator_date");
  }
  out.Text("name", k->name);
  out.Text("qth", k->qth);
  const Json names = SourceNames(k->sources);
  std::string shown;
  // The text form joins the same names with ", ", so scp and logs read "scp, logs".
  for (const auto& n : names) shown += (shown.empty() ? "" : ", ") + n.get<std::string>();
  out.Value("sources", names, shown);
  out.Print(std::cout);
  return 0;
}

int RunImportScp(const CommandContext& cc, const std::string& path) {
  Output out(cc.json);
  const ImportResult r = ImportScpFile(UserPath(path));
  // A failed import prints only its error; on success each count of r.counts becomes an integer
  // key.
  if (!r.ok()) return out.Abort(r.error);
  for (const auto& [key, value] : r.counts) out.Integer(key, value);
  out.Print(std::cout);
  return 0;
}

}  // namespace

// Each option value lives in a shared_ptr because the callbacks run after parsing, when this
// function has returned. The lambdas hold copies of the pointers, while add_option writes through
// them; ctx is captured by reference and must outlive the parse.
void RegisterPartnerCommands(CLI::App& app, CommandContext& ctx) {
  {
    auto* cmd = app.add_subcommand("partial", "Known calls that hold a text (the entry window's partner panel)");
    auto text = std::make_shared<std::string>();
    // The default 0 means no log is marked, matching BuildFromFolder's `log > 0` test.
    auto log = std::make_shared<int>(0);
    cmd->add_option("TEXT", *text, "two characters or more of a call")->required();
    cmd->add_option("--log", *log, "mark the bands on which this log worked each call");
    cmd->footer("Keys: matches [call, worked (bands), dok, locator]; the exact call first, then the calls\n"
                "that start with TEXT, then those that hold it further in. Sources: MASTER.SCP of this\n"
                "folder, the call list QVCALL, the call book QVCBUCH and every log of the catalogue.");
    cmd->callback([&ctx, text, log] { ctx.result = RunPartial(ctx, *text, *log); });
  }
  {
    auto* cmd = app.add_subcommand("history", "What the known-call sources know of a call");
    auto call = std::make_shared<std::string>();
    cmd->add_option("CALL", *call, "call sign")->required();
    cmd->footer("Keys: call, dok, locator (the last one logged), locator_date, name, qth, sources.\n"
                "Exit code 1 when nothing is known of the call.");
    cmd->callback([&ctx, call] { ctx.result = RunHistory(ctx, *call); });
  }
  {
    auto* cmd = app.add_subcommand("import-scp", "Copy a super-check-partial list into this folder as MASTER.SCP");
    auto path = std::make_shared<std::string>();
    cmd->add_option("FILE", *path, "e.g. /usr/share/hamradio-files/MASTER.SCP")->required();
    cmd->footer("Keys: calls. A file without calls leaves MASTER.SCP as it was (exit code 1).");
    cmd->callback([&ctx, path] { ctx.result = RunImportScp(ctx, *path); });
  }
}

}  // namespace vek::cli
