/*
 * Runs one output of a contest log, either to the printer through the host's page sink or to a
 * file chosen in the host's save dialog. A file is written through a work file that replaces the
 * target only when every step succeeded. OpenLog keeps the log open for one run, ProduceOutput
 * picks the writer for the kind, and WriteFile wraps the writer with the target checks, the EDI
 * header dialog and the commit. RunBandEdiOutputs asks once for an EDI header, then writes and
 * checks one file per worked band.
 */
#include "export/output_run.h"

#include <map>

#include "store/replacing_file.h"

#include <functional>

#include "base/cp1252.h"
#include "export/adif_export.h"
#include "export/edi_check.h"
#include "export/log_lists.h"
#include "export/stf_export.h"
#include "export/summary_sheet.h"
#include "logging/contest_log.h"
#include "store/store_errors.h"

namespace vek {
namespace {

// The log opened for one run and closed after it.
class OpenLog {
 public:
  // The ContestLog is constructed first and opened in the body. `opened_` then decides whether
  // get() hands out the fileblock and whether the destructor closes it.
  explicit OpenLog(const ExportInputs& in) : log_(*in.files, in.log_number, in.suffixes) {
    // The store opens a fileblock's files on first use: a first look tells
    // whether they are there (an empty log answers "nothing found").
    store::FileManager& fm = in.files->fm();
    // A non-zero FirstKey means no record was found. The log still counts as opened only for the
    // end-of-index and key-not-found errors, which an empty log gives.
    opened_ = log_.OpenContestLog();
    if (opened_ && fm.FirstKey(log_.log(), 4) != 0)
      opened_ = fm.Status() == 1 &&
                (fm.ErrorNumber() == store::kEndOfIndex || fm.ErrorNumber() == store::kKeyNotFound);
    // A log that was opened but failed the first look is closed here, because the destructor
    // closes only an opened one.
    if (!opened_ && log_.log()) log_.CloseContestLog();
  }
  ~OpenLog() {
    if (opened_) log_.CloseContestLog();
  }
  store::FileBlock* get() const { return opened_ ? log_.log() : nullptr; }

 private:
  ContestLog log_;
  bool opened_ = false;
};

// The file kinds that are shown in the host's editor after the run.
bool OpensEditor(OutputKind kind) {
  return kind == OutputKind::kSummaryFile || kind == OutputKind::kQsoListFile || kind == OutputKind::kStf ||
         kind == OutputKind::kBandListFile;
}

// Only the text is upper-cased, so `end` must be given in capitals; "x.edi" matches ".EDI".
bool EndsWithNoCase(const Text& text, std::string_view end) {
  return text.size() >= end.size() && Cp1252Upper(text.substr(text.size() - end.size())) == end;
}

// CSV and EDI add their extension only when the chosen name lacks it, so "log.csv" stays as it is.
// The summary file gets an empty text, and RunOutput then shows nothing.
Text CompletionMessage(OutputKind kind, const Text& name) {
  switch (kind) {
    case OutputKind::kSummaryFile:
      return {};
    // The name the dialog returns carries its extension already; it is not
    // said twice.
    case OutputKind::kCsv:
      return "Datei " + name + (EndsWithNoCase(name, ".CSV") ? "" : ".CSV") + " wurde erstellt.";
    case OutputKind::kEdi:
      return "Datei " + name + (EndsWithNoCase(name, ".EDI") ? "" : ".EDI") + " wurde erstellt.";
    default:
      return "Datei " + name + " wurde erstellt.";
  }
}

// Writes the file through its work file; the outcome tells what happened.
// `edit_header` lets the person complete the EDI header before it is written.
OutputOutcome WriteFile(OutputKind kind, const ExportInputs& in, const std::string& path, UserPort& port,
                        bool* content_written, const std::function<void(EdiHeader&)>& edit_header) {
  OutputOutcome outcome;
  outcome.path = path;
  // The path stays UTF-8 for the file system, while `shown` is its cp1252 form for messages.
  const Text shown = Utf8ToCp1252(path);
  store::OsFileSystem& fs = in.files->fm().file_system();
  // The data folder is the working folder: its record files are never a target.
  const store::TargetCheck target = store::CheckReplaceTarget(fs, path, ".");
  if (target.problem != store::TargetProblem::kNone) {
    port.Inform("Die Datei " + shown +
                (target.problem == store::TargetProblem::kNotAFile ? W(" ist keine gewöhnliche Datei")
                 : target.problem == store::TargetProblem::kReadOnly
                     ? W(" ist schreibgeschützt")
                     : W(" gehört zu den Daten des Programms")) +
                W(" und wird nicht überschrieben."));
    outcome.result = OutputResult::kNotCreated;
    return outcome;
  }
  // Abandon drops the work file and Commit puts it in place, so each failure below leaves an
  // existing file of that name unchanged.
  TextFileSink sink(fs, target.path);
  if (!sink.Create()) {
    port.Inform("Die Datei " + shown + " konnte nicht erstellt werden.");
    outcome.result = OutputResult::kNotCreated;
    return outcome;
  }
  sink.SetLeadingBlanks(kind != OutputKind::kCsv);
  OutputOptions options;
  // Contest 'A' sets reports-only without asking. Any other contest asks before the log is opened.
  if (kind == OutputKind::kAdif)
    options.adif_rst_only = in.contest_code == 'A' || port.AskYesNo(AdifReportQuestion());
  bool produced = false;
  // Records that do not agree with their index make no output: what the file
  // would hold is not the log.
  const auto disagreements = [&] { return in.files ? in.files->fm().DisagreementsFound() : 0; };
  // The counts before and after the run are compared, so any disagreement found while the log is
  // read abandons the file below.
  const std::uint64_t disagreements_before = disagreements();
  {
    // The block closes the log before the sink's line and byte counts are read and before the
    // commit.
    OpenLog log(in);
    // A header is built for every kind, but only EDI uses it. The counts and the dialog come only
    // with an opened log, and the counts taken here spare ProduceOutput a second walk.
    EdiHeader header = EdiHeader::For(in);
    if (kind == OutputKind::kEdi && log.get()) {
      options.edi_counts = CountEdiValues(in, log.get());
      if (edit_header) edit_header(header);
      options.edi_header = &header;
    }
    Text edi_error;
    // Only WriteBandEdiFile fills this, so for any other writer it stays empty.
    options.edi_error = &edi_error;
    // A log that cannot be opened leaves the file empty.
    if (log.get()) produced = ProduceOutput(kind, in, log.get(), sink, options);
    // If the log did not open, the file is still committed, empty, and the result is
    // kLogNotOpened.
    outcome.result = log.get() ? OutputResult::kWritten : OutputResult::kLogNotOpened;
    if (!edi_error.empty()) {
      // A header text the robots cannot take: no file rather than a refused one.
      sink.Abandon();
      port.Inform("Die Datei " + shown + W(" wurde nicht geschrieben: ") + edi_error);
      outcome.result = OutputResult::kFailed;
      return outcome;
    }
  }
  // Taken before the checks, so the counts are reported even for a file that is then abandoned.
  outcome.lines = sink.lines();
  outcome.bytes = sink.bytes();
  if (disagreements() != disagreements_before) {
    sink.Abandon();
    port.Inform("Die Datei " + shown +
                W(" wurde nicht geschrieben: die Datensätze des Logs passen nicht zu seinem Index. "
                  "Eine vorhandene Datei dieses Namens bleibt unverändert."));
    outcome.result = OutputResult::kFailed;
    return outcome;
  }
  // Commit is tried only when every earlier write was good.
  if (!sink.Good() || !sink.Commit()) {
    port.Inform("Die Datei " + shown +
                W(" konnte nicht vollständig geschrieben werden (Datenträger voll oder nicht beschreibbar). "
                  "Eine vorhandene Datei dieses Namens bleibt unverändert."));
    outcome.result = OutputResult::kFailed;
    return outcome;
  }
  // The result says kWritten even when the writer returned false; the flag alone tells whether
  // content was produced.
  if (content_written) *content_written = produced;
  return outcome;
}

}  // namespace

bool IsPaperKind(OutputKind kind) {
  return kind == OutputKind::kPaperSummary || kind == OutputKind::kPaperMultiCheck ||
         kind == OutputKind::kPaperBandList || kind == OutputKind::kPaperQsoList;
}

// Only menu numbers 1, 3 to 5, 7 to 10 and 12 to 16 name an output, and the cast takes the menu
// number as the OutputKind value.
std::optional<OutputKind> OutputKindOf(int menu_kind) {
  switch (menu_kind) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
      return static_cast<OutputKind>(menu_kind);
    default:
      return std::nullopt;
  }
}

// Paper kinds, and any kind not listed, have no file texts and give nullopt.
std::optional<FileKindTexts> TextsOf(OutputKind kind) {
  switch (kind) {
    case OutputKind::kSummaryFile:
      return FileKindTexts{"E-Log - Deckblattdatei", ".SUM", "E-Log Deckblatt (*.SUM)|", "SUM"};
    case OutputKind::kQsoListFile:
      return FileKindTexts{"E-Log - Listendatei", ".ALL", "E-Log Liste (*.ALL)|", "ALL"};
    case OutputKind::kBandListFile:
      return FileKindTexts{"E-Log - Bandlistendatei", ".BND", "E-Log Bandliste (*.BND)|", "BND"};
    case OutputKind::kMultiCheckFile:
      return FileKindTexts{"E-Log - Multi-Checkliste", "-multi.txt", "E-Log Multicheckliste (*.txt)|", "txt"};
    case OutputKind::kWholeFile:
      return FileKindTexts{"E-Log - Gesamtdatei", ".TXT", "E-Log Gesamtdatei (*.TXT)|", "TXT"};
    case OutputKind::kStf:
      return FileKindTexts{"STF - Listendatei", ".STF", "STF-Liste (*.STF)|", "STF"};
    case OutputKind::kAdif:
      return FileKindTexts{"ADIF - Listendatei", ".ADI", "ADIF-Liste (*.ADI)|", "ADI"};
    case OutputKind::kCsv:
      return FileKindTexts{"CSV - Listendatei", ".CSV", "CSV-Liste (*.CSV)|", "CSV"};
    case OutputKind::kEdi:
      return FileKindTexts{"EDI - Datei", ".EDI", "EDI-Datei (*.EDI)|", "EDI"};
    default:
      return std::nullopt;
  }
}

// Each '/' becomes '_', so "DL0ABC/P" becomes "DL0ABC_P".
static Text CallForFileName(const ExportInputs& in) {
  Text call = in.OwnCall();
  for (char& c : call)
    if (c == '/') c = '_';
  return call;
}

// The class name follows the call after '-'. ':' is dropped, '.' becomes '-', and '/', '\' and ','
// become '_', so a class "A/B.1" gives "DL0ABC-A_B-1".
Text ProposedFileName(const ExportInputs& in, OutputKind kind) {
  const auto texts = TextsOf(kind);
  Text name = CallForFileName(in);
  if (const EntryClass* c = in.Class()) {
    name += "-";
    for (char ch : c->Name) {
      if (ch == ':') continue;
      name += ch == '.' ? '-' : (ch == '/' || ch == '\\' || ch == ',') ? '_' : ch;
    }
  }
  // A per-band EDI name is built from the call and the band alone, with no class.
  if (kind == OutputKind::kEdi && in.edi_band != 0 && UsesBandEdi(in.definition, in.contest_code)) {
    // One file per band, named after its band: DL0ABC-144.EDI.
    static const std::map<Text, Text> kTags = {{"1,3 GHz", "1296"}, {"2,3 GHz", "2320"}, {"3,4 GHz", "3400"},
                                              {"5,7 GHz", "5760"}};
    const Text name_of_band = EdiBandName(in.edi_band);
    // The GHz names in kTags map to their tag. Any other name gives the text before its first
    // blank, so "144 MHz" gives "144".
    Text band = kTags.count(name_of_band) ? kTags.at(name_of_band) : name_of_band.substr(0, name_of_band.find(' '));
    // A GHz name missing from kTags gets "G" added, so a name such as "10 GHz" would give "10G".
    if (name_of_band.size() > 4 && name_of_band.substr(name_of_band.size() - 3) == "GHz" && !kTags.count(name_of_band))
      band += "G";
    // For example "1,3 GHz" gives "DL0ABC-1296" plus the extension part.
    return CallForFileName(in) + "-" + band + (texts ? texts->extension_part : "");
  }
  return name + (texts ? texts->extension_part : "");
}

Text SavePrompt(const ExportInputs& in, OutputKind kind) {
  const auto texts = TextsOf(kind);
  if (!texts) return {};
  // The name the save dialog then proposes, class and all: a prompt naming
  // another file than the dialog would have the operator look for it.
  return Text("Geben Sie im folgenden Dialog an, wohin die ") + texts->name + " " + ProposedFileName(in, kind) +
         " gespeichert werden soll.";
}

// Multi-check lists print at 10 points, band and QSO lists of class number 4 at 8 points, and
// everything else at 9.
int PrintFontPoints(const ExportInputs& in, OutputKind kind) {
  if (kind == OutputKind::kPaperMultiCheck) return 10;
  if ((kind == OutputKind::kPaperBandList || kind == OutputKind::kPaperQsoList) && in.ClassNumber() == 4)
    return 8;
  return 9;
}

// Any kind not named here, including the paper multi-check list, gets the multi-check title.
Text PrintJobTitle(OutputKind kind) {
  switch (kind) {
    case OutputKind::kPaperSummary:
      return "Papierlog - Deckblatt";
    case OutputKind::kPaperQsoList:
      return "Papierlog - QSO-Liste";
    case OutputKind::kPaperBandList:
      return "Papierlog - Band-Liste";
    default:
      return "Papierlog - Multi-Checkliste";
  }
}

bool ProduceOutput(OutputKind kind, const ExportInputs& in, store::FileBlock* log, LineSink& out,
                   const OutputOptions& options) {
  // Measured only when a list writer calls it, and each call measures anew.
  const auto columns = [&] { return MeasureColumns(in.definition, in.files->fm(), log); };
  switch (kind) {
    case OutputKind::kPaperSummary:
    case OutputKind::kSummaryFile:
      return PrintSummarySheet(in, log, out);
    case OutputKind::kPaperMultiCheck:
    case OutputKind::kMultiCheckFile:
      return WriteMultiCheckList(in, log, out);
    case OutputKind::kPaperBandList:
    case OutputKind::kBandListFile:
      return WriteBandList(in, log, columns(), out);
    case OutputKind::kPaperQsoList:
    case OutputKind::kQsoListFile:
      return WriteQsoList(in, log, columns(), out);
    // Contest 'i' follows its summary with the band list instead of the QSO list. If the summary
    // fails, nothing more is written.
    case OutputKind::kWholeFile: {
      // Contests 5 and P hand in their STF file as the whole file.
      if (in.contest_code == '5' || in.contest_code == 'P') return WriteStfFile(in, log, columns(), out);
      if (!PrintSummarySheet(in, log, out)) return false;
      return in.contest_code == 'i' ? WriteBandList(in, log, columns(), out)
                                    : WriteQsoList(in, log, columns(), out);
    }
    case OutputKind::kCsv:
      return WriteCsvList(in, log, columns(), out);
    case OutputKind::kAdif:
      return WriteAdifFile(in, log, options.adif_rst_only, out);
    case OutputKind::kStf:
      return WriteStfFile(in, log, columns(), out);
    case OutputKind::kEdi: {
      // Without an edited header, the defaults from the log and the station are used.
      const EdiHeader header = options.edi_header ? *options.edi_header : EdiHeader::For(in);
      if (UsesBandEdi(in.definition, in.contest_code)) {
        Text ignored;
        // When the caller passes no error text, the per-band writer's reason is dropped and only
        // its false return remains.
        return WriteBandEdiFile(in, log, header, out, options.edi_error ? *options.edi_error : ignored);
      }
      // Without counts from the caller, the log is walked here to get them.
      return WriteEdiFile(in, log, header, options.edi_counts ? *options.edi_counts : CountEdiValues(in, log),
                          out);
    }
    default:
      return false;
  }
}

OutputOutcome RunOutput(OutputKind kind, const ExportInputs& in, OutputHost& host, UserPort& port) {
  // Contests 5 and P hand in their STF file as the whole file: its name,
  // dialog and messages are the STF file's.
  if (kind == OutputKind::kWholeFile && (in.contest_code == '5' || in.contest_code == 'P'))
    kind = OutputKind::kStf;
  OutputOutcome outcome;
  // Paper kinds need no save dialog: the host's page sink takes the lines, and a null sink means
  // the print was cancelled.
  if (IsPaperKind(kind)) {
    std::unique_ptr<PageSink> pages = host.BeginPrint(PrintFontPoints(in, kind), PrintJobTitle(kind));
    if (!pages) {
      outcome.result = OutputResult::kCancelled;
      return outcome;
    }
    {
      OpenLog log(in);
      if (log.get()) ProduceOutput(kind, in, log.get(), *pages);
      outcome.result = log.get() ? OutputResult::kWritten : OutputResult::kLogNotOpened;
    }
    // Drawn items count as lines, and they are counted before EndPrint gets the sink.
    outcome.lines = static_cast<std::int64_t>(pages->drawn().size());
    host.EndPrint(*pages);
    return outcome;
  }
  // Every non-paper kind that reaches here must have file texts.
  const auto texts = TextsOf(kind);
  port.Inform(SavePrompt(in, kind));
  // The proposed name is added to the filter and also given as the default file name.
  const std::optional<std::string> path = host.ChooseSaveFile(
      Text(texts->filter) + ProposedFileName(in, kind), texts->default_extension, ProposedFileName(in, kind));
  if (!path) {
    outcome.result = OutputResult::kCancelled;
    return outcome;
  }
  bool produced = false;
  // The header dialog opens only when WriteFile calls it, which happens for EDI with an opened
  // log.
  outcome = WriteFile(kind, in, *path, port, &produced,
                      [&](EdiHeader& header) { host.EditEdiHeader(header, in.definition.ContestTitle); });
  // WriteFile has already told the operator about these failures. A log that did not open still
  // goes on to the editor step.
  if (outcome.result == OutputResult::kNotCreated || outcome.result == OutputResult::kFailed) return outcome;
  if (produced) {
    const Text message = CompletionMessage(kind, Utf8ToCp1252(*path));
    if (!message.empty()) port.Inform(message);
  }
  if (OpensEditor(kind)) host.ShowEditor(*path);
  return outcome;
}

// Opens the log only to learn which bands were worked, and closes it before any dialog. Each file
// then opens the log again through WriteFile.
std::vector<OutputOutcome> RunBandEdiOutputs(const ExportInputs& in, OutputHost& host, UserPort& port) {
  std::vector<OutputOutcome> outcomes;
  std::vector<char> bands;
  {
    OpenLog log(in);
    if (!log.get()) {
      port.Inform(W("Das Log konnte nicht geöffnet werden: es wurde keine EDI-Datei geschrieben."));
      return outcomes;
    }
    bands = BandsWorked(in, log.get());
  }
  if (bands.empty()) {
    port.Inform(W("Das Log hat keine Verbindung: es gibt keine EDI-Datei zu schreiben."));
    return outcomes;
  }
  // One header for all bands; each file then names its own band.
  ExportInputs first = in;
  first.edi_band = bands.front();
  EdiHeader header = EdiHeader::For(first);
  host.EditEdiHeader(header, in.definition.ContestTitle);
  store::OsFileSystem& fs = in.files->fm().file_system();
  for (char band : bands) {
    ExportInputs one = in;
    one.edi_band = band;
    const auto texts = TextsOf(OutputKind::kEdi);
    port.Inform(SavePrompt(one, OutputKind::kEdi));
    const Text proposed = ProposedFileName(one, OutputKind::kEdi);
    const std::optional<std::string> path =
        host.ChooseSaveFile(Text(texts->filter) + proposed, texts->default_extension, proposed);
    // Cancelling one save dialog ends the series. Files already written stay, and their outcomes
    // are returned.
    if (!path) break;
    bool produced = false;
    // The callback swaps the freshly built header for the shared one, so the dialog is not shown
    // again for each band.
    OutputOutcome outcome = WriteFile(OutputKind::kEdi, one, *path, port, &produced, [&](EdiHeader& h) {
      h = header;
      h.Set("pband", EdiBandName(band));
    });
    outcomes.push_back(outcome);
    // Only a written file with content is read back and checked. Failed, empty and unopened ones
    // get no message here.
    if (outcome.result != OutputResult::kWritten || !produced) continue;
    // What the robot will say about it, before the operator uploads it.
    const EdiCheck check = CheckEdiFile(store::ReadWholeFile(fs, *path));
    Text message = CompletionMessage(OutputKind::kEdi, Utf8ToCp1252(*path));
    if (check.ok()) {
      message += W(" Die EDI-Prüfung fand keinen Fehler (") + std::to_string(check.qso_lines) + W(" QSO-Zeilen).");
    } else {
      message += W(" Die EDI-Prüfung fand ") + std::to_string(check.problems.size()) + W(" Fehler:");
      std::size_t shown = 0;
      for (const EdiProblem& p : check.problems) {
        if (++shown > 10) {
          message += W("\n...");
          break;
        }
        message += "\n" + (p.line > 0 ? W("Zeile ") + std::to_string(p.line) + ": " : Text()) + p.text;
      }
    }
    port.Inform(message);
  }
  return outcomes;
}

// For callers that already hold a path: no save dialog is shown and no content flag is returned.
OutputOutcome WriteOutputFile(OutputKind kind, const ExportInputs& in, const std::string& path,
                              UserPort& port, const std::function<void(EdiHeader&)>& edit_header) {
  return WriteFile(kind, in, path, port, nullptr, edit_header);
}

}  // namespace vek
