/*
 * Reads an EDI file's bytes into the open contest log. It splits them into lines, takes the band
 * from the header's PBand line, then feeds each QSO line after the "[QSORecords;" header into the
 * entry session field by field, as though it were typed. For the whole import the session's user
 * port is swapped for a recording port, so the checks' messages are captured and the last one
 * becomes a refused line's reason. The operator's port is put back before the result is returned,
 * and every save happens inside one session batch.
 */
#include "export/edi_import.h"

#include <algorithm>

#include "base/cp1252.h"
#include "base/recording_port.h"
#include "export/edi_check.h"
#include "export/edi_export.h"

namespace vek {

namespace {

using F = EntryFieldId;

// True only for exactly `n` ASCII digits: "2359" passes for n 4, while "235" and "23a9" do not.
bool Digits(std::string_view s, std::size_t n) {
  return s.size() == n && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Takes only the five codes EdiModeCode writes. Code 0 and any other text give nullptr, so such a
// line is refused.
const char* ModeOfCode(std::string_view code) {
  if (code == "1") return "SSB";
  if (code == "2") return "CW";
  if (code == "5") return "AM";
  if (code == "6") return "FM";
  if (code == "7") return "RTTY";
  return nullptr;
}

// Plain printable text of a field, at most `max` characters: a hostile file
// puts nothing else into the log.
bool Plain(std::string_view s, std::size_t max) {
  // Bytes 0x20 to 0x7E pass, except ';'. So a cp1252 umlaut or a control byte refuses the field,
  // and an empty field passes.
  return s.size() <= max && std::all_of(s.begin(), s.end(), [](char c) {
           const auto b = static_cast<unsigned char>(c);
           return b >= 0x20 && b < 0x7F && c != ';';
         });
}

}  // namespace

// Dots become commas first, so "1.3 GHz" matches "1,3 GHz". Bands 'a' to 's' are then tried in
// order and the first with an equal EdiBandName wins; bands with an empty name are skipped, so an
// empty PBand value gives 0.
char BandOfEdiName(std::string_view pband) {
  std::string t(pband);
  std::replace(t.begin(), t.end(), '.', ',');
  for (char b = 'a'; b <= 's'; ++b)
    if (!EdiBandName(b).empty() && EdiBandName(b) == t) return b;
  return 0;
}

EdiImportResult ImportEdiFile(EntrySession& session, std::string_view bytes) {
  EdiImportResult result;
  // The size limit is checked before any splitting, so an oversized file never builds the line
  // vector.
  if (bytes.size() > kEdiFileLimit) {
    result.error = W("Die Datei ist größer als 32 MB.");
    return result;
  }
  // The lines, the band of the header, and where the contacts start.
  std::vector<std::string_view> lines;
  // Splits on '\n' and strips one trailing '\r', so LF and CRLF files give the same views. The
  // views point into `bytes`. A final '\n' adds no empty line, because `from` then reaches the end
  // and the loop stops.
  for (std::size_t from = 0; from < bytes.size();) {
    std::size_t end = bytes.find('\n', from);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view l = bytes.substr(from, end - from);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    from = end + 1;
  }
  char band = 0;
  std::size_t first = lines.size();
  // PBand is read only above the QSO section. A later PBand line overrides an earlier one, and one
  // naming no band resets `band` to 0.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("PBand=", 0) == 0) band = BandOfEdiName(lines[i].substr(6));
    if (lines[i].rfind("[QSORecords;", 0) == 0) {
      first = i + 1;
      break;
    }
  }
  // `first` equals lines.size() both when no section header exists and when the header is the very
  // last line. The second test tells these apart, so a header with no contacts after it goes on
  // and imports nothing.
  if (first == lines.size() && (lines.empty() || lines.back().rfind("[QSORecords;", 0) != 0)) {
    result.error = "Die Datei hat keinen Abschnitt [QSORecords;...].";
    return result;
  }
  const ContestDefinition& d = session.definition();
  if (band == 0 || !d.HasBand(band)) {
    result.error = "PBand nennt kein Band dieses Contestes.";
    return result;
  }
  // The definition's three received kinds map, in the same order, to the items eRSTr2 to eRSTr4
  // typed below.
  const std::int32_t kinds[3] = {d.RcvdKind1, d.RcvdKind2, d.RcvdKind3};
  const F items[3] = {F::eRSTr2, F::eRSTr3, F::eRSTr4};

  // The refusals are counted, not shown one by one: the result lists them.
  RecordingPort quiet;
  // SwapPort hands back the operator's port, which is restored after the loop. Inside, the loop is
  // left only by continue, break or its end.
  UserPort* operator_port = session.SwapPort(&quiet);
  {
    const EntrySession::Batch batch(session);
    for (std::size_t i = first; i < lines.size(); ++i) {
      const std::string_view l = lines[i];
      if (l.empty()) continue;
      // A new section ends the contacts. Blank lines are skipped before counting, so they are
      // neither counted nor refused.
      if (l.front() == '[') break;
      ++result.lines;
      const std::int64_t number = static_cast<std::int64_t>(i) + 1;
      const auto refuse = [&](Text why) { result.refused.push_back({number, std::move(why)}); };
      const auto f = EdiFields(l);
      if (f.size() != 15) {
        refuse("Die Zeile hat " + std::to_string(f.size()) + " statt 15 Felder.");
        continue;
      }
      if (!Digits(f[0], 6) || !Digits(f[1], 4)) {
        refuse("Datum oder Zeit sind nicht jjmmtt;hhmm.");
        continue;
      }
      const char* mode = ModeOfCode(f[3]);
      if (!mode || !d.HasMode(mode)) {
        refuse("Der Mode-Code " + Text(f[3]) + " ist kein Mode dieses Contestes.");
        continue;
      }
      // Field 14 is the duplicate mark of the sending logger. Such a line is refused before the
      // session's own duplicate check.
      if (f[14] == "D") {
        refuse("Die Zeile ist als Doppel-QSO (D) markiert.");
        continue;
      }
      bool plain = true;
      // Fields 2 to 9 feed the entry, and each must be plain and at most 20 characters long.
      for (std::size_t k = 2; k <= 9; ++k) plain = plain && Plain(f[k], 20);
      if (!plain) {
        refuse("Die Zeile enthält Zeichen, die keine EDI-Zeile hat.");
        continue;
      }
      // Each line starts a fresh entry. Band and mode change only when they differ from the
      // session's, so a file of one band and one mode switches at most once.
      session.NewQso(0);
      if (band != session.band()) session.ChangeBand(band);
      if (Text(mode) != session.mode()) session.ChangeMode(mode);
      // Clearing the messages for each line makes any reason given below one that this line
      // produced.
      quiet.Clear();
      session.Type(F::eCall, Cp1252Upper(Text(f[2])));
      session.LeaveField(F::eCall);
      // A duplicate found on leaving the call empties the entry.
      if (session.field(F::eCall).text.empty()) {
        refuse(quiet.Messages().empty() ? Text("Das Rufzeichen wurde nicht angenommen.") : quiet.Messages().back());
        continue;
      }
      // Date yymmdd becomes dd.mm.20yy and time hhmm becomes hh:mm, so "240915" and "0932" are
      // typed as "15.09.2024" and "09:32".
      session.Type(F::eDatum, Text(f[0].substr(4, 2)) + "." + Text(f[0].substr(2, 2)) + ".20" + Text(f[0].substr(0, 2)));
      session.Type(F::ezeit, Text(f[1].substr(0, 2)) + ":" + Text(f[1].substr(2, 2)));
      // An empty report leaves the field as the new entry set it.
      if (!f[4].empty()) session.Type(F::eRSTs1, Text(f[4]));
      if (!f[6].empty()) session.Type(F::eRSTr1, Text(f[6]));
      // Kind 7 takes the received number (field 7), and kinds 5 and 6 take the locator (field 9)
      // in capitals. Any other non-zero kind takes the received exchange (field 8) in capitals
      // when it is present; kind 0 types nothing.
      for (int k = 0; k < 3; ++k) {
        if (kinds[k] == 7) session.Type(items[k], Text(f[7]));
        else if (kinds[k] == 5 || kinds[k] == 6) session.Type(items[k], Cp1252Upper(Text(f[9])));
        else if (kinds[k] != 0 && !f[8].empty()) session.Type(items[k], Cp1252Upper(Text(f[8])));
      }
      // A refused entry is cleared with NewQso so that its fields do not carry into the next line.
      if (!session.CanSave()) {
        refuse(quiet.Messages().empty() ? Text("Die Verbindung wurde bei der Prüfung abgelehnt.")
                                        : quiet.Messages().back());
        session.NewQso(0);
        continue;
      }
      // An unchanged save counter means the store did not save. The import stops at this line, and
      // later lines are neither counted nor imported.
      const int before = session.saves();
      session.SaveQso();
      if (session.saves() == before) {
        refuse(W("Die Verbindung konnte nicht gespeichert werden") +
               (quiet.Messages().empty() ? Text(".") : " (" + quiet.Messages().back() + ")."));
        result.stopped = true;
        session.NewQso(0);
        break;
      }
      ++result.imported;
    }
  }
  // The operator's port comes back only after the batch has ended.
  session.SwapPort(operator_port);
  return result;
}

}  // namespace vek
