// The checks of the entry session: duplicates under the contest's rule, the
// partner lookups when the call is left, the prefix, the exchange prefill,
// the save check and the call book update after a save.
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <span>

#include "base/byte_string.h"
#include "base/cp1252.h"
#include "base/date_time_format.h"
#include "catalogue/catalogue_records.h"
#include "logging/entry_session.h"
#include "logging/entry_session_internal.h"
#include "logging/qso_record.h"
#include "refdata/bands.h"
#include "refdata/call_book.h"
#include "refdata/call_sign.h"
#include "refdata/prefix_record.h"

namespace vek {

using namespace entry_detail;

bool EntrySession::IsDuplicate(bool at_save, Text* message) {
  return IsDuplicateCall(GetText(record(), qso::kCall), at_save, message);
}

// The contest's DupeRule picks which log key is searched and what counts as the same contact. Band
// change entries and the entry numbered skip_entry never count. The message is written only when a
// duplicate is found and message is not null.
bool EntrySession::IsDuplicateCall(const Text& call, bool at_save, Text* message, std::int32_t skip_entry) {
  const ContestDefinition& d = ctx_.definition;
  const int rule = d.DupeRule;
  // Under rule 5 a save is never refused, so the check only warns while the call is being typed.
  if (rule == 5 && at_save) return false;
  ConstBytes now = record();
  const SuffixTable& suffixes = Suffixes();
  // Both parts come from the same suffix table: k keys every search below, and prefix_part is
  // compared only by rule 2 in contest '9'.
  const Text k = CallSignPart(call, true, suffixes);
  const Text prefix_part = CallSignPart(call, false, suffixes);
  const std::int32_t time = GetI32(now, qso::kTime.offset), date = GetI32(now, qso::kDate.offset);
  const Text b(1, band_);
  store::FileManager& m = fm();
  store::FileBlock* fb = log_->log();
  // The searches below move the log's current key; keep spans all of them.
  store::KeepPosition keep(m, fb);
  // walk searches from the key prefix and steps on while the status stays 0. It returns true at
  // the first entry that passes the filters and same, and false at the first key that no longer
  // starts with prefix.
  const auto walk = [&](int key, const store::Key& prefix, const std::function<bool(ConstBytes)>& same) {
    for (int st = m.SearchKey(fb, key, prefix); st == 0; st = m.NextKey(fb, key)) {
      if (fb->position_text().compare(0, prefix.size(), prefix) != 0) return false;
      ConstBytes r = m.RecordBuffer(fb);
      if (!IsBandChangeEntry(r) && GetI32(r, qso::kEntryNo.offset) != skip_entry && same(r)) return true;
    }
    return false;
  };
  // The call is padded to 14 so it fills a fixed width in composite keys. For example, "DL1AB"
  // plus 9 blanks does not prefix-match the key of "DL1ABC", because the blank and the 'C' differ.
  const Text padded = PadRight(k, 14);
  bool dupe = false;
  Text text_de, text_en;
  switch (rule) {
    case 1:
      // Rule 1: key 9 with band char, padded call and mode padded to 6; any hit is a duplicate.
      dupe = walk(9, b + padded + PadRight(mode_, 6), [](ConstBytes) { return true; });
      text_de = "bereits auf Band/Mode vorhanden", text_en = "already exists on band/mode";
      break;
    case 2:
      // Rule 2: key 9 with band and call. In contest '9' the other call part must match too; in
      // other contests any hit counts.
      dupe = walk(9, b + padded, [&](ConstBytes r) {
        return ctx_.contest_code != '9' || CallSignPart(GetText(r, qso::kCall), false, suffixes) == prefix_part;
      });
      text_de = "bereits auf Band vorhanden", text_en = "already exists on band";
      break;
    case 3:
      // Rule 3: key 2 with the call alone. Entries are the same only when both or neither are CW,
      // so SSB and FM count as one mode here.
      dupe = walk(2, padded, [&](ConstBytes r) { return (GetText(r, qso::kMode) == "CW") == (mode_ == "CW"); });
      text_de = "bereits in Betriebsart vorhanden", text_en = "already exists on mode";
      break;
    case 4:
      // Rule 4 is only defined for contests '6' and 'h'; for any other contest dupe stays false.
      if (ctx_.contest_code == '6') {
        dupe = walk(9, b + padded, [&](ConstBytes r) {
          // Times below 54000 (15 * 3600) and times at or above it fall into different periods, so
          // the same band can be worked once in each.
          return (GetI32(r, qso::kTime.offset) < 15 * 3600) == (time < 15 * 3600);
        });
        text_de = "bereits in Band und Periode vorhanden", text_en = "already exists on band and period";
      } else if (ctx_.contest_code == 'h') {
        // Same band and the same date value.
        dupe = walk(9, b + padded, [&](ConstBytes r) { return GetI32(r, qso::kDate.offset) == date; });
        text_de = "bereits in Band und Tag vorhanden", text_en = "already exists on band and day";
      }
      break;
    case 5:
      // Without an entry to skip, a single FindKey on key 6 is enough. With one, a walk is needed
      // so the skipped entry can be passed over.
      dupe = skip_entry == 0 ? m.FindKey(fb, 6, padded) == 0 : walk(6, padded, [](ConstBytes) { return true; });
      text_de = "bereits vorhanden", text_en = "already exists";
      break;
    default: break;
  }
  if (dupe && message) {
    // The English text never names the call. The German text names it only while typing, not at
    // save.
    if (ctx_.english) {
      *message = "Call " + text_en;
    } else {
      *message = at_save ? "Call " + text_de : "Call " + k + " " + text_de;
    }
  }
  return dupe;
}

// Runs when the call may have changed and returns false only after a duplicate has reset the form
// through NewQso(0). Otherwise it returns true, even when no prefix was found.
bool EntrySession::CheckCallChange() {
  Bytes r = Buffer();
  const Text call = GetText(r, qso::kCall);
  const bool fixed = GetU8(r, qso::kPrefixFixed.offset) != 0;
  // previous_call_ is updated first, so the same call typed again does not repeat the lookups.
  if (call != previous_call_) {
    previous_call_ = call;
    // A fixed prefix keeps its country and WPX prefixes; otherwise they are cleared here for a new
    // lookup.
    if (!fixed) {
      PutText(r, qso::kCountryPrefix, "");
      PutText(r, qso::kWpxPrefix, "");
    }
    if (!call.empty()) {
      // The work is done on a copy of the buffer, which is copied back whole before the duplicate
      // check.
      std::vector<std::uint8_t> copy(r.begin(), r.end());
      store::FileManager& m = fm();
      store::FileBlock* fb = log_->log();
      const SuffixTable& suffixes = Suffixes();
      const Text base = CallSignPart(call, true, suffixes);
      // Name and QTH both empty read as ";": nothing the operator typed.
      const Text own = GetText(copy, qso::kNameQth);
      // Name/QTH from the log's entry for the same base call (key 6, padded to 14 as in rule 5) is
      // taken only when the operator has entered nothing.
      if (m.FindKey(fb, 6, PadRight(base, 14)) == 0 && (own.empty() || own == ";"))
        PutText(copy, qso::kNameQth, GetText(m.RecordBuffer(fb), qso::kNameQth));
      std::copy(copy.begin(), copy.end(), Buffer().begin());
      Text message;
      // A duplicate while typing beeps, shows the message, drops the chosen prefix and the cached
      // partner data, and starts a new contact.
      if (IsDuplicate(false, &message)) {
        ctx_.port->Beep();
        ctx_.port->Inform(message);
        prefix_chosen_ = false;
        cached_name_.clear();
        cached_qth_.clear();
        NewQso(0);
        return false;
      }
      // Cleared before the lookups, so the previous partner's name and QTH never carry over.
      cached_name_.clear();
      cached_qth_.clear();
      // What the suite's call databases know about the partner.
      const Text key = PadRight(Cut(base, 10), 10);
      if (store::FileBlock* book = ctx_.files->OpenSuiteFile(SuiteFile::kCallBook)) {
        if (m.FindKey(book, 1, key) == 0) {
          cached_name_ = FixCodePage(GetText(m.RecordBuffer(book), call_book::kName));
          cached_qth_ = GetText(m.RecordBuffer(book), call_book::kQth);
        }
        ctx_.files->CloseSuiteFile(SuiteFile::kCallBook);
      }
      // The call list is consulted only when the call book gave no name, and the QTH comes only
      // from the call book.
      if (cached_name_.empty()) {
        if (store::FileBlock* list = ctx_.files->OpenSuiteFile(SuiteFile::kCallList)) {
          if (m.FindKey(list, 1, key) == 0) cached_name_ = FixCodePage(GetText(m.RecordBuffer(list), call_list::kName));
          ctx_.files->CloseSuiteFile(SuiteFile::kCallList);
        }
      }
    }
  }
  // Runs on every call, changed or not, unless the prefix is fixed; a failed lookup only beeps and
  // informs.
  if (GetU8(record(), qso::kPrefixFixed.offset) == 0 && !DoPrefixLookup()) {
    ctx_.port->Beep();
    ctx_.port->Inform(ctx_.english ? "prefix not found" : W("Präfix unbekannt"));
  }
  return true;
}

// Fills the country prefix and continent, clears kMark172 and recomputes the points. It returns
// false only when a call of 3 or more characters has no prefix and the contest does not use
// multiplier kind 1.
bool EntrySession::DoPrefixLookup() {
  Bytes r = Buffer();
  if (GetU8(r, qso::kPrefixFixed.offset) != 0) return true;
  const ContestDefinition& d = ctx_.definition;
  const Text call = GetText(r, qso::kCall);
  // A prefix the operator chose earlier, with the country prefix still set, counts as found and
  // skips the lookup.
  bool found = prefix_chosen_ && !GetText(r, qso::kCountryPrefix).empty();
  std::vector<std::uint8_t> entry;
  if (!found && call.size() >= 3) {
    const std::int32_t date = GetI32(r, qso::kDate.offset);
    // The lookup uses the contact's date when it is positive, otherwise today's UTC day.
    PrefixResult res = prefixes_->LookupPrefix(call, date > 0 ? date : ctx_.clock->NowUtc().day);
    found = res.status == PrefixStatus::kFound && !res.record.empty();
    // prefix_chosen_ stays set until the duplicate path in CheckCallChange clears it.
    if (res.chosen) prefix_chosen_ = true;
    entry = std::move(res.record);
    r = Buffer();
  }
  bool ok;
  // Multiplier kind 1 takes this branch even without a found prefix, since it builds the prefix
  // from the call itself.
  if (found || d.MultiplierKinds.test(1)) {
    if (!entry.empty() || d.MultiplierKinds.test(1)) {
      // An existing country prefix is kept unless kind 1 is active, which always overwrites it.
      if (GetText(r, qso::kCountryPrefix).empty() || d.MultiplierKinds.test(1)) {
        Text p;
        // Kind 14 prefers the alternative prefix of the entry and falls back to its DXCC prefix
        // when that is empty.
        if (d.MultiplierKinds.test(14) && !entry.empty()) {
          p = GetText(entry, prefix_record::kAlternative);
          if (p.empty()) p = GetText(entry, prefix_record::kDxccPrefix);
        } else if (d.MultiplierKinds.test(1)) {
          // The call's own prefix: up to the first digit and the digits after it.
          std::size_t i = 1;
          while (i < call.size() && !IsAsciiDigit(call[i])) ++i;
          while (i < call.size() && IsAsciiDigit(call[i])) ++i;
          // "DL1ABC": the first loop stops at '1' (i=2), the second stops at 'A' (i=3), so
          // p="DL1". For "9A2XY", call[0] is never tested, so p="9A2".
          p = call.substr(0, std::min(i, call.size()));
        } else {
          p = GetText(entry, prefix_record::kDxccPrefix);
        }
        // Cut to 6 characters.
        PutText(r, qso::kCountryPrefix, Cut(p, 6));
      }
      if (!entry.empty()) PutText(r, qso::kContinent, Cut(GetText(entry, prefix_record::kContinent), 2));
    }
    PutU8(r, qso::kMark172.offset, 0);
    ok = true;
  } else {
    PutText(r, qso::kCountryPrefix, "");
    PutText(r, qso::kContinent, "");
    PutU8(r, qso::kMark172.offset, 0);
    // Calls shorter than 3 are never looked up, so they pass without a prefix.
    ok = call.size() < 3;
  }
  // Points are only recomputed when the lookup succeeded.
  if (ok) PutU16(r, qso::kPoints.offset, static_cast<std::uint16_t>(QsoPoints(r, totals_->context())));
  return ok;
}

// The partner's entries in the call book and the call list (empty when none).
EntrySession::PartnerEntries EntrySession::LookUpPartner(const Text& base) {
  store::FileManager& m = fm();
  const Text key = PadRight(Cut(base, 10), 10);
  PartnerEntries p;
  if (store::FileBlock* fb = ctx_.files->OpenSuiteFile(SuiteFile::kCallBook)) {
    // The record is copied into the vector before the suite file is closed, so the entries outlive
    // the open file.
    if (m.FindKey(fb, 1, key) == 0) p.book.assign(m.RecordBuffer(fb).begin(), m.RecordBuffer(fb).end());
    ctx_.files->CloseSuiteFile(SuiteFile::kCallBook);
  }
  if (store::FileBlock* fb = ctx_.files->OpenSuiteFile(SuiteFile::kCallList)) {
    if (m.FindKey(fb, 1, key) == 0) p.list.assign(m.RecordBuffer(fb).begin(), m.RecordBuffer(fb).end());
    ctx_.files->CloseSuiteFile(SuiteFile::kCallList);
  }
  return p;
}

// The member list "qcwa.csv" beside the program, read once per session.
void EntrySession::LoadQcwaList() {
  if (qcwa_loaded_) return;
  // The flag is set before reading, so a missing or empty file is not read again in this session.
  qcwa_loaded_ = true;
  const std::string text = store::ReadWholeFile(fm().file_system(), ctx_.program_folder + "qcwa.csv");
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // "DL1ABC;1234\r" loses its carriage return here. Lines without ';' are skipped, and
    // everything after the first ';' is kept as the number text.
    Text line = TrimBlanks(text.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto semi = line.find(';');
    if (semi != Text::npos) qcwa_.emplace_back(line.substr(0, semi), line.substr(semi + 1));
    at = end + 1;
  }
}

// What the partner sent last time, from the call book, the call list or
// the member list, into the received fields that carry it.
void EntrySession::PrefillExchange() {
  // FormToRecord first, so the call as typed is what gets looked up.
  FormToRecord();
  const ContestDefinition& d = ctx_.definition;
  const char code = ctx_.contest_code;
  const Text base = CallSignPart(GetText(record(), qso::kCall), true, Suffixes());
  const PartnerEntries partner = LookUpPartner(base);
  // from gives empty text for an absent entry, else the trimmed field.
  const auto from = [&](const std::vector<std::uint8_t>& rec, const FieldSpec& f) {
    return rec.empty() ? Text() : TrimBlanks(GetText(rec, f));
  };
  const std::int32_t kinds[3] = {d.RcvdKind1, d.RcvdKind2, d.RcvdKind3};
  bool changed = false;
  // Every received slot whose kind matches gets the value, in form rows 1 to 3 (slot i goes to row
  // i+1).
  const auto replace_kind = [&](int kind, const Text& value) {
    for (int i = 0; i < 3; ++i) {
      if (kinds[i] != kind) continue;
      Mut(kRcvdRow[i + 1]).text = Cut(value, 21);
      changed = true;
    }
  };
  // Writes the form row item-1 and also the record's second call field, cut to 12.
  const auto replace_item = [&](int item, const Text& value) {
    Mut(kRcvdRow[item - 1]).text = Cut(value, 21);
    PutText(Buffer(), qso::kSecondCall, Cut(value, 12));
    changed = true;
  };
  if (const Text dok = PrefilledDok(partner, from); !dok.empty()) replace_kind(4, dok);
  // Kind 8 is filled only from the call book's DOK field, cut to 8.
  if (d.RcvdKind1 == 8 || d.RcvdKind2 == 8) {
    const Text area = Cut(from(partner.book, call_book::kDok), 8);
    if (!area.empty()) replace_kind(8, area);
  }
  if ((d.RcvdKind1 == 16 && (code == '7' || code == 'f')) || (d.RcvdKind2 == 16 && code == 'f')) {
    const Text n = PrefilledClubNumber(partner, from);
    // Slot 1 holding kind 16 fills item 2, otherwise item 3.
    if (!n.empty()) replace_item(d.RcvdKind1 == 16 ? 2 : 3, n);
  }
  if (d.RcvdKind1 == 19 && code == 'i') {
    const Text n = PrefilledNavalNumber(partner, from);
    if (!n.empty()) replace_item(2, n);
  }
  if (d.RcvdKind1 == 19 && code == 'k') {
    const Text n = PrefilledQcwaNumber(base);
    if (!n.empty()) replace_item(2, n);
  }
  // The record and the multipliers are updated only when a field was replaced; the form is
  // refreshed in every case.
  if (changed) {
    FormToRecord();
    EvaluateEntryMultipliers();
  }
  RecordToForm();
}

// Only when slot 1 or 2 expects kind 4. The call book value is cut to 8; the call list value is
// used as read.
Text EntrySession::PrefilledDok(const PartnerEntries& p, const FieldReader& from) const {
  const ContestDefinition& d = ctx_.definition;
  if (d.RcvdKind1 != 4 && d.RcvdKind2 != 4) return {};
  Text dok = Cut(from(p.book, call_book::kDok), 8);
  if (dok.empty()) dok = from(p.list, call_list::kDok);
  return dok;
}

// The DIG (code 7) or AGCW (code f) number; "0" is no number.
Text EntrySession::PrefilledClubNumber(const PartnerEntries& p, const FieldReader& from) const {
  const bool dig = ctx_.contest_code == '7';
  Text n = from(p.book, dig ? call_book::kDigNumber : call_book::kAgcwNumber);
  // A "0" in the call book is cleared, so the call list is tried; a "0" there also ends as empty.
  if (n == "0") n.clear();
  if (n.empty()) n = from(p.list, dig ? call_list::kDigNumber : call_list::kAgcwNumber);
  if (n == "0") n.clear();
  return n;
}

// A Naval number that starts with a digit gets "MF" in front.
Text EntrySession::PrefilledNavalNumber(const PartnerEntries& p, const FieldReader& from) const {
  const auto naval = [](Text v) {
    // "123" becomes "MF123", "1234567" becomes "MF123456" (cut to 8), and "0" becomes "MF0", which
    // is returned as empty.
    if (!v.empty() && IsAsciiDigit(v[0])) v = Cut("MF" + v, 8);
    return v == "MF" || v == "MF0" ? Text() : v;
  };
  Text n = naval(from(p.book, call_book::kNavalNumber));
  if (n.empty()) n = naval(from(p.list, call_list::kNavalNumber));
  return n;
}

// Uses the first list entry for the base call. If its number text holds another ';', only the part
// after it is kept: "x;123" gives "123", cut to 8.
Text EntrySession::PrefilledQcwaNumber(const Text& base) {
  LoadQcwaList();
  for (const auto& [call, number] : qcwa_) {
    if (call != base) continue;
    Text n = number;
    const auto semi = n.find(';');
    if (semi != Text::npos) n = n.substr(semi + 1);
    return Cut(n, 8);
  }
  return {};
}

// Checks in order: date and time, the call, the field texts, the frequency, the second call, the
// exchange length, duplicates and the required region. The first failing check returns false.
bool EntrySession::CanSave() {
  FormToRecord();
  ConstBytes r = record();
  // Every refusal says why: the operator at Enter must not be left guessing.
  if (GetI32(r, qso::kDate.offset) <= 0 || GetI32(r, qso::kTime.offset) <= 0) {
    ctx_.port->Inform(W("Datum oder Uhrzeit fehlt. Bitte eingeben."));
    return false;
  }
  if (const Text call = TrimBlanks(GetText(r, qso::kCall)); !PlausibleCall(call)) {
    ctx_.port->Inform(W("Das Rufzeichen ") + call + W(" ist unvollständig. Bitte korrigieren."));
    return false;
  }
  const ContestDefinition& d = ctx_.definition;
  // Texts the record or the lists could not hold as typed (a pasted line end, a separator).
  for (int i = 0; i < static_cast<int>(EntryFieldId::kCount); ++i) {
    const auto id = static_cast<EntryFieldId>(i);
    // Name, QTH and the fields from eRSTs2 to eRSTs4 and from eRSTr2 to eRSTr4 are checked with
    // separates set.
    const bool separates = id == F::eName || id == F::eQTH || (id >= F::eRSTs2 && id <= F::eRSTs4) ||
                           (id >= F::eRSTr2 && id <= F::eRSTr4);
    if (const Text problem = TextProblem(field(id).text, separates); !problem.empty()) {
      // The caption the operator sees ("&3 : DOK" shows as "DOK").
      Text shown = field(id).caption;
      if (const auto colon = shown.find(" : "); colon != Text::npos) shown = shown.substr(colon + 3);
      // When the caption is empty, the field's own name is used instead.
      if (shown.empty()) shown = EntryFieldName(id);
      ctx_.port->Inform(W("Das Feld ") + shown + " " + problem + ".");
      return false;
    }
  }
  if (!FrequencyTextValid(field(F::eFreq).text)) {
    ctx_.port->Inform(W("Die Frequenz ") + TrimBlanks(field(F::eFreq).text) +
                      W(" ist keine Frequenz in MHz (über 0 bis 1000000)."));
    return false;
  }
  if (d.SentFieldsShown && GetText(r, qso::kSecondCall).empty()) {
    ctx_.port->Inform(W("Das zweite Rufzeichen fehlt. Bitte eingeben."));
    return false;
  }
  // The received items share one text of 20 characters: a longer one would
  // lose its last items (the locator, the DOK) without a word.
  const F* rcvd_row = d.SentFieldsShown ? kSentRow : kRcvdRow;
  if (JoinExchangeWhole({PadRight(field(rcvd_row[0]).text, 3), field(rcvd_row[1]).text, field(rcvd_row[2]).text,
                         field(rcvd_row[3]).text})
          .size() > 20) {
    ctx_.port->Inform(W("Die empfangenen Angaben sind zusammen länger als 20 Zeichen. Bitte kürzen."));
    return false;
  }
  Text message;
  if (IsDuplicate(true, &message)) {
    ctx_.port->Beep();
    ctx_.port->Inform(message);
    return false;
  }
  const DokRegion& region = d.RequiredRegion;
  bool any_district = false;
  for (char c : region.Districts) any_district = any_district || c != 0;
  // The region is checked only when its first DOK is set or any district is non-zero.
  if (!region.Doks[0].empty() || any_district) {
    const Text dok = LoadRcvdDok(record());
    bool passes = !region.Doks[0].empty() && region.HoldsDok(dok);
    // A DOK listed in the region passes; otherwise its first character must be one of the
    // districts.
    if (!passes && any_district) passes = !dok.empty() && region.HoldsDistrict(dok[0]);
    if (!passes) {
      if (!dok.empty()) {
        char first = 0;
        // The message names the first non-zero district.
        for (char c : region.Districts)
          if (c && !first) first = c;
        ctx_.port->Inform(W("Station muß aus Distrikt ") + Text(1, first) + " sein. Bitte Kontestregeln beachten.");
      }
      return false;
    }
  }
  return true;
}

// "DL1ABC" and "K1A" pass, "DL1" fails (a D call needs 4 characters), "12A" fails (two leading
// digits), and "ABC" fails (no digit in the first three).
bool EntrySession::PlausibleCall(std::string_view call) const {
  const Text base = CallSignPart(TrimBlanks(call), true, Suffixes());
  if (base.size() < 3) return false;
  if (base[0] == 'D' && base.size() < 4) return false;
  if (IsAsciiDigit(base[0]) && IsAsciiDigit(base[1])) return false;
  if (!IsAsciiDigit(base[0]) && !IsAsciiDigit(base[1]) && !IsAsciiDigit(base[2])) return false;
  return true;
}

// Returns the first problem as text, or empty when the corrected contact is acceptable. Order:
// field texts, call, band, mode, date, time, frequency, exchange length.
Text EntrySession::CheckCorrection(const CorrectionFields& f) const {
  const ContestDefinition& d = ctx_.definition;
  const std::pair<const char*, const Text*> texts[] = {
      {"Call", &f.call},     {"Call 2", &f.call2},   {"RST", &f.rcvd.report}, {"Austausch", &f.rcvd.item2},
      {"Austausch", &f.rcvd.item3}, {"Austausch", &f.rcvd.item4}, {"RST", &f.sent.report},
      {"Austausch", &f.sent.item2}, {"Austausch", &f.sent.item3}, {"Austausch", &f.sent.item4},
      {"Name", &f.name},     {"QTH", &f.qth},        {"Datum", &f.date},      {"Zeit", &f.time},
      {"Frequenz", &f.freq}, {"Prefix", &f.prefix}};
  for (const auto& [name, text] : texts) {
    // Only exchange items, name and QTH are checked with separates set.
    const bool separates = std::string_view(name) == "Austausch" || std::string_view(name) == "Name" ||
                           std::string_view(name) == "QTH";
    if (const Text problem = TextProblem(*text, separates); !problem.empty())
      return W("Das Feld ") + name + " " + problem + ".";
  }
  const Text call = Cp1252Upper(TrimBlanks(f.call));
  if (!PlausibleCall(call)) return W("Das Rufzeichen \"") + call + W("\" ist kein gültiges Rufzeichen.");
  const char band = BandCodeFromText(f.band);
  if (!IsBandCode(band) || !d.HasBand(band)) return W("Das Band \"") + f.band + W("\" gibt es in diesem Contest nicht.");
  const Text mode = Cp1252Upper(TrimBlanks(f.mode));
  // With DIGITAL in the contest, any other non-empty mode such as "RTTY" is accepted.
  const bool digital = d.HasMode("DIGITAL") && !mode.empty() && mode != "CW" && mode != "SSB" && mode != "FM";
  if (!d.HasMode(mode) && !digital) return W("Die Betriebsart \"") + f.mode + W("\" gibt es in diesem Contest nicht.");
  if (!ParseDate(TrimBlanks(f.date), DateForm::kDdMmYyyy, 2000))
    return W("Das Datum \"") + f.date + W("\" ist kein gültiges Datum (TT.MM.JJJJ).");
  Text time = TrimBlanks(f.time);
  // "12:34" becomes "12:34:00", so hh:mm and hh:mm:ss both parse.
  if (time.size() == 5) time += ":00";
  if (!ParseTime(time, TimeForm::kHhMmSs)) return W("Die Zeit \"") + f.time + W("\" ist keine gültige Zeit (hh:mm).");
  if (!FrequencyTextValid(f.freq))
    return W("Die Frequenz ") + TrimBlanks(f.freq) + W(" ist keine Frequenz in MHz (über 0 bis 1000000).");
  if (JoinExchangeWhole(f.rcvd).size() > 20 || JoinExchangeWhole(f.sent).size() > 20)
    return W("Die Austauschangaben sind zusammen länger als 20 Zeichen. Bitte kürzen.");
  return {};
}

namespace {

// The call book does not wait for the disk: it repeats the logs. A save
// notes what it will bring into the call book ("+" and the record) before
// the log is written, and that it is done ("-") once the call book has it. A
// note left without its "-" by a program that died in between is brought in
// by the next session of that log, from the log, when the contact is there.
constexpr const char* kCallBookNotes = "QVCBUCH.NAC";

// Two upper-case digits per byte, high nibble first: 0x3A gives "3A".
std::string HexOf(ConstBytes bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) out += kDigits[b >> 4], out += kDigits[b & 15];
  return out;
}

// Accepts exactly 2 * length characters of 0-9 and A-F; lower-case digits or any other length give
// nullopt.
std::optional<std::vector<std::uint8_t>> BytesOfHex(std::string_view hex, std::size_t length) {
  if (hex.size() != length * 2) return std::nullopt;
  std::vector<std::uint8_t> out(length);
  const auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (std::size_t i = 0; i < length; ++i) {
    const int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return out;
}

// "<log>:<check sum of the record as noted>", the same for its "+" and "-".
std::string NoteId(std::int32_t log, ConstBytes record) {
  return std::to_string(log) + ":" +
         std::to_string(CheckSum64(std::string_view(reinterpret_cast<const char*>(record.data()), record.size())));
}

// The logged contact a note stands for: a save tried again moves its time
// on by a second per try.
bool SameContact(ConstBytes noted, ConstBytes logged) {
  // Call, date and band must match exactly, and the times may differ by up to 15 either way,
  // enough for 15 retries of one second each.
  return GetText(noted, qso::kCall) == GetText(logged, qso::kCall) &&
         GetI32(noted, qso::kDate.offset) == GetI32(logged, qso::kDate.offset) &&
         GetU8(noted, qso::kBand.offset) == GetU8(logged, qso::kBand.offset) &&
         std::abs(GetI32(noted, qso::kTime.offset) - GetI32(logged, qso::kTime.offset)) <= 15;
}

}  // namespace

// Appends "+id hex-of-record". It returns the id only when the append succeeded; an empty id makes
// EndCallBookNote do nothing.
std::string EntrySession::NoteForCallBook(ConstBytes record) {
  const std::string id = NoteId(ctx_.log.log_number, record);
  return fm().file_system().Append(kCallBookNotes, "+" + id + " " + HexOf(record) + "\n") == 0 ? id : std::string();
}

void EntrySession::EndCallBookNote(const std::string& id) {
  if (!id.empty()) fm().file_system().Append(kCallBookNotes, "-" + id + "\n");
}

// The note is ended only after the call book was written, so a failed write leaves its "+" open
// for the next session.
void EntrySession::UpdateCallBook(const std::string& note) {
  if (!WriteCallBook(last_saved_)) return;
  EndCallBookNote(note);
  // A long import ends a note per contact: the file keeps only what is open.
  const auto stamp = fm().file_system().Stamp(kCallBookNotes);
  // Past 256 KiB the file is compacted without looking in the log: closed pairs are dropped and
  // open notes kept.
  if (stamp && stamp->size > (256u << 10)) BringCallBookUpToDate(false);
}

void EntrySession::BringCallBookUpToDate(bool look_in_log) {
  store::OsFileSystem& fs = fm().file_system();
  if (!fs.Exists(kCallBookNotes)) return;
  const std::string notes = store::ReadWholeFile(fs, kCallBookNotes);
  // Each "+" without its "-": this log's are looked for in the log, another
  // log's stay for that log's next session.
  std::vector<std::pair<std::string, std::string>> open;  // id, the whole line
  std::set<std::string> done;
  for (std::size_t at = 0; at < notes.size();) {
    const std::size_t end = notes.find('\n', at);
    // Parsing stops at the first line without a line end.
    if (end == std::string::npos) break;  // cut short by the crash itself: its log write never began
    const std::string_view line(notes.data() + at, end - at);
    at = end + 1;
    if (line.size() < 2) continue;
    // The id runs from the second character to the first blank, or to the line end for "-" lines:
    // "+7:123 0A0B" gives "7:123".
    const std::string id(line.substr(1, line.find(' ') == std::string_view::npos ? line.npos : line.find(' ') - 1));
    if (line[0] == '-') done.insert(id);
    else if (line[0] == '+') open.emplace_back(id, std::string(line));
  }
  const std::string own = std::to_string(ctx_.log.log_number) + ":";
  std::string keep;
  std::vector<std::vector<std::uint8_t>> pending;
  for (const auto& [id, line] : open) {
    if (done.count(id)) continue;
    // rfind at 0 tests that the id starts with this log's number, such as "7:".
    if (id.rfind(own, 0) != 0 || !look_in_log) {
      keep += line + "\n";
      continue;
    }
    auto record = BytesOfHex(std::string_view(line).substr(line.find(' ') + 1), static_cast<std::size_t>(qso::kLength));
    // A line whose hex does not decode to kLength bytes, or whose check sum differs from its id,
    // is dropped.
    if (record && NoteId(ctx_.log.log_number, *record) == id) pending.push_back(std::move(*record));
  }
  if (!pending.empty()) {
    // Only after a crash: one walk of the log finds what reached it.
    store::FileManager& m = fm();
    store::FileBlock* fb = log_->log();
    std::vector<std::vector<std::uint8_t>> found;
    {
      store::KeepPosition keep_position(m, fb);
      // Walks key 4 from the start and stops once as many log records were found as notes are
      // pending.
      for (int st = m.FirstKey(fb, 4); st == 0 && found.size() < pending.size(); st = m.NextKey(fb, 4)) {
        ConstBytes r = m.RecordBuffer(fb);
        for (const auto& p : pending)
          if (SameContact(p, r)) found.emplace_back(r.begin(), r.end());
      }
    }
    // The call book gets the record as logged, not as noted; write results are not checked.
    for (const auto& r : found) WriteCallBook(r);
  }
  // This log's open notes are not kept: with look_in_log each is written or dropped. With nothing
  // left open, the file is removed.
  if (keep.empty()) {
    fs.Remove(kCallBookNotes);
  } else {
    std::int32_t error = 0;
    if (auto file = fs.Open(kCallBookNotes, true, error)) {
      // Truncated first, so the rewritten text holds only the kept lines.
      file->Truncate(0);
      file->WriteAt(0, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(keep.data()), keep.size()));
    }
  }
}

// Returns true without writing for calls of 2 characters or less. Returns false when the call book
// cannot be opened, the new entry cannot be added, or the write fails.
bool EntrySession::WriteCallBook(ConstBytes saved) {
  const Text call = GetText(saved, qso::kCall);
  if (call.size() <= 2) return true;
  const SuffixTable& suffixes = Suffixes();
  const Text base = CallSignPart(call, true, suffixes);
  const char code = ctx_.contest_code;
  const Text rcvd = LoadRcvdExchange(saved);
  const ExchangeItems items = SplitExchange(rcvd, Widths(false));
  // Contest 'k' adds an unknown base call with its item 2 to the member list in memory and sets
  // qcwa_changed_.
  if (code == 'k') {
    if (!items.item2.empty()) {
      bool known = false;
      for (const auto& [c, n] : qcwa_) known = known || c == base;
      if (!known) {
        qcwa_.emplace_back(base, items.item2);
        qcwa_changed_ = true;
      }
    }
  }
  store::FileManager& m = fm();
  store::FileBlock* book = ctx_.files->OpenSuiteFile(SuiteFile::kCallBook);
  if (!book) return false;
  const Text key = PadRight(Cut(base, 10), 10);
  // A missing entry is added first with only the call, then filled below.
  if (m.FindKey(book, 1, key) != 0) {
    m.ClearRecord(book);
    PutText(m.RecordBuffer(book), call_book::kCall, Cut(base, 10));
    if (m.AddRecord(book) != 0) {
      ctx_.port->Inform(W("Das Call-Buch konnte nicht ergänzt werden; der Kontakt ist gespeichert."));
      ctx_.files->CloseSuiteFile(SuiteFile::kCallBook);
      return false;
    }
  }
  // Every field into the buffer, then one write: the entry is changed
  // whole or not at all.
  bool changed = false;
  const auto put = [&](const FieldSpec& f, const Text& v) {
    // Each value is cut to the field width minus one.
    PutText(m.RecordBuffer(book), f, Cut(v, f.width - 1));
    changed = true;
  };
  const Text dok = LoadRcvdDok(saved);
  // The DOK is written only when the saved record's DOK head field is set.
  if (!GetText(saved, qso::kDokHead).empty()) put(call_book::kDok, dok);
  if (code == '7') put(call_book::kDigNumber, items.item2);
  if (code == 'f') put(call_book::kAgcwNumber, items.item3);
  // "MF123" stores "123": item 2 starting with 'M' and longer than 2 loses its first two
  // characters.
  if (code == 'i' && !items.item2.empty() && items.item2[0] == 'M' && items.item2.size() > 2)
    put(call_book::kNavalNumber, items.item2.substr(2));
  const Text nq = GetText(saved, qso::kNameQth);
  const auto semi = nq.find(';');
  // Split at the first ';': "Hans;Berlin" gives name "Hans" and QTH "Berlin"; without ';' the
  // whole text is the name.
  const Text name = TrimBlanks(nq.substr(0, semi)), qth = semi == Text::npos ? Text() : TrimBlanks(nq.substr(semi + 1));
  if (!name.empty()) put(call_book::kName, name);
  if (!qth.empty()) put(call_book::kQth, qth);
  // Nothing changed counts as written, without a PutRecord.
  const bool written = !changed || m.PutRecord(book) == 0;
  if (!written) ctx_.port->Inform(W("Das Call-Buch konnte nicht ergänzt werden; der Kontakt ist gespeichert."));
  ctx_.files->CloseSuiteFile(SuiteFile::kCallBook);
  return written;
}

}  // namespace vek
