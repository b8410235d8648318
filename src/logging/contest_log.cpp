/*
 * Handles a contest log's records: exchange texts packed into four fixed record fields and read
 * back, the received DOK split over two fields, the next running numbers found through the log's
 * indexes, and renumbering in time order through the work file QVLKTEMP. Renumbering takes two
 * passes. RenumberLog holds the log and then QVLKTEMP, RenumberHeld copies the log into QVLKTEMP
 * and writes the pending marker, and FillLogFromTemp refills the log and clears the marker. While
 * the marker names a log, a later RenumberLog for that log resumes the second pass, and every
 * other log's renumbering is refused.
 */
#include "logging/contest_log.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/cp1252.h"
#include "logging/qso_record.h"
#include "refdata/modes.h"
#include "store/keys.h"

namespace vek {
namespace {

// A marker beside QVLKTEMP names the log whose second renumbering pass has
// not finished; QVLKTEMP then holds all of that log's records.
constexpr const char* kPendingMarker = "QVLKTEMP.REN";

// Key 1 is the entry number and is marked auto-numbered. RenumberHeld zeroes it before each add,
// and FillLogFromTemp later reads it back as the serial number.
store::FileBlockSpec TempSpec() {
  store::FileBlockSpec s;
  s.file_name = "QVLKTEMP";
  s.record_length = qso::kLength;
  s.keys = {{5, false}};
  s.builder = [](ConstBytes r, int) { return store::LongToKey(GetI32(r, qso::kEntryNo.offset)); };
  s.auto_number_key = 1;
  return s;
}

// The first 20 characters are spread as 9+2+2+7; the rest is dropped. Example: "599001/ABCD" gives
// p1 "599001/AB", p2 "CD", and p3 and p4 empty, because part returns empty once `from` reaches the
// text's length.
void StoreSegments(Bytes r, std::string_view text, const FieldSpec& p1, const FieldSpec& p2, const FieldSpec& p3,
                   const FieldSpec& p4) {
  const std::string_view t = text.substr(0, 20);
  auto part = [&](std::size_t from, std::size_t len) { return from < t.size() ? t.substr(from, len) : std::string_view(); };
  PutText(r, p1, part(0, 9));
  PutText(r, p2, part(9, 2));
  PutText(r, p3, part(11, 2));
  PutText(r, p4, part(13, 7));
}

// After each field the text is capped at the running totals 11, 13 and 20. A field that reads back
// longer than its share therefore cannot push later segments past their positions.
Text LoadSegments(ConstBytes r, const FieldSpec& p1, const FieldSpec& p2, const FieldSpec& p3, const FieldSpec& p4) {
  Text t = GetText(r, p1);
  auto append = [&](const FieldSpec& f, std::size_t total) {
    t += GetText(r, f);
    if (t.size() > total) t.resize(total);
  };
  append(p2, 11);
  append(p3, 13);
  append(p4, 20);
  return t;
}

}  // namespace

// Example: report "59", item2 "001", item3 empty, item4 "B" gives "59 001//B". The empty item 3
// keeps its slash, so SplitExchange still finds "B" as item 4.
Text JoinExchangeWhole(const ExchangeItems& x) {
  Text t = PadRight(x.report, 3) + x.item2;
  if (!x.item3.empty() || !x.item4.empty()) t += "/" + x.item3;
  if (!x.item4.empty()) t += "/" + x.item4;
  return t;
}

Text JoinExchange(const ExchangeItems& x) { return Cut(JoinExchangeWhole(x), 20); }

// Tracing "59 001//B": the report is "59" once trimmed, and item2 is "001//B". The first slash
// gives item2 "001" and item3 "/B", and the second gives item3 "" and item4 "B". Text of 3
// characters or fewer leaves every item empty.
ExchangeItems SplitExchange(std::string_view text, const std::array<std::size_t, 4>& widths) {
  ExchangeItems x;
  x.report = TrimRightBlanks(text.substr(0, 3));
  std::string item2(text.size() > 3 ? text.substr(3) : std::string_view());
  std::string item3, item4;
  if (const auto slash = item2.find('/'); slash != std::string::npos) {
    item3 = item2.substr(slash + 1);
    item2.resize(slash);
    if (const auto slash3 = item3.find('/'); slash3 != std::string::npos) {
      item4 = item3.substr(slash3 + 1);
      item3.resize(slash3);
    }
  }
  x.report = Cut(x.report, widths[0]);
  x.item2 = Cut(item2, widths[1]);
  x.item3 = Cut(item3, widths[2]);
  x.item4 = Cut(item4, widths[3]);
  return x;
}

// Only all-digit reports change. "599" in SSB becomes "59" and "59" in CW becomes "599", while
// other digit lengths come back trimmed. A report that is not all digits is returned untouched,
// blanks included.
Text ReportForMode(std::string_view report, std::string_view mode) {
  const Text r = TrimBlanks(Text(report));
  const bool digits = !r.empty() && std::all_of(r.begin(), r.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return Text(report);
  const bool phone = mode == "SSB" || mode == "FM" || mode == "AM";
  if (phone && r.size() == 3) return r.substr(0, 2);
  if (!phone && r.size() == 2) return r + "9";
  return r;
}

// Characters past the eighth are dropped.
void StoreRcvdDok(Bytes r, std::string_view dok) {
  PutText(r, qso::kDokHead, dok.substr(0, 6));
  PutText(r, qso::kDokTail, dok.size() > 6 ? dok.substr(6, 2) : std::string_view());
}

Text LoadRcvdDok(ConstBytes r) { return GetText(r, qso::kDokHead) + GetText(r, qso::kDokTail); }

void StoreSentExchange(Bytes r, std::string_view text) {
  StoreSegments(r, text, qso::kSentPart1, qso::kSentPart2, qso::kSentPart3, qso::kSentPart4);
}
void StoreRcvdExchange(Bytes r, std::string_view text) {
  StoreSegments(r, text, qso::kRcvdPart1, qso::kRcvdPart2, qso::kRcvdPart3, qso::kRcvdPart4);
}
Text LoadSentExchange(ConstBytes r) {
  return LoadSegments(r, qso::kSentPart1, qso::kSentPart2, qso::kSentPart3, qso::kSentPart4);
}
Text LoadRcvdExchange(ConstBytes r) {
  return LoadSegments(r, qso::kRcvdPart1, qso::kRcvdPart2, qso::kRcvdPart3, qso::kRcvdPart4);
}

ContestLog::ContestLog(SuiteFiles& files, std::int32_t log_number, const SuffixTable* suffixes)
    : files_(files), fm_(files.fm()), number_(log_number), suffixes_(suffixes) {}

ContestLog::~ContestLog() {
  CloseTempLog();
  CloseContestLog();
}

// Opens at most once; later calls reuse the open block. Closing goes by the log's file name.
bool ContestLog::OpenContestLog() {
  if (!log_) log_ = files_.OpenSpec(qso::LogSpec(number_, suffixes_));
  return log_ != nullptr;
}

void ContestLog::CloseContestLog() {
  if (log_) files_.CloseName(qso::LogFileName(number_));
  log_ = nullptr;
}

bool ContestLog::OpenTempLog() {
  if (!temp_) temp_ = files_.OpenSpec(TempSpec());
  return temp_ != nullptr;
}

void ContestLog::CloseTempLog() {
  if (temp_) files_.CloseName("QVLKTEMP");
  temp_ = nullptr;
}

// Each number is the highest stored value plus one. When the search on key 11, 12 or 24 lands on a
// record of another band or mode, that number stays at the struct's default of 1. The serial
// number comes from the last record of key 13.
RunningNumbers ContestLog::NextRunningNumbers(char band, std::string_view mode) {
  RunningNumbers n;
  store::KeepRecordBuffer keep(fm_, log_);  // the caller's buffer stays
  const std::string b(1, band);
  if (fm_.SearchKey(log_, 11, b + store::LongToKey(0)) == 0 && GetU8(fm_.RecordBuffer(log_), qso::kBand.offset) == static_cast<std::uint8_t>(band))
    n.band_a = GetI32(fm_.RecordBuffer(log_), qso::kBandNoA.offset) + 1;
  if (fm_.SearchKey(log_, 12, b + store::LongToKey(0)) == 0 && GetU8(fm_.RecordBuffer(log_), qso::kBand.offset) == static_cast<std::uint8_t>(band))
    n.band_b = GetI32(fm_.RecordBuffer(log_), qso::kBandNoB.offset) + 1;
  if (fm_.LastKey(log_, 13) == 0) n.serial = GetI32(fm_.RecordBuffer(log_), qso::kSerialNo.offset) + 1;
  const std::string m(1, ModeCodeFromText(mode));
  if (fm_.SearchKey(log_, 24, m + store::LongToKey(0)) == 0 && GetText(fm_.RecordBuffer(log_), qso::kMode) == mode)
    n.mode = GetU16(fm_.RecordBuffer(log_), qso::kModeNo.offset) + 1;
  return n;
}

std::int32_t ContestLog::PendingRenumbering() { return CutShortRenumbering(fm_.file_system()); }

// Returns -1 when the marker is absent, cannot be opened or holds fewer than 4 bytes. Otherwise it
// returns the log number kept in those 4 bytes.
std::int32_t ContestLog::CutShortRenumbering(store::OsFileSystem& fs) {
  if (!fs.Exists(kPendingMarker)) return -1;
  std::int32_t error = 0;
  auto f = fs.Open(kPendingMarker, false, error);
  if (!f) return -1;
  std::uint8_t bytes[4] = {};
  if (f->ReadAt(0, bytes).bytes < 4) return -1;
  return GetI32(bytes, 0);
}

// The old marker is always removed first, and a negative number only clears it. Success needs all
// 4 bytes written and synced, so the marker is on disk before pass 2 empties the log.
bool ContestLog::SetPendingRenumbering(std::int32_t number) {
  store::OsFileSystem& fs = fm_.file_system();
  fs.Remove(kPendingMarker);
  if (number < 0) return true;
  std::int32_t error = 0;
  auto f = fs.Open(kPendingMarker, true, error);
  if (!f) return false;
  std::uint8_t bytes[4];
  PutI32(bytes, 0, number);
  return f->WriteAt(0, bytes).bytes == 4 && f->Sync() == 0;
}

ContestLog::RenumberResult ContestLog::FillLogFromTemp(UserPort& port, MarkRebuild* marks) {
  const std::int32_t total = fm_.RecordCount(temp_);
  port.ProgressBegin("Neunummerierung", total);
  // Emptied where it is: other programs may have the log open, and they
  // wait for the held access instead of seeing it half filled.
  bool ok = fm_.EmptyInPlace(log_) == 0 && fm_.BeginFill(log_) == 0;
  // Band and mode numbers restart at 1 for each band and each mode and rise in QVLKTEMP's key
  // order, so both band numbers are equal. Example: contacts on 80m, 40m, 80m get band numbers 1,
  // 1, 2.
  std::map<char, std::int32_t> band_counter, mode_counter;
  std::int32_t done = 0;
  if (ok && marks) marks->BeginMarks();
  for (int s = ok ? fm_.FirstKey(temp_, 1) : 1; s == 0 && ok; s = fm_.NextKey(temp_, 1)) {
    ConstBytes t = fm_.RecordBuffer(temp_);
    fm_.ClearRecord(log_);
    Bytes r = fm_.RecordBuffer(log_);
    std::copy(t.begin(), t.end(), r.begin());
    // The log's entry number is zeroed here, while the serial number takes QVLKTEMP's entry
    // number, which is the record's place in time order.
    PutI32(r, qso::kEntryNo.offset, 0);
    PutI32(r, qso::kSerialNo.offset, GetI32(t, qso::kEntryNo.offset));
    const std::int32_t band_no = ++band_counter[static_cast<char>(GetU8(r, qso::kBand.offset))];
    PutI32(r, qso::kBandNoA.offset, band_no);
    PutI32(r, qso::kBandNoB.offset, band_no);
    const std::int32_t mode_no = ++mode_counter[ModeCodeFromText(GetText(r, qso::kMode))];
    PutU16(r, qso::kModeNo.offset, static_cast<std::uint16_t>(mode_no));
    if (marks) marks->Mark(r);
    ok = fm_.AddRecord(log_) == 0;
    if (ok && marks) marks->Added(fm_.RecordBuffer(log_));
    // Progress is reported every tenth record.
    if (++done % 10 == 0) port.ProgressStep(done);
  }
  if (marks) marks->EndMarks();
  // The indexes of what went in are built even after a failure, as the adds
  // one by one left them; the pending mark then finishes the work later.
  ok = fm_.EndFill(log_) == 0 && ok;
  port.ProgressEnd();
  if (!ok) {
    port.Inform("Fehler beim Neuaufbau der Datenbank");
    return RenumberResult::kRebuildFailed;
  }
  // The marker is cleared only after a complete refill. After a failure it stays, and the next
  // RenumberLog for this log resumes from QVLKTEMP.
  SetPendingRenumbering(-1);
  return RenumberResult::kDone;
}

bool ContestLog::KeepsNumbers(const ContestDefinition& d) {
  return d.SentKind1 == kSerial || d.SentKind2 == kSerial || d.SentKind3 == kSerial;
}

ContestLog::RenumberResult ContestLog::RenumberLog(const ContestDefinition& d, UserPort& port, MarkRebuild* marks) {
  // Opens the log when the caller has not.
  if (!log_ && !OpenContestLog()) return RenumberResult::kRebuildFailed;
  if (KeepsNumbers(d)) {
    // Serial numbers were sent: the numbers are part of the log and stay.
    // An empty log starts its numbers at 1 again; asked and done under one
    // lock, as another program may be adding the first contact right now.
    if (fm_.RecordCount(log_) == 0 && fm_.HoldChanging(log_)) {
      if (fm_.RecordCount(log_) == 0) fm_.EmptyInPlace(log_);
      fm_.EndChanging(log_);
    }
    return RenumberResult::kNotNeeded;
  }
  // The whole renumbering is one change for every other program: a contact
  // another program adds waits until the log is filled again (added between
  // the copy and the emptying it would be lost), and QVLKTEMP serves one
  // renumbering at a time. The log is always taken before QVLKTEMP.
  if (!fm_.HoldChanging(log_)) {
    port.Inform("Fehler beim Neuaufbau der Datenbank");
    return RenumberResult::kRebuildFailed;
  }
  // QVLKTEMP is held only after the log. If it cannot be opened or held, the log's hold is
  // released before returning, so no hold is left behind.
  if (!OpenTempLog() || !fm_.HoldChanging(temp_)) {
    port.Inform(W("Fehler beim Aufbau der temporären Datenbank"));
    CloseTempLog();
    fm_.EndChanging(log_);
    return RenumberResult::kTempFailed;
  }
  // Both holds are released in reverse order of taking, whatever RenumberHeld returned.
  const RenumberResult r = RenumberHeld(port, marks);
  fm_.EndChanging(temp_);
  CloseTempLog();
  fm_.EndChanging(log_);
  return r;
}

ContestLog::RenumberResult ContestLog::RenumberHeld(UserPort& port, MarkRebuild* marks) {
  // A marker naming this log means QVLKTEMP already holds the whole log, so pass 1 is skipped. A
  // marker naming another log leaves QVLKTEMP untouched, because that log still needs its records.
  const std::int32_t pending = PendingRenumbering();
  if (pending == number_) return FillLogFromTemp(port, marks);  // finish what was cut short
  if (pending >= 0) {
    port.Inform(W("Die Neunummerierung von ") + qso::LogFileName(pending) +
                W(" ist noch nicht abgeschlossen; dieses Log wird erst danach neu nummeriert."));
    return RenumberResult::kOtherLogPending;
  }
  // Pass 1: the log in time order into QVLKTEMP, band-change entries left out.
  const std::int32_t total = fm_.RecordCount(log_);
  port.ProgressBegin("Neunummerierung", total);
  bool ok = fm_.EmptyInPlace(temp_) == 0 && fm_.BeginFill(temp_) == 0;
  std::int32_t done = 0;
  for (int s = ok ? fm_.FirstKey(log_, 1) : 1; s == 0 && ok; s = fm_.NextKey(log_, 1)) {
    ConstBytes r = fm_.RecordBuffer(log_);
    if (++done % 10 == 0) port.ProgressStep(done);
    // Band-change entries are skipped, so the refilled log no longer holds them. They still count
    // toward progress.
    if (GetU8(r, qso::kQsyBand.offset) != 0) continue;
    Bytes t = fm_.RecordBuffer(temp_);
    std::copy(r.begin(), r.end(), t.begin());
    PutI32(t, qso::kEntryNo.offset, 0);
    ok = fm_.AddRecord(temp_) == 0;
  }
  ok = fm_.Status() <= 1 && ok;
  ok = fm_.EndFill(temp_) == 0 && ok;
  ok = ok && fm_.Flush(temp_) == 0;
  port.ProgressEnd();
  // The marker is written only once QVLKTEMP is complete and flushed. If that fails the marker is
  // cleared; the log is unchanged at that point, because pass 1 only read it.
  if (!ok || !SetPendingRenumbering(number_)) {
    port.Inform(W("Fehler beim Aufbau der temporären Datenbank"));
    SetPendingRenumbering(-1);
    return RenumberResult::kTempFailed;
  }
  // Pass 2: the log again from QVLKTEMP.
  return FillLogFromTemp(port, marks);
}

}  // namespace vek
