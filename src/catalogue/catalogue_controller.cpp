/*
 * Runs the catalogue of logs: Start opens the store and the suite files, then the catalogue file
 * qvkk_ and the totals file qvkz_, and positions on the newest log of the contest code code_. The
 * current record of qvkk_ is the shared state, so most operations select a log by number through
 * key 3, act on it, and select it again, because store searches and the host's dialogs move the
 * position. definition_ is rebuilt from the current entry after such moves. Keys 1 and 2 begin
 * with the contest code, which lets a search for the code walk only this code's entries.
 */
#include "catalogue/catalogue_controller.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/cp1252.h"
#include "base/date_time_format.h"
#include "catalogue/catalogue_records.h"
#include "store/store_start.h"

namespace vek {
namespace {

Text DateColumn(std::int32_t day) {
  // A positive day is formatted and padded with three blanks; zero or a negative day gives 13
  // blanks, the width Header gives the date columns.
  return day > 0 ? FormatDate(day, DateForm::kDdMmYyyy) + "   " : Text(13, ' ');
}

}  // namespace

CatalogueController::CatalogueController(store::FileManager& fm, UserPort& port, const Clock& clock,
                                         CatalogueHost& host, LogFiles& logs)
    : fm_(fm), port_(port), clock_(clock), host_(host), logs_(logs), files_(std::make_unique<SuiteFiles>(fm)) {}

// End returns at once when nothing is started, so the destructor's call is harmless after an
// explicit End.
CatalogueController::~CatalogueController() { End(); }

CatalogueController::StartResult CatalogueController::Start(bool open_setup_when_empty) {
  // started_ is set only after the store starts, so End never closes a store that did not open.
  if (!store::StartStore(fm_, port_, true)) return StartResult::kStoreFailed;
  started_ = true;
  SuiteStart start;
  if (!OpenSuiteFilesAtStart(*files_, clock_.NowUtc().day, station_, suffixes_, start)) {
    End();
    return StartResult::kNoProfiles;
  }
  if (start.prefix_warning) {
    port_.Inform(PrefixTableWarning());
    prefix_warning_ = true;
  }
  qvkk_ = files_->OpenSpec(qvkk::Spec());
  qvkz_ = files_->OpenSpec(qvkz::Spec());
  // started_ stays true on this return, so a later End or the destructor closes what was opened.
  if (!qvkk_ || !qvkz_) return StartResult::kStoreFailed;
  const char own_code = code_;
  // The repair of interrupted work can switch code_; the code in use before it is restored
  // afterwards.
  logs_.FinishCutShortWork(*this, clock_);
  if (code_ != own_code) UseContestCode(own_code);
  // Position on the newest log, so the definition follows it.
  const std::int32_t newest = NewestLog();
  if (newest > 0) Select(newest);
  RebuildDefinition();
  // The setup opens only when this code has no log at all and the caller asked for it.
  if (newest == 0 && open_setup_when_empty) New();
  return StartResult::kReady;
}

void CatalogueController::End() {
  if (!started_) return;
  started_ = false;
  english_ = false;
  // The files are closed in the reverse order of opening.
  if (qvkz_) files_->CloseName("QVKZ");
  if (qvkk_) files_->CloseName("QVKK");
  qvkk_ = qvkz_ = nullptr;
  CloseSuiteFilesAtEnd(*files_, clock_.NowUtc().day, station_);
  fm_.ExitFileManager();
}

void CatalogueController::RebuildDefinition() {
  DefinitionInputs in;
  if (HasCurrent()) {
    in = qvkk::DefinitionInputsOf(fm_.RecordBuffer(qvkk_), code_, station_.own_locator, clock_.NowUtc().day);
  } else {
    in.ContestCode = code_;
    in.OwnLocator = station_.own_locator;
    in.Today = clock_.NowUtc().day;
  }
  DefinitionEffects effects;
  definition_ = BuildContestDefinition(in, &effects);
  definition_inputs_ = in;
  if (effects.EnglishMessages) english_ = true;
  // This changes only the record buffer; it is stored when the record is next written.
  if (HasCurrent()) PutU8(fm_.RecordBuffer(qvkk_), qvkk::kTotalsInExtraRecord.offset, effects.TotalsInExtraRecord);
}

// The list shows only this program's logs, so only such a record is a current entry.
bool CatalogueController::HasCurrent() const {
  // A positioned record of another contest code does not count as current.
  return qvkk_ && qvkk_->current_record() > 0 &&
         GetU8(fm_.RecordBuffer(qvkk_), qvkk::kContestCode.offset) == static_cast<std::uint8_t>(code_);
}

std::int32_t CatalogueController::CurrentLogNumber() {
  return HasCurrent() ? GetI32(fm_.RecordBuffer(qvkk_), qvkk::kLogNumber.offset) : 0;
}

void CatalogueController::UseContestCode(char code) {
  code_ = code;
  RebuildDefinition();
}

bool CatalogueController::SelectLogOfAnyCode(std::int32_t log_number) {
  // Key 3 is the log number.
  if (!qvkk_ || fm_.FindKey(qvkk_, 3, store::LongToKey(log_number)) != 0) return false;
  const char code = static_cast<char>(GetU8(fm_.RecordBuffer(qvkk_), qvkk::kContestCode.offset));
  // An empty or unknown code is refused before code_ changes.
  if (code == 0 || AllContestCodes().find(code) == std::string_view::npos) return false;
  // The code changes first, so that HasCurrent accepts the found record and the definition is
  // built from it.
  UseContestCode(code);
  return Select(log_number);
}

bool CatalogueController::Select(std::int32_t log_number) {
  return qvkk_ && fm_.FindKey(qvkk_, 3, store::LongToKey(log_number)) == 0;
}

std::int32_t CatalogueController::NewestLog() {
  std::int32_t newest = 0;
  const Text code(1, code_);
  // The walk stops at the first entry of another code or at the end of the key; newest is the last
  // number seen in key 2 order, or 0 when this code has no entry.
  for (int s = fm_.SearchKey(qvkk_, 2, code); s == 0; s = fm_.NextKey(qvkk_, 2)) {
    ConstBytes r = fm_.RecordBuffer(qvkk_);
    if (GetU8(r, qvkk::kContestCode.offset) != static_cast<std::uint8_t>(code_)) break;
    newest = GetI32(r, qvkk::kLogNumber.offset);
  }
  return newest;
}

Text CatalogueController::RowText(ConstBytes r, CatalogueOrder order) {
  // A blank on each side, then cut to 26 characters, the width of the " Name" column in Header.
  const Text name = Cut(" " + GetText(r, qvkk::kLogName) + " ", 26);
  const Text from = DateColumn(GetI32(r, qvkk::kDateFrom.offset));
  const Text to = DateColumn(GetI32(r, qvkk::kDateTo.offset));
  return order == CatalogueOrder::kName ? name + ";" + from + ";" + to : from + ";" + name + ";" + to;
}

Text CatalogueController::Header(CatalogueOrder order, bool english) {
  const Text name = PadRight(" Name", 26);
  const Text from = PadRight(english ? "Date (from)" : "Datum (von)", 13);
  const Text to = PadRight(english ? " Date (to) " : "Datum (bis)", 13);
  return order == CatalogueOrder::kName ? name + ";" + from + ";" + to : from + ";" + name + ";" + to;
}

std::vector<CatalogueRow> CatalogueController::Rows(CatalogueOrder order, bool all_codes) {
  std::vector<CatalogueRow> rows;
  // Key 1 gives name order and key 2 gives date order.
  const int key = order == CatalogueOrder::kName ? 1 : 2;
  const std::int32_t keep = CurrentLogNumber();
  const int first = all_codes ? fm_.FirstKey(qvkk_, key) : fm_.SearchKey(qvkk_, key, Text(1, code_));
  for (int s = first; s == 0; s = fm_.NextKey(qvkk_, key)) {
    ConstBytes r = fm_.RecordBuffer(qvkk_);
    if (!all_codes && GetU8(r, qvkk::kContestCode.offset) != static_cast<std::uint8_t>(code_)) break;
    rows.push_back({GetI32(r, qvkk::kLogNumber.offset), RowText(r, order)});
  }
  // The walk moves the position, so the log that was current before is selected again.
  if (keep > 0) Select(keep);
  return rows;
}

bool CatalogueController::IsForeignCode() const {
  if (!HasCurrent()) return false;
  const char code = static_cast<char>(GetU8(fm_.RecordBuffer(qvkk_), qvkk::kContestCode.offset));
  // These codes make Starten and StartF10 stop before the host is called.
  return code == 0 || code == '0' || code == 'M' || code == 'W' || code == 'X';
}

std::vector<std::int32_t> CatalogueController::LogsWithoutEntry() {
  std::vector<std::int32_t> found;
  if (!qvkk_) return found;
  // "QVLK" and four digits (the suite's name of a log's data set); 9999 is
  // the conversion's work set.
  for (const std::string& name : fm_.file_system().FileNames()) {
    // A valid name has exactly 12 characters: "QVLK", four digits and ".DAT". Example:
    // "qvlk0042.dat" gives 42.
    if (name.size() != 12) continue;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.compare(0, 4, "QVLK") != 0 || upper.compare(8, 4, ".DAT") != 0) continue;
    if (!std::all_of(upper.begin() + 4, upper.begin() + 8, [](char c) { return c >= '0' && c <= '9'; })) continue;
    const std::int32_t number = std::stoi(upper.substr(4, 4));
    if (number <= 0 || number == 9999) continue;
    store::KeepRecordBuffer keep(fm_, qvkk_);
    // Only an answer of the catalogue counts: a catalogue that cannot be read
    // (a full disk, a stopped store) has lost no entry.
    if (fm_.FindKey(qvkk_, 3, store::LongToKey(number)) == 0) continue;
    // Any answer other than key-not-found, or a stopped store, returns an empty list, so nothing
    // is offered.
    if (fm_.stopped() || fm_.ErrorNumber() != store::kKeyNotFound) return {};
    found.push_back(number);
  }
  // Sorted so that the offers come in number order, whatever order the file system lists the names
  // in.
  std::sort(found.begin(), found.end());
  return found;
}

bool CatalogueController::RestoreEntry(std::int32_t number, char code, const Text& name) {
  // Refused when the number is not positive or already has an entry.
  if (!qvkk_ || number <= 0 || Select(number)) return false;
  UseContestCode(code);
  RebuildDefinition();
  fm_.ClearRecord(qvkk_);
  Bytes kk = fm_.RecordBuffer(qvkk_);
  PutU8(kk, qvkk::kContestCode.offset, static_cast<std::uint8_t>(code));
  PutText(kk, qvkk::kLogName, Cut(name, 25));
  PutText(kk, qvkk::kOwnCall, Cut(station_.own_call, 12));
  PutText(kk, qvkk::kLogLocator, Cut(station_.own_locator, 6));
  const ContestDefinition& d = definition_;
  const auto from = ParseDate(d.StartDate, DateForm::kDdMmYyyy, 2000);
  // An empty end date falls back to the start date, and a date that does not parse falls back to
  // today.
  const auto to = ParseDate(d.EndDate.empty() ? d.StartDate : d.EndDate, DateForm::kDdMmYyyy, 2000);
  PutI32(kk, qvkk::kDateFrom.offset, from ? *from : clock_.NowUtc().day);
  PutI32(kk, qvkk::kDateTo.offset, to ? *to : clock_.NowUtc().day);
  for (const auto& [text, field] : {std::pair{d.StartTime, qvkk::kTimeFrom}, std::pair{d.EndTime, qvkk::kTimeTo}})
    if (const auto t = ParseTime(Cut(text, 5), TimeForm::kHhMm)) PutI32(kk, field.offset, *t);
  PutText(kk, qvkk::kOwnDok, Cut(station_.dok, 13));
  PutU8(kk, qvkk::kMarkerD.offset, 'D');
  PutU8(kk, qvkk::kAutoDate.offset, 255);
  PutU8(kk, qvkk::kAutoTime.offset, 255);
  PutU8(kk, qvkk::kClassNumber.offset, 1);
  if (fm_.AddRecord(qvkk_) != 0) return false;
  // The store numbers a new entry after the highest; the log keeps its own number.
  if (GetI32(fm_.RecordBuffer(qvkk_), qvkk::kLogNumber.offset) != number) {
    PutI32(fm_.RecordBuffer(qvkk_), qvkk::kLogNumber.offset, number);
    if (fm_.PutRecord(qvkk_) != 0) return false;
  }
  // True only when the entry can be found again and has a totals record.
  return Select(number) && EnsureTotalsRecord() && Select(number);
}

void CatalogueController::OfferLogsWithoutEntry() {
  for (const std::int32_t number : LogsWithoutEntry()) {
    const std::string file = LogDataSetName(number);
    const Text question = english_ ? "The log data set " + file + " has no entry in the catalogue. Take it back in?"
                                   : W("Die Log-Datei ") + file +
                                         W(" hat keinen Eintrag im Katalog (etwa nach einem Schaden). "
                                           "Wieder in den Katalog aufnehmen?");
    if (!port_.AskYesNo(question)) continue;
    const char own = code_;
    // RestoreEntry switches to kContestCode; the code in use before is restored after each offer.
    if (RestoreEntry(number, kContestCode, W("Wiederhergestellt ") + std::to_string(number)))
      port_.Inform(W("Das Log ist wieder im Katalog. Bitte die Angaben im Setup prüfen (Rufzeichen, Klasse, Datum)."));
    if (code_ != own) UseContestCode(own);
  }
}

bool CatalogueController::EnsureTotalsRecord() {
  const std::int32_t number = CurrentLogNumber();
  if (number <= 0) return false;
  // Key 1 of the totals file is the log number; a missing record is added holding only the number.
  if (fm_.FindKey(qvkz_, 1, store::LongToKey(number)) == 0) return true;
  fm_.ClearRecord(qvkz_);
  PutI32(fm_.RecordBuffer(qvkz_), qvkz::kLogNumber.offset, number);
  return fm_.AddRecord(qvkz_) == 0;
}

void CatalogueController::New() {
  if (qvkk_ && HasCurrent()) PutI32(fm_.RecordBuffer(qvkk_), qvkk::kDateFrom.offset, clock_.NowUtc().day);
  port_.Inform(english_ ? W("Before the contest, please check that you run the newest version of this program "
                            "(https://vek-contest.example/download).")
                        : W("Prüfen Sie bitte vor dem Contest, ob Sie die neueste Version dieses Programms "
                            "verwenden (https://vek-contest.example/download)."));
  if (code_ == 'Q') {
    port_.Inform(W("Der Auswerter benötigt für jede Band/Mode-Kombination ein separates Log.\n"
                   "Legen Sie darum schon vor Beginn des Contestes für jede Kombination,\n"
                   "die Sie arbeiten wollen, ein neues Log an."));
  }
  const std::int32_t before = CurrentLogNumber();
  // The dialog's answer decides whether logging starts right after it.
  const bool start = host_.OpenContestSetup(*this, false, false);
  // Back on the record as stored: the new log, or the one selected before.
  const std::int32_t created = qvkk_ ? GetI32(fm_.RecordBuffer(qvkk_), qvkk::kLogNumber.offset) : 0;
  // Example: a new log stored as 12 leaves the position on 12; a cancelled dialog that leaves no
  // number falls back to the log selected before.
  if (!(created > 0 && Select(created)) && before > 0) Select(before);
  RebuildDefinition();
  if (start) StartF10();
}

void CatalogueController::Starten() {
  if (!HasCurrent()) return;
  EnsureTotalsRecord();
  Select(CurrentLogNumber());
  RebuildDefinition();
  // A foreign code stops here, after the position and the definition are refreshed.
  if (IsForeignCode()) return;
  const std::int32_t number = CurrentLogNumber();
  const bool start = host_.OpenContestSetup(*this, true, false);
  Select(number);  // what the dialog did not save is gone
  RebuildDefinition();
  if (start) {
    StartF10();
    // After logging, the setup is opened again with the last flag set, and the log is selected
    // once more.
    host_.OpenContestSetup(*this, true, true);
    Select(number);
  }
}

void CatalogueController::StartF10() {
  if (!HasCurrent()) return;
  const std::int32_t number = CurrentLogNumber();
  EnsureTotalsRecord();
  Select(number);
  if (IsForeignCode()) return;
  RebuildDefinition();
  host_.StartLogging(*this, number, definition_);
  // The entry window stored the log's totals in both records' buffers:
  // they are written as they stand, not read again.
  bool stored = (CurrentLogNumber() == number || Select(number)) && fm_.PutRecord(qvkk_) == 0;
  // The totals record is written when its buffer already holds this log or a key search finds it;
  // stored ends up true only if every write that was made succeeded.
  if (GetI32(fm_.RecordBuffer(qvkz_), qvkz::kLogNumber.offset) == number ||
      fm_.FindKey(qvkz_, 1, store::LongToKey(number)) == 0)
    stored = fm_.PutRecord(qvkz_) == 0 && stored;
  // The contacts are safe in the log; the next opening counts them again.
  if (!stored)
    port_.Inform(W("Die Ergebnisse des Logs konnten nicht gespeichert werden. Sie werden beim nächsten Öffnen "
                   "des Logs neu berechnet."));
}

void CatalogueController::Delete() {
  if (!HasCurrent()) return;
  const std::int32_t number = CurrentLogNumber();
  EnsureTotalsRecord();
  Select(number);
  const Text name = GetText(fm_.RecordBuffer(qvkk_), qvkk::kLogName);
  // Any answer other than yes leaves the log untouched.
  if (!port_.AskYesNo("Eintrag " + name + W(" löschen?"), "Sicherheitsabfrage")) return;
  RemoveCurrentLog();
}

bool CatalogueController::RemoveCurrentLog() {
  if (!HasCurrent()) return false;
  const std::int32_t number = CurrentLogNumber();
  EnsureTotalsRecord();
  // The log's QSOs first: a catalogue entry may lose its log, never the
  // other way round. A step that fails stops the deletion there, said.
  const Text name = GetText(fm_.RecordBuffer(qvkk_), qvkk::kLogName);
  // Each failure reports the log's name, selects the log again and returns false.
  const auto failed = [&] {
    port_.Inform("Das Log " + name + W(" konnte nicht vollständig gelöscht werden."));
    Select(number);
    return false;
  };
  if (!logs_.EmptyLog(number)) return failed();
  // The totals record is deleted only when it exists.
  if (fm_.FindKey(qvkz_, 1, store::LongToKey(number)) == 0 && fm_.DeleteRecord(qvkz_) != 0) return failed();
  // Reposition on the entry that now holds the same place in the name order,
  // or on the last log of this code when the deleted one was the last.
  if (!Select(number)) return failed();
  // The deleted entry's name key is kept so its successor can be found.
  const Text key = fm_.MakeKey(qvkk_, 1);
  if (fm_.DeleteRecord(qvkk_) != 0) return failed();
  auto ours = [&] { return HasCurrent(); };
  if (fm_.SearchKey(qvkk_, 1, key) == 0 && ours()) return true;
  // Example: for code 'Q' the search is for 'R', the first entry past this code; PrevKey steps
  // back to this code's last entry, or LastKey is used when no entry follows.
  const int past = fm_.SearchKey(qvkk_, 1, Text(1, static_cast<char>(code_ + 1)));
  if (past == 0 ? fm_.PrevKey(qvkk_, 1) == 0 : fm_.LastKey(qvkk_, 1) == 0) ours();
  // Once the entry is deleted, true is returned whether or not the new position is one of this
  // code's logs.
  return true;
}

void CatalogueController::Convert() {
  if (!HasCurrent()) return;
  const std::int32_t number = CurrentLogNumber();
  EnsureTotalsRecord();
  Select(number);
  const Text question =
      english_ ? Text("Convert Vindo99-Contest to Quilvaret-Contest?")
               : W("Vindo99-Contest in Quilvaret-Contest konvertieren? (Diese Funktion ist bei Vindo SAT "
                   "(Vindo2000) nicht notwendig und darf auch nicht bei Kontesten angewendet werden, die bereits "
                   "mit Quilvaret erstellt wurden!");
  if (!port_.AskYesNo(question)) return;
  // The conversion itself belongs to logs_; afterwards the log is selected again.
  logs_.ConvertOlderLog(number, english_);
  Select(number);
}

bool CatalogueController::Escape() { return port_.AskYesNo("Programm beenden?"); }

// The context borrows pointers to this controller's members and files, so it is valid only while
// the controller lives.
SetupContext CatalogueController::SetupContextFor(char contest_code) {
  SetupContext ctx;
  ctx.fm = &fm_;
  ctx.qvkk = qvkk_;
  ctx.qvkz = qvkz_;
  ctx.files = files_.get();
  ctx.station = &station_;
  ctx.port = &port_;
  ctx.clock = &clock_;
  ctx.contest_code = contest_code;
  ctx.definition = &definition_;
  ctx.suffixes = &suffixes_;
  ctx.english = english_;
  return ctx;
}

}  // namespace vek
