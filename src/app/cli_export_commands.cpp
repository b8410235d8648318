// export and export-name: every output file of a log, written by the same
// writer as the output menu's item, without its dialogs; import-adif: an
// ADIF file through the entry session as the import dialog runs it.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "app/cli_session.h"
#include "base/cp1252.h"
#include "base/date_time_format.h"
#include "export/adif_import.h"
#include "export/edi_check.h"
#include "export/edi_import.h"
#include "export/export_inputs.h"
#include "export/output_run.h"
#include "export/edi_export.h"
#include "refdata/bands.h"

namespace vek::cli {
namespace {

// Maps KIND names to output kinds. std::map keeps its keys sorted, so KindNames lists them
// alphabetically: adif, band-list, csv, edi, elog, multi-check, qso-list, stf, summary.
const std::map<std::string, OutputKind>& Kinds() {
  static const std::map<std::string, OutputKind> kinds = {
      {"summary", OutputKind::kSummaryFile},
      {"qso-list", OutputKind::kQsoListFile},
      {"band-list", OutputKind::kBandListFile},
      {"multi-check", OutputKind::kMultiCheckFile},
      {"elog", OutputKind::kWholeFile},
      {"csv", OutputKind::kCsv},
      {"adif", OutputKind::kAdif},
      {"stf", OutputKind::kStf},
      {"edi", OutputKind::kEdi},
  };
  return kinds;
}

// Options of export and export-name. export-name never binds out, now, edi or rst_only, so those
// keep their defaults there.
struct ExportOptions {
  // now reads "dd.mm.yyyy hh:mm:ss" or a bare date; empty means the system clock.
  std::string kind, out, now;
  int number = 0;
  bool english = false;
  bool rst_only = false;
  // Each entry is FIELD=VALUE; a literal backslash-n inside VALUE separates remark lines.
  std::vector<std::string> edi;  // FIELD=VALUE over the EDI header's pre-filled values
  std::string band;              // the band of an EDI file per band
};

// Comma-separated list of the map's keys, for the error message about an unknown KIND.
std::string KindNames() {
  std::string names;
  for (const auto& [name, kind] : Kinds()) names += (names.empty() ? "" : ", ") + name;
  return names;
}

// The log's inputs with the clock standing at --now when given.
int Prepare(Session& s, Output& out, const ExportOptions& o, std::optional<ExportInputs>& in) {
  // Starts from the system clock; a valid --now switches it to the session's manual clock, set
  // once here.
  const Clock* clock = &s.system_clock;
  if (!o.now.empty()) {
    const auto date = ParseDate(o.now.substr(0, 10), DateForm::kDdMmYyyy, 2000);
    // A bare date gives time 0. The time is parsed only when the text is longer than 11
    // characters, so a date followed by one blank also means 0.
    const auto time =
        o.now.size() > 11 ? ParseTime(o.now.substr(11), TimeForm::kHhMmSs) : std::optional<std::int32_t>(0);
    // The 11th character must be a blank when present, so text such as a T between date and time
    // is refused.
    if (!date || !time || (o.now.size() > 10 && o.now[10] != ' '))
      return out.Abort("--now must read \"dd.mm.yyyy hh:mm:ss\"");
    s.manual_clock.Set(UtcInstant{*date, *time});
    clock = &s.manual_clock;
  }
  WaitForOtherPrograms(s.fm);
  if (s.controller.Start(false) != CatalogueController::StartResult::kReady)
    return out.Abort("the data files of this folder cannot be opened");
  // ExportInputsFor runs only for a log that could be selected; both failures leave in empty and
  // give the same message.
  if (s.controller.SelectLogOfAnyCode(o.number)) in = ExportInputsFor(s.controller, o.number, *clock);
  if (!in) return out.Abort("there is no log " + std::to_string(o.number) + " in this folder");
  // --english only turns English on; without it, the log's own setting stays.
  if (o.english) in->english = true;
  return 0;
}

int RunExport(const CommandContext& cc, const ExportOptions& o, bool name_only) {
  Output out(cc.json);
  const auto kind = Kinds().find(o.kind);
  if (kind == Kinds().end()) return out.Abort("KIND must be one of " + KindNames());
  Session s;
  // The ADIF question: No unless --rst-only (contest A answers Yes by itself).
  s.port.SetDefaultAnswer(o.rst_only);
  std::optional<ExportInputs> in;
  if (int rc = Prepare(s, out, o, in)) return rc;
  // Only contests that use band EDI take one file per band; every other output goes on with no
  // band chosen.
  if (kind->second == OutputKind::kEdi && UsesBandEdi(in->definition, in->contest_code)) {
    // One file per band: the band asked for, or the one band worked.
    const ContestDefinition& d = in->definition;
    std::vector<char> worked;
    const StoredTotals totals = in->Totals();
    // Totals slots are one-based: band i is read from slot i + 1. Empty band codes and bands
    // without QSOs are left out.
    for (std::size_t i = 0; i < d.Bands.size(); ++i)
      if (d.Bands[i] != 0 && totals.Slot(static_cast<int>(i) + 1).qsos > 0) worked.push_back(d.Bands[i]);
    if (!o.band.empty()) {
      const Text text = Utf8ToCp1252(o.band);
      // Read as a band name first; when that gives no band code, the whole text must parse as a
      // positive MHz number. "432" parses completely, while "432x" leaves end on "x" and is
      // refused.
      char band = BandCodeFromText(text);
      if (!IsBandCode(band)) {
        char* end = nullptr;
        const double mhz = std::strtod(text.c_str(), &end);
        if (end && *end == '\0' && mhz > 0) band = BandCodeOfFrequency(NormaliseFrequency(mhz));
      }
      // The band must belong to this contest and have an EDI band name; otherwise no file can be
      // written for it.
      if (!IsBandCode(band) || !d.HasBand(band) || EdiBandName(band).empty())
        return out.Abort("--band " + o.band + ": no band of this contest");
      in->edi_band = band;
    } else if (worked.size() == 1) {
      in->edi_band = worked.front();
    } else {
      // Zero worked bands or more than one is an error; with several, the message lists their
      // names.
      std::string names;
      for (char b : worked) names += (names.empty() ? "" : ", ") + Cp1252ToUtf8(Trim(BandName(b, true)));
      return out.Abort(worked.empty() ? std::string("the log has no contact: there is no band to write")
                                      : "the contest's robots take one EDI file per band: give --band, one of " +
                                            names);
    }
  } else if (!o.band.empty()) {
    // --band is refused for every output that is not a per-band EDI, instead of being ignored.
    return out.Abort("--band is for an EDI file of a contest that takes one per band");
  }
  // export-name only reports the name the save dialog would propose; no file is written.
  if (name_only) {
    out.Text("proposed_name", ProposedFileName(*in, kind->second));
  } else {
    // The header dialog's fields as the flags say ("\n" between remark lines).
    std::string bad_field;
    // Applies each --edi in order. A missing "=" or a field Set refuses stores the flag in
    // bad_field, so the last bad one is reported.
    const auto edit = [&](EdiHeader& header) {
      for (const std::string& f : o.edi) {
        const auto eq = f.find('=');
        Text value = Utf8ToCp1252(eq == std::string::npos ? std::string() : f.substr(eq + 1));
        // Turns each two-character backslash-n into a line break, so "rremarks=a\nb" gives two
        // remark lines.
        for (std::size_t at; (at = value.find("\\n")) != Text::npos;) value.replace(at, 2, "\n");
        if (eq == std::string::npos || !header.Set(f.substr(0, eq), value)) bad_field = f;
      }
    };
    // A trial run on a scratch header built like the real one, so an unknown field is refused
    // before any file is written; the same edit runs again inside WriteOutputFile.
    if (!o.edi.empty()) {
      EdiHeader probe;
      edit(probe = EdiHeader::For(*in));
      if (!bad_field.empty()) return out.Abort("--edi " + bad_field + ": no such field of the EDI header");
    }
    // Marks where this run's messages begin, so only inform messages from WriteOutputFile can
    // become the reason.
    const std::size_t said = s.port.events().size();
    const OutputOutcome r = WriteOutputFile(kind->second, *in, UserPath(o.out), s.port, edit);
    if (r.result != OutputResult::kWritten) {
      if (r.result == OutputResult::kLogNotOpened) return out.Abort("the log's data set cannot be opened");
      // The reason the output run gave the operator.
      std::string why;
      // The last inform message recorded during the run becomes the reason shown.
      for (std::size_t i = said; i < s.port.events().size(); ++i)
        if (s.port.events()[i].kind == RecordingPort::Kind::kInform) why = s.port.events()[i].text;
      return out.Abort("the file " + Utf8ToCp1252(o.out) + " was not written" + (why.empty() ? "" : ": " + why));
    }
    out.Text("file", Utf8ToCp1252(o.out));
    out.Text("kind", o.kind);
    out.Integer("lines", r.lines);
    out.Integer("bytes", static_cast<long long>(r.bytes));
  }
  out.Print(std::cout);
  return 0;
}

// Options of import-adif; each maps entry is TAG=FIELD.
struct ImportOptions {
  int number = 0;
  std::string file;
  std::vector<std::string> maps;
  bool map_same = false, no_check = false;
};

// Order: open the entry session, load the file, apply the mappings, import, close, write back the
// log records. Every early return after Open closes the session first.
int RunImportAdif(const CommandContext& cc, const ImportOptions& o) {
  Output out(cc.json);
  Session s;
  std::optional<EntryContext> ctx;
  if (int rc = Start(s, out, o.number, ctx, s.system_clock)) return rc;
  EntrySession session(std::move(*ctx));
  if (!session.Open()) return out.Abort("the log's data set cannot be opened");
  AdifImport import(session);
  const std::size_t said = s.port.events().size();
  if (!import.LoadFile(s.fm.file_system(), UserPath(o.file))) {
    std::string why = "the file cannot be read";
    for (std::size_t i = said; i < s.port.events().size(); ++i)
      if (s.port.events()[i].kind == RecordingPort::Kind::kInform) why = s.port.events()[i].text;
    // The session is closed with the current catalogue and totals buffers before aborting, just as
    // after a finished import.
    session.Close(s.fm.RecordBuffer(s.controller.qvkk()), s.fm.RecordBuffer(s.controller.qvkz()));
    return out.Abort(why + ": " + Utf8ToCp1252(o.file));
  }
  // The file's tag list is copied before any mapping, for the output.
  const std::vector<Text> tags = import.tag_list();
  // MapSame runs before the explicit --map entries, so a --map on a tag MapSame already mapped can
  // fail as mapped already.
  if (o.map_same) import.MapSame();
  for (const std::string& m : o.maps) {
    const auto eq = m.find('=');
    // Tag and field are both uppercased, and field names are compared uppercased too, so the match
    // ignores case; the matching entry's index goes to Map.
    const Text tag = Cp1252Upper(Utf8ToCp1252(m.substr(0, eq)));
    const Text field = eq == std::string::npos ? Text() : Cp1252Upper(Utf8ToCp1252(m.substr(eq + 1)));
    const auto& fields = import.field_list();
    const auto at = std::find_if(fields.begin(), fields.end(),
                                 [&](const AdifFieldEntry& e) { return Cp1252Upper(e.name) == field; });
    if (eq == std::string::npos || at == fields.end() ||
        !import.Map(tag, static_cast<std::size_t>(at - fields.begin()))) {
      session.Close(s.fm.RecordBuffer(s.controller.qvkk()), s.fm.RecordBuffer(s.controller.qvkz()));
      return out.Abort("--map " + m +
                       ": no such tag in the file, no such field of the log, or mapped already");
    }
  }
  import.SetNoCheck(o.no_check);
  // Runs the import with the mappings and check setting made above.
  const AdifCounts c = import.Start();
  // Closed before WriteBackLogRecords so the write-back reads the records as Close left them.
  session.Close(s.fm.RecordBuffer(s.controller.qvkk()), s.fm.RecordBuffer(s.controller.qvkz()));
  WriteBackLogRecords(s.controller, o.number);
  out.Integer("records", c.records);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  std::string shown;
  for (const Text& t : tags) {
    list.push_back(Cp1252ToUtf8(t));
    shown += (shown.empty() ? "" : ", ") + Cp1252ToUtf8(t);
  }
  out.Value("tags", list, shown);
  out.Integer("imported", c.imported);
  out.Integer("duplicates", c.duplicates);
  out.Integer("band_failures", c.band_failures);
  out.Integer("mode_failures", c.mode_failures);
  Text message = AdifImportMessage(c);
  // Each CRLF of the dialog message becomes "; ", so the message prints on one line.
  for (std::size_t at; (at = message.find("\r\n")) != Text::npos;) message.replace(at, 2, "; ");
  out.Text("message", message);
  out.Bool("stopped", c.stopped);
  out.Print(std::cout);
  // Exit code 1 when the import stopped partway.
  return c.stopped ? 1 : 0;  // the rest of the file was not imported
}

// import-edi: the QSO lines of an EDI file through the entry window's checks.
int RunImportEdi(const CommandContext& cc, int number, const std::string& file) {
  Output out(cc.json);
  // Binary mode, so the bytes reach the reader without line-end translation.
  std::ifstream in(UserPath(file), std::ios::binary);
  if (!in) return out.Abort("Datei existiert nicht: " + Utf8ToCp1252(file));
  // Reads at most kEdiFileLimit + 1 bytes, and gcount trims to what was read, so a larger file
  // arrives exactly one byte past the limit.
  std::string bytes(kEdiFileLimit + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  Session s;
  std::optional<EntryContext> ctx;
  // The file is read before the session opens, so a missing file touches no data file.
  if (int rc = Start(s, out, number, ctx, s.system_clock)) return rc;
  EntrySession session(std::move(*ctx));
  if (!session.Open()) return out.Abort("the log's data set cannot be opened");
  const EdiImportResult r = ImportEdiFile(session, bytes);
  // Closed and written back even when r.error is set, since the import may already have stored
  // lines.
  session.Close(s.fm.RecordBuffer(s.controller.qvkk()), s.fm.RecordBuffer(s.controller.qvkz()));
  WriteBackLogRecords(s.controller, number);
  if (!r.error.empty()) return out.Abort(r.error + " (" + Utf8ToCp1252(file) + ")");
  out.Integer("lines", r.lines);
  out.Integer("imported", r.imported);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  std::string shown;
  for (const EdiImportRefusal& x : r.refused) {
    Text reason = x.reason;
    // Carriage returns in a reason become blanks, so each refusal shows on one text line.
    std::replace(reason.begin(), reason.end(), '\r', ' ');
    list.push_back({{"line", x.line}, {"reason", Cp1252ToUtf8(reason)}});
    shown += "\n  line " + std::to_string(x.line) + ": " + Cp1252ToUtf8(reason);
  }
  out.Value("refused", list, shown);
  out.Bool("stopped", r.stopped);
  out.Print(std::cout);
  // Exit code 0 only when no line was refused and the import did not stop.
  return r.refused.empty() && !r.stopped ? 0 : 1;
}

// check-edi: the file as a contest robot checks it; nothing of the data
// folder is read or changed.
int RunCheckEdi(const CommandContext& cc, const std::string& file) {
  // Reads the file like import-edi, with the same size cap, but opens no session and touches
  // nothing in the folder.
  Output out(cc.json);
  std::ifstream in(UserPath(file), std::ios::binary);
  if (!in) return out.Abort("the file cannot be read: " + Utf8ToCp1252(file));
  std::string bytes(kEdiFileLimit + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  const EdiCheck c = CheckEdiFile(bytes);
  out.Text("file", Utf8ToCp1252(file));
  out.Bool("ok", c.ok());
  out.Integer("qso_lines", c.qso_lines);
  out.Integer("duplicates", c.duplicates);
  out.Integer("points", c.points);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  std::string shown;
  for (const EdiProblem& p : c.problems) {
    list.push_back({{"line", p.line}, {"text", Cp1252ToUtf8(p.text)}});
    shown += "\n  " + (p.line > 0 ? "line " + std::to_string(p.line) + ": " : std::string()) + Cp1252ToUtf8(p.text);
  }
  out.Value("problems", list, shown);
  out.Print(std::cout);
  // Exit code 1 when the check found any problem.
  return c.ok() ? 0 : 1;
}

}  // namespace

// Same pattern as the catalogue commands: storage held by shared_ptr and captured by value, with
// ctx captured by reference.
void RegisterExportCommands(CLI::App& app, CommandContext& ctx) {
  {
    auto* cmd = app.add_subcommand("import-edi", "Read the QSO lines of an EDI file into a log through the entry window's checks");
    auto number = std::make_shared<int>(0);
    auto file = std::make_shared<std::string>();
    cmd->add_option("NUMBER", *number, "log number")->required();
    cmd->add_option("FILE", *file, "the EDI file (its PBand gives the band)")->required();
    cmd->footer("Keys: lines, imported, refused [line, reason], stopped; exit code 1 when a line was not taken.");
    cmd->callback([&ctx, number, file] { ctx.result = RunImportEdi(ctx, *number, *file); });
  }
  {
    auto* cmd = app.add_subcommand("check-edi", "Check an EDI file (REG1TEST) as a contest robot does");
    auto file = std::make_shared<std::string>();
    cmd->add_option("FILE", *file, "the EDI file")->required();
    cmd->footer("Keys: file, ok, qso_lines, duplicates, points, problems [line, text]; exit code 1 when a problem\n"
                "was found.");
    cmd->callback([&ctx, file] { ctx.result = RunCheckEdi(ctx, *file); });
  }
  {
    auto* cmd =
        app.add_subcommand("export", "Write an output file of a log as the output menu's item writes it");
    auto o = std::make_shared<ExportOptions>();
    // export and export-name share RunExport; only the name_only argument differs.
    cmd->add_option("KIND", o->kind, "summary, qso-list, band-list, multi-check, elog, csv, adif, stf or edi")
        ->required();
    cmd->add_option("NUMBER", o->number, "log number")->required();
    cmd->add_option("--out", o->out, "the file to write")->required();
    cmd->add_flag("--rst-only", o->rst_only,
                  "ADIF: only the report in RST_SENT/RST_RCVD, the rest in STX/SRX");
    cmd->add_option(
        "--edi", o->edi,
        "EDI: FIELD=VALUE over a pre-filled header field (pcall, ploc, padr1, padr2, psect, pband, pclub1, "
        "pclub2, remail, rname, radr1, radr2, rpoco, rcity, rcoun, mope1, mope2, rtrx, rant, rpower, "
        "rremarks with \\n between lines)");
    cmd->add_option("--now", o->now,
                    "the clock for the dates the file carries: \"dd.mm.yyyy hh:mm:ss\" (UTC)");
    cmd->add_flag("--english", o->english, "the English interface's texts");
    cmd->add_option("--band", o->band,
                    "EDI of a contest with a locator in its exchange: the band of the file (2m, 70cm, 23cm, 144, "
                    "432, 1296 ...); needed when the log worked more than one band");
    cmd->callback([&ctx, o] { ctx.result = RunExport(ctx, *o, false); });
  }
  {
    auto* cmd =
        app.add_subcommand("export-name", "The file name the save dialog proposes for an output of a log");
    auto o = std::make_shared<ExportOptions>();
    cmd->add_option("KIND", o->kind, "summary, qso-list, band-list, multi-check, elog, csv, adif, stf or edi")
        ->required();
    cmd->add_option("NUMBER", o->number, "log number")->required();
    cmd->add_flag("--english", o->english, "the English interface");
    cmd->add_option("--band", o->band, "EDI per band: the band of the file");
    cmd->callback([&ctx, o] { ctx.result = RunExport(ctx, *o, true); });
  }
  {
    auto* cmd =
        app.add_subcommand("import-adif", "Read an ADIF file into a log through the entry window's checks");
    auto o = std::make_shared<ImportOptions>();
    cmd->add_option("NUMBER", o->number, "log number")->required();
    cmd->add_option("FILE", o->file, "the ADIF file")->required();
    // Repeatable option; each TAG=FIELD is applied in order after --map-same.
    cmd->add_option("--map", o->maps, "TAG=FIELD: a tag of the file onto an entry of \"Felder im Log\"");
    cmd->add_flag("--map-same", o->map_same, "each standard entry (and SRX, STX, NAME, QTH) onto the tag of its name, the locator and DOK onto GRIDSQUARE and DARC_DOK/DOK");
    // Passed to SetNoCheck, which drops the import's mode and band check.
    cmd->add_flag("--no-check", o->no_check, "keine Mode/Band-Überprüfung");
    cmd->callback([&ctx, o] { ctx.result = RunImportAdif(ctx, *o); });
  }
}

}  // namespace vek::cli
