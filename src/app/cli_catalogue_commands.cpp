// logs, new-log, delete-log: the catalogue of the current folder through the
// same controller and setup model the desktop program uses.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "app/cli_terminal_port.h"
#include "base/cp1252.h"
#include "base/date_time_format.h"
#include "base/recording_port.h"
#include "catalogue/catalogue_controller.h"
#include "catalogue/catalogue_records.h"
#include "catalogue/setup_model.h"
#include "refdata/locator.h"
#include "logging/store_log_files.h"

namespace vek::cli {
namespace {

using Json = nlohmann::ordered_json;

// Flags of new-log as typed, still in UTF-8; OpenContestSetup converts each to CP1252 as it types
// it into the setup. An empty string means the flag was not given, and that control keeps what the
// setup filled in.
struct NewLogOptions {
  std::string name, call, locator, dok, date_from, date_to, time_from, time_to, postcode_town, operator_name,
      street, country, swl, extra;
  // One-based class number as on the command line; OpenContestSetup hands class_number - 1 to
  // ChooseClass, and zero or less leaves the class untouched.
  int class_number = 0;
  std::string code = "g";
  // Picks which of the two time radio buttons is checked: rZeitOrt when set, rZeitUTC otherwise.
  bool local_time = false;
  // Reaches the terminal port through CatalogueSession(o.yes), so the setup's questions are
  // answered without a prompt.
  bool yes = false;
};

// Dialogs of the companion: the setup of a new log is typed from the flags.
class CliHost : public CatalogueHost {
 public:
  // Stays null until RunNewLog sets it after StartSession and before New; while null,
  // OpenContestSetup types nothing and returns false.
  const NewLogOptions* options = nullptr;
  // Points at the session's own port, set in the CatalogueSession constructor; only events
  // recorded after the setup starts are read from it.
  const RecordingPort* said = nullptr;  // what the setup told the operator
  // True only when the setup's Finish returned kClosed; nothing else sets it, so RunNewLog reads
  // false as a refusal.
  bool saved = false;
  // Text of the last non-beep event the port recorded during Finish, or a fixed fallback when the
  // setup gave no message.
  Text refusal;

  // Fills the setup as an operator would type it, in field order, then finishes it. The result
  // goes into saved and refusal, not into the return value, which is false on every path.
  bool OpenContestSetup(CatalogueController& c, bool edit_mode, bool after_logging) override {
    if (!options) return false;
    SetupModel m(c.SetupContextFor(), edit_mode, after_logging);
    const NewLogOptions& o = *options;
    // Flags that were not given are skipped, so the setup's pre-filled values stay as they are.
    auto set = [&](const char* control, const std::string& utf8) {
      if (!utf8.empty()) m.SetText(control, Utf8ToCp1252(utf8));
    };
    set("eName", o.name);
    set("eCall", o.call);
    set("eLoc", o.locator);
    set("eDOK", o.dok);
    set("eSWL", o.swl);
    // Typed as into the dialog: a start alone moves the end with it.
    m.EnterField("eDatumvon");
    set("eDatumvon", o.date_from);
    // Leaving the start field lets the setup move the end date. The end is set only after that, so
    // an explicit --date-to overrides whatever date the setup moved it to.
    m.LeaveField("eDatumvon");
    set("eDatumbis", o.date_to);
    set("eZeitvon", o.time_from);
    set("eZeitbis", o.time_to);
    set("ecname", o.operator_name);
    set("eStrasse", o.street);
    set("eLand", o.country);
    set("eJahre", o.extra);
    // Splits at the first blank. "26129 Oldenburg" gives ePLZ "26129" and eOrt "Oldenburg", and
    // "26129 Bad Zwischenahn" keeps "Bad Zwischenahn" whole. Text with no blank goes entirely into
    // ePLZ, and eOrt is cleared.
    if (!o.postcode_town.empty()) {
      const Text pt = Utf8ToCp1252(o.postcode_town);
      const auto blank = pt.find(' ');
      m.SetText("ePLZ", pt.substr(0, blank));
      m.SetText("eOrt", blank == Text::npos ? Text() : pt.substr(blank + 1));
    }
    // Exactly one of the two radio buttons is checked on every run, so the time basis is always
    // set explicitly.
    m.Check(o.local_time ? "rZeitOrt" : "rZeitUTC", true);
    // Converts to the setup's zero-based class index: --class 2 chooses index 1.
    if (o.class_number > 0) m.ChooseClass(o.class_number - 1);
    // Marks where this setup's messages begin, so older messages on the port are never taken as
    // the refusal.
    const std::size_t before = said->events().size();
    saved = m.Finish() == SetupResult::kClosed;
    if (!saved) {
      const auto& events = said->events();
      // The loop keeps overwriting refusal, so the last non-beep message wins.
      for (std::size_t i = before; i < events.size(); ++i)
        if (events[i].kind != RecordingPort::Kind::kBeep) refusal = events[i].text;
      if (refusal.empty()) refusal = "the setup refused the log";
    }
    return false;
  }
  // Nothing opens an entry window from the command line, so starting to log after a setup does
  // nothing.
  void StartLogging(CatalogueController&, std::int32_t, const ContestDefinition&) override {}
};

// Members are built in declaration order, so fm, port, clock, host and logs all exist before
// controller and logs take references to them; reordering the fields would hand out references to
// unbuilt objects.
struct CatalogueSession {
  store::FileManager fm{CompanionStoreEnvironment()};
  TerminalPort port;
  SystemClock clock;
  CliHost host;
  StoreLogFiles logs;
  CatalogueController controller;
  // The yes flag goes to the terminal port. host.said is set here, so the host reads the same port
  // the controller writes to.
  explicit CatalogueSession(bool yes) : port(yes), logs(fm, port), controller(fm, port, clock, host, logs) { host.said = &port; }
};

// Builds the JSON of one catalogue record r. Class names come from c.definition(), so the caller
// selects the log and rebuilds the definition before calling. Totals come from the totals record
// of the same log number when one exists.
Json LogJson(CatalogueController& c, ConstBytes r) {
  const ContestDefinition& d = c.definition();
  auto date = [&](const FieldSpec& f) {
    const std::int32_t v = GetI32(r, f.offset);
    // Zero or negative stored dates and times become empty strings instead of formatted text.
    return v > 0 ? FormatDate(v, DateForm::kDdMmYyyy) : Text();
  };
  auto time = [&](const FieldSpec& f) {
    const std::int32_t v = GetI32(r, f.offset);
    return v > 0 ? FormatTime(v, TimeForm::kHhMm) : Text();
  };
  // Class number stored one-based; 0 means no class.
  const int class_number = GetU8(r, qvkk::kClassNumber.offset);
  // The stored totals, from the totals record where the contest keeps them there.
  const Bytes kz = c.fm().RecordBuffer(c.qvkz());
  const std::int32_t number = GetI32(r, qvkk::kLogNumber.offset);
  // A hit counts only when FindKey returns 0 and the totals record really carries this log number,
  // so a record belonging to another log is never read as this one's totals.
  const bool kz_found = c.fm().FindKey(c.qvkz(), 1, store::LongToKey(number)) == 0 &&
                        GetI32(kz, qvkz::kLogNumber.offset) == number;
  std::vector<std::uint8_t> no_kz;
  // Without a matching totals record, ReadStoredTotals gets a zero-filled buffer of the same size
  // in its place.
  if (!kz_found) no_kz.assign(kz.size(), 0);
  const StoredTotals stored = ReadStoredTotals(r, kz_found ? ConstBytes(kz) : ConstBytes(no_kz));
  const std::int64_t qsos = stored.sum.qsos, multipliers = stored.sum.multipliers, points = stored.sum.points;
  // ordered_json keeps insertion order, so the keys appear in the order the logs footer lists
  // them.
  return Json{{"number", GetI32(r, qvkk::kLogNumber.offset)},
              {"name", Cp1252ToUtf8(GetText(r, qvkk::kLogName))},
              {"code", std::string(1, static_cast<char>(GetU8(r, qvkk::kContestCode.offset)))},
              {"class", class_number},
              {"class_name", class_number > 0 && class_number <= 20
                                 ? Cp1252ToUtf8(d.Classes[static_cast<std::size_t>(class_number - 1)].Name)
                                 : ""},
              {"date_from", date(qvkk::kDateFrom)},
              {"date_to", date(qvkk::kDateTo)},
              {"time_from", time(qvkk::kTimeFrom)},
              {"time_to", time(qvkk::kTimeTo)},
              {"own_call", Cp1252ToUtf8(GetText(r, qvkk::kOwnCall))},
              {"own_dok", Cp1252ToUtf8(GetText(r, qvkk::kOwnDok))},
              {"qsos", qsos},
              {"multipliers", multipliers},
              {"points", points}};
}

// One text line per log: number, name, date range, time range, own call, class and QSO count,
// joined by double blanks.
std::string LogLine(const Json& j) {
  return std::to_string(j["number"].get<int>()) + "  " + j["name"].get<std::string>() + "  " +
         j["date_from"].get<std::string>() + " - " + j["date_to"].get<std::string>() + "  " +
         j["time_from"].get<std::string>() + "-" + j["time_to"].get<std::string>() + "  " +
         j["own_call"].get<std::string>() + "  class " + std::to_string(j["class"].get<int>()) + "  " +
         std::to_string(j["qsos"].get<std::int64_t>()) + " QSO";
}

// Shared opening step: waits for other programs on the data files, then needs kReady from
// Start(false). Returns 0 or the nonzero code of Abort.
int StartSession(CatalogueSession& s, Output& out) {
  WaitForOtherPrograms(s.fm);
  if (s.controller.Start(false) != CatalogueController::StartResult::kReady) {
    return out.Abort("the data files of this folder cannot be opened");
  }
  return 0;
}

// Lists the rows in name order. Each row is selected and the definition rebuilt before LogJson
// runs, because class_name depends on that log's contest.
int RunLogs(const CommandContext& ctx, bool all_codes) {
  Output out(ctx.json);
  CatalogueSession s(false);
  if (int rc = StartSession(s, out)) return rc;
  Json logs = Json::array();
  std::string lines;
  for (const CatalogueRow& row : s.controller.Rows(CatalogueOrder::kName, all_codes)) {
    // Rows whose log cannot be selected are left out without a message.
    if (!s.controller.SelectLogOfAnyCode(row.log_number)) continue;
    s.controller.RebuildDefinition();
    Json j = LogJson(s.controller, s.controller.fm().RecordBuffer(s.controller.qvkk()));
    lines += "\n  " + LogLine(j);
    logs.push_back(std::move(j));
  }
  out.Integer("count", static_cast<long long>(logs.size()));
  // Text output prints "none" for an empty list; JSON output still gets an empty array.
  out.Value("logs", logs, lines.empty() ? "none" : lines);
  // Data sets a damaged catalogue lost the entry of: said, not hidden.
  const std::vector<std::int32_t> orphans = s.controller.LogsWithoutEntry();
  Json numbers = Json::array();
  std::string shown;
  for (const std::int32_t n : orphans) {
    numbers.push_back(n);
    shown += (shown.empty() ? "" : " ") + std::to_string(n);
    std::cerr << "note: the data set of log " << n << " has no entry in the catalogue; restore-log " << n
              << " takes it back in\n";
  }
  out.Value("without_entry", numbers, shown.empty() ? "none" : shown);
  out.Print(std::cout);
  return 0;
}

// Checks the code, then that the number is among the data sets without an entry, before writing
// anything; a log that still has its entry is refused.
int RunRestoreLog(const CommandContext& ctx, int number, const std::string& code, const std::string& name) {
  Output out(ctx.json);
  if (code.size() != 1 || AllContestCodes().find(code[0]) == std::string_view::npos)
    return out.Abort("--code must be one of the contest codes " + std::string(AllContestCodes()));
  CatalogueSession s(false);
  if (int rc = StartSession(s, out)) return rc;
  const std::vector<std::int32_t> orphans = s.controller.LogsWithoutEntry();
  if (std::find(orphans.begin(), orphans.end(), number) == orphans.end())
    return out.Abort("log " + std::to_string(number) + " has an entry in the catalogue or no data set in this folder");
  // Default name "Wiederhergestellt N", as the --name help text promises.
  const Text log_name = name.empty() ? W("Wiederhergestellt ") + std::to_string(number) : Utf8ToCp1252(name);
  if (!s.controller.RestoreEntry(number, code[0], log_name))
    return out.Abort("the catalogue entry of log " + std::to_string(number) + " could not be written");
  // Rebuilt so class_name in the printed record follows the restored log's contest.
  s.controller.RebuildDefinition();
  const Json j = LogJson(s.controller, s.controller.fm().RecordBuffer(s.controller.qvkk()));
  // Each key of the log's JSON becomes its own output value: strings shown as they are, numbers
  // through dump().
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string shown_value = it->is_string() ? it->get<std::string>() : it->dump();
    out.Value(it.key(), *it, shown_value);
  }
  out.Print(std::cout);
  return 0;
}

// What a setup field cannot hold: control characters anywhere, and for
// the own call, locator and DOK anything that cannot be one. Empty means fine.
std::string RefusedInput(const NewLogOptions& o) {
  // Pairs each option name with its field, so a message can name the flag that held the bad byte.
  const std::pair<const char*, const std::string*> texts[] = {
      {"--name", &o.name},         {"--call", &o.call},       {"--locator", &o.locator},
      {"--dok", &o.dok},           {"--postcode-town", &o.postcode_town}, {"--name-of-operator", &o.operator_name},
      {"--street", &o.street},     {"--country", &o.country}, {"--swl", &o.swl},
      {"--extra", &o.extra}};
  // Refuses bytes below 0x20 and 0x7F. Bytes from 0x80 up pass, so UTF-8 letters are allowed in
  // free text.
  for (const auto& [option, text] : texts)
    for (unsigned char c : *text)
      if (c < 0x20 || c == 0x7F) return std::string(option) + " holds a control character";
  // True when every byte is alphanumeric or in allowed_punctuation; an empty string passes, so
  // calls and DOKs that were not given are never refused here.
  const auto only = [](const std::string& t, const char* allowed_punctuation) {
    return std::all_of(t.begin(), t.end(), [&](unsigned char c) {
      return std::isalnum(c) || std::strchr(allowed_punctuation, c) != nullptr;
    });
  };
  // "DL1ABC/P" passes; "DL-1ABC" is refused.
  if (!only(o.call, "/")) return "--call " + Shortened(o.call) + " is no call sign (letters, digits and /)";
  const Text locator = AsciiUpper(o.locator);
  // Uppercased first, so "jo43kd" is checked as "JO43KD". Only 4 or 6 characters reach
  // IsLocatorValid, and an empty locator is skipped.
  if (!o.locator.empty() && ((locator.size() != 4 && locator.size() != 6) || !IsLocatorValid(locator)))
    return "--locator " + Shortened(o.locator) + " is no locator (like JO43 or JO43KD)";
  // A hyphen is allowed in a DOK besides letters and digits.
  if (!only(o.dok, "-")) return "--dok " + Shortened(o.dok) + " is no DOK (letters and digits)";
  // The length counts bytes; after the character check only single-byte characters remain, so
  // bytes and characters agree.
  if (o.dok.size() > 10) return "--dok " + Shortened(o.dok) + " is longer than a DOK (10 characters)";
  return {};
}

// Every flag check runs before the folder is opened, so a refused flag opens no data file.
int RunNewLog(const CommandContext& ctx, const NewLogOptions& o) {
  Output out(ctx.json);
  if (const std::string refused = RefusedInput(o); !refused.empty()) return out.Abort(refused);
  if (o.code.size() != 1 || AllContestCodes().find(o.code[0]) == std::string_view::npos)
    return out.Abort("--code must be one of the contest codes " + std::string(AllContestCodes()));
  CatalogueSession s(o.yes);
  if (int rc = StartSession(s, out)) return rc;
  // Set after StartSession and before New, since New is what brings up OpenContestSetup.
  s.host.options = &o;
  // The setup, its classes, checks and questions of that code.
  s.controller.UseContestCode(o.code[0]);
  s.controller.New();
  if (!s.host.saved) {
    return out.Abort(s.host.refusal);
  }
  // Prints the record left in the qvkk buffer after the setup closed.
  const Json j = LogJson(s.controller, s.controller.fm().RecordBuffer(s.controller.qvkk()));
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string shown = it->is_string() ? it->get<std::string>() : it->dump();
    out.Value(it.key(), *it, shown);
  }
  out.Print(std::cout);
  return 0;
}

// Without --yes nothing is opened at all. The session is built with yes set, so the port answers
// the deletion's questions without a prompt.
int RunDeleteLog(const CommandContext& ctx, int number, bool yes) {
  Output out(ctx.json);
  if (!yes) {
    return out.Abort("deleting a log removes its QSOs for good; add --yes to confirm");
  }
  CatalogueSession s(true);
  if (int rc = StartSession(s, out)) return rc;
  if (!s.controller.SelectLogOfAnyCode(number)) {
    return out.Abort("there is no log " + std::to_string(number) + " in this folder");
  }
  // The name is read before Delete, while the record is still selected.
  const Text name = GetText(s.controller.fm().RecordBuffer(s.controller.qvkk()), qvkk::kLogName);
  s.controller.Delete();
  // Success is judged by trying to select the log again; if it can still be selected, deleted is
  // false and the exit code is 1.
  const bool gone = !s.controller.SelectLogOfAnyCode(number);
  out.Integer("number", number);
  out.Text("name", name);
  out.Bool("deleted", gone);
  out.Print(std::cout);
  return gone ? 0 : 1;
}

}  // namespace

// Each option writes into storage held by a shared_ptr that the callback captures by value, so the
// storage outlives this function until parsing runs the callback. ctx is captured by reference and
// must outlive the app.
void RegisterCatalogueCommands(CLI::App& app, CommandContext& ctx) {
  {
    auto* cmd = app.add_subcommand("restore-log", "Take a log's data set back into the catalogue that lost its entry");
    auto number = std::make_shared<int>(0);
    auto code = std::make_shared<std::string>("g");
    auto name = std::make_shared<std::string>();
    // Required, so parsing fails before the callback when it is missing.
    cmd->add_option("NUMBER", *number, "log number (QVLK + four digits)")->required();
    cmd->add_option("--code", *code, "contest code of the log (default g)");
    cmd->add_option("--name", *name, "log name (default \"Wiederhergestellt NUMBER\")");
    cmd->footer("Keys: those of one logs entry. The contest's dates and the station's call are taken; check them in "
                "the setup.\nThe totals are counted anew when the log is next opened (e.g. recount NUMBER).");
    cmd->callback([&ctx, number, code, name] { ctx.result = RunRestoreLog(ctx, *number, *code, *name); });
  }
  {
    auto* cmd = app.add_subcommand("logs", "List the contest logs of this folder's catalogue");
    auto all = std::make_shared<bool>(false);
    // Passed to Rows as all_codes.
    cmd->add_flag("--all", *all, "the logs of every contest code (without it: contest g, as the main window)");
    cmd->footer(
        "Keys: count, logs [number, name, code, class, class_name, date_from, date_to, time_from, time_to,\n"
        "      own_call, own_dok, qsos, multipliers, points].");
    cmd->callback([&ctx, all] { ctx.result = RunLogs(ctx, *all); });
  }
  {
    auto* cmd = app.add_subcommand("new-log", "Create a contest log through the setup and its checks");
    // One shared NewLogOptions object receives all the flags and is handed whole to RunNewLog.
    auto o = std::make_shared<NewLogOptions>();
    cmd->add_option("--name", o->name, "log name (at most 25 characters)")->required();
    cmd->add_option("--code", o->code, "contest code of the log (default g; the catalogue is shared with the suite)");
    cmd->add_option("--call", o->call, "own call");
    cmd->add_option("--locator", o->locator, "own locator");
    cmd->add_option("--dok", o->dok, "own DOK");
    // Required on the command line, although OpenContestSetup would also cope with 0.
    cmd->add_option("--class", o->class_number, "entry class number (1 = Sektion A, 2 = Sektion B)")->required();
    cmd->add_option("--date-from", o->date_from, "start date (short forms are completed: 1511 -> 15.11.yyyy)");
    cmd->add_option("--date-to", o->date_to, "end date");
    cmd->add_option("--time-from", o->time_from, "start time UTC, hh:mm");
    cmd->add_option("--time-to", o->time_to, "end time UTC, hh:mm");
    cmd->add_option("--postcode-town", o->postcode_town, "postcode and town, e.g. \"26129 Oldenburg\"");
    cmd->add_option("--name-of-operator", o->operator_name, "operator's name");
    cmd->add_option("--street", o->street, "street");
    cmd->add_option("--country", o->country, "country");
    cmd->add_option("--swl", o->swl, "SWL number");
    cmd->add_option("--extra", o->extra, "answer to the contest's number question");
    cmd->add_flag("--local-time", o->local_time, "the computer clock runs on local time (default: UTC)");
    cmd->add_flag("--yes", o->yes, "answer yes to the setup's questions (e.g. a log without DOK)");
    cmd->footer("Keys: those of one entry of logs. A refusal prints the setup's message; exit code 1.");
    cmd->callback([&ctx, o] { ctx.result = RunNewLog(ctx, *o); });
  }
  {
    auto* cmd = app.add_subcommand("delete-log", "Delete a contest log with its QSOs and totals");
    auto number = std::make_shared<int>(0);
    auto yes = std::make_shared<bool>(false);
    cmd->add_option("NUMBER", *number, "log number")->required();
    cmd->add_flag("--yes", *yes, "confirm the deletion");
    cmd->footer("Keys: number, name, deleted. Exit code 1 without --yes or for an unknown number.");
    // The exit code of RunDeleteLog becomes ctx.result.
    cmd->callback([&ctx, number, yes] { ctx.result = RunDeleteLog(ctx, *number, *yes); });
  }
}

}  // namespace vek::cli
