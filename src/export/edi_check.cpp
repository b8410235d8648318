/*
 * Checks the bytes of an EDI file the way a contest robot would before taking it, and collects
 * every problem with its 1-based line number (0 for the file as a whole) instead of stopping at
 * the first one. The bytes are split into lines once, each checked for 7-bit text and its CR LF
 * end. Then the [REG1TEST;1], [Remarks] and [QSORecords;…] markers are found, and the header's
 * Name=Value lines are read into a map that every field check looks up. The QSO lines after the
 * records marker are checked field by field while calls, big squares, points and the farthest
 * contact are gathered. The header's claimed totals are judged against these only when every QSO
 * line could be read.
 */
#include "export/edi_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "base/cp1252.h"
#include "base/day_number.h"
#include "refdata/locator.h"

namespace vek {

namespace {

// True only when the string has between min and max characters and all of them are ASCII digits.
bool Digits(std::string_view s, std::size_t min, std::size_t max) {
  return s.size() >= min && s.size() <= max &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every call in this file comes after a Digits check of at most 12 digits, so the sum stays far
// inside the int64 range and no non-digit reaches it.
std::int64_t Number(std::string_view s) {
  std::int64_t n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// A call as robots take it: letters, digits and "/"; its longest part (the
// home call) a prefix with a digit and a suffix of letters after it.
bool Call(std::string_view s) {
  // The length is limited to 3 to 15 characters and a "/" may not stand at either end, so an empty
  // part can only come from "//".
  if (s.size() < 3 || s.size() > 15 || s.front() == '/' || s.back() == '/') return false;
  std::string_view base;
  // The base is the longest part between slashes, and a tie keeps the first one: "PA/DL1ABC/P" has
  // the parts PA, DL1ABC and P, so the base is DL1ABC.
  for (std::size_t from = 0; from <= s.size();) {
    std::size_t end = s.find('/', from);
    if (end == std::string_view::npos) end = s.size();
    if (end == from) return false;  // "//"
    if (end - from > base.size()) base = s.substr(from, end - from);
    from = end + 1;
  }
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/')) return false;
  // The base needs a character after its last digit and must end in a letter. For "DL1ABC" the
  // digit is at 2, 3 < 6 and "C" is a letter, so it passes; "DL1" fails because nothing follows
  // the 1.
  const std::size_t digit = base.find_last_of("0123456789");
  return base.size() >= 3 && digit != std::string_view::npos && digit + 1 < base.size() &&
         base.back() >= 'A' && base.back() <= 'Z';
}

bool Locator6(std::string_view s) { return s.size() == 6 && IsLocatorValid(s); }

// Returns nullopt unless there are exactly eight digits; the year, month and day are then read at
// the fixed offsets 0, 4 and 6.
std::optional<DayNumber> Date(std::string_view yyyymmdd) {
  if (!Digits(yyyymmdd, 8, 8)) return std::nullopt;
  return DayNumberFromDate(static_cast<int>(Number(yyyymmdd.substr(0, 4))),
                           static_cast<int>(Number(yyyymmdd.substr(4, 2))),
                           static_cast<int>(Number(yyyymmdd.substr(6, 2))));
}

// A "." is turned into a "," first, so "1.3 GHz" matches "1,3 GHz". Spacing and case must match
// the list exactly.
bool Band(std::string_view s) {
  static const char* const kBands[] = {"50 MHz", "70 MHz", "144 MHz", "432 MHz", "1,3 GHz", "2,3 GHz",
                                       "3,4 GHz", "5,7 GHz", "10 GHz", "24 GHz", "47 GHz", "76 GHz",
                                       "120 GHz", "144 GHz", "248 GHz"};
  std::string t(s);
  std::replace(t.begin(), t.end(), '.', ',');
  return std::find(std::begin(kBands), std::end(kBands), t) != std::end(kBands);
}

bool Mail(std::string_view s) {
  const auto at = s.find('@');
  if (at == std::string_view::npos || at == 0 || s.find('@', at + 1) != std::string_view::npos) return false;
  const std::string_view domain = s.substr(at + 1);
  const auto dot = domain.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 2 > domain.size()) return false;
  return std::none_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == ';' || c == ','; });
}

// Two or three digits, the first from 1 to 5 and the second not 0: "59" and "599" pass, "50" and
// "69" fail.
bool Report(std::string_view s) {
  if (!Digits(s, 2, 3)) return false;
  return s[0] >= '1' && s[0] <= '5' && s[1] >= '1';
}


}  // namespace

// Nothing is trimmed or unquoted. An empty line gives one empty field and "a;;" gives "a", "" and
// "". The views point into `line`, so the line must outlive the result.
std::vector<std::string_view> EdiFields(std::string_view line) {
  std::vector<std::string_view> parts;
  for (std::size_t from = 0;;) {
    const std::size_t at = line.find(';', from);
    parts.push_back(line.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

EdiCheck CheckEdiFile(std::string_view bytes) {
  EdiCheck c;
  // Problems are kept in the order they are found, not sorted by line number.
  const auto say = [&](std::int64_t line, Text text) { c.problems.push_back({line, std::move(text)}); };
  // A file above the limit gets this single whole-file problem and no other check.
  if (bytes.size() > kEdiFileLimit) {
    say(0, W("Die Datei ist größer als 32 MB und keine EDI-Datei eines Bandes."));
    return c;
  }
  // The lines, each checked for 7-bit text and its CR LF end.
  std::vector<std::string_view> lines;
  // A missing CR is reported for the first such line only. A last line without any line end is not
  // reported.
  bool bare_lf_said = false;
  // When the bytes end with "\n", from reaches bytes.size() and the loop ends without adding an
  // empty last line.
  for (std::size_t from = 0; from < bytes.size();) {
    std::size_t end = bytes.find('\n', from);
    const bool last = end == std::string_view::npos;
    if (last) end = bytes.size();
    std::string_view line = bytes.substr(from, end - from);
    // The 1-based number of the line being read, used by every problem found in it.
    const std::int64_t number = static_cast<std::int64_t>(lines.size()) + 1;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    } else if (!last && !bare_lf_said) {
      say(number, "Die Zeile endet nicht mit CR LF.");
      bare_lf_said = true;
    }
    // Only the first bad byte of a line is reported, with its 1-based column. Tab is allowed.
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto b = static_cast<unsigned char>(line[i]);
      if (b >= 0x80 || (b < 0x20 && b != '\t')) {
        say(number, "Zeichen " + std::to_string(i + 1) + " ist kein 7-Bit-ASCII-Zeichen (Byte " +
                        std::to_string(b) + ").");
        break;
      }
    }
    lines.push_back(line);
    from = end + 1;
  }

  // The header: "Name=Value" lines between [REG1TEST;1] and the next section.
  std::int64_t reg = 0, remarks = 0, records = 0;
  // Markers are compared with the whole line, and only the first occurrence of each is kept. The
  // values are 1-based line numbers, and 0 means the marker is absent.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == "[REG1TEST;1]" && reg == 0) reg = static_cast<std::int64_t>(i) + 1;
    if (lines[i] == "[Remarks]" && remarks == 0) remarks = static_cast<std::int64_t>(i) + 1;
    if (lines[i].rfind("[QSORecords;", 0) == 0 && records == 0) records = static_cast<std::int64_t>(i) + 1;
  }
  if (reg == 0) say(0, "Die Zeile [REG1TEST;1] fehlt.");
  if (records == 0) say(0, "Die Zeile [QSORecords;Anzahl] fehlt.");
  std::map<std::string, std::pair<std::int64_t, std::string_view>, std::less<>> header;
  if (reg > 0) {
    // The header ends at [Remarks] if it comes after [REG1TEST;1], else at [QSORecords;…] if that
    // comes after it, else after the last line (lines.size() + 1 keeps the last line inside).
    const std::int64_t end = remarks > reg ? remarks : (records > reg ? records : static_cast<std::int64_t>(lines.size()) + 1);
    for (std::int64_t n = reg + 1; n < end; ++n) {
      const std::string_view l = lines[static_cast<std::size_t>(n - 1)];
      const auto eq = l.find('=');
      if (eq == std::string_view::npos) {
        // Blank lines pass silently. Any other line without "=" is reported, including a section
        // marker other than the two that end the header.
        if (!l.empty()) say(n, "Die Kopfzeile hat kein \"=\".");
        continue;
      }
      // Names are compared exactly as written, so "tname" is not "TName". A later line with the
      // same name replaces the earlier one, and the value is kept untrimmed.
      header[std::string(l.substr(0, eq))] = {n, l.substr(eq + 1)};
    }
  }
  const auto field = [&](const char* name) -> std::optional<std::pair<std::int64_t, std::string_view>> {
    const auto it = header.find(name);
    if (it == header.end()) return std::nullopt;
    return it->second;
  };
  // Missing fields have no line of their own, so they are reported at the [REG1TEST;1] line.
  // Nothing is reported here when that line is missing, because that was already said.
  for (const char* name : {"TName", "TDate", "PCall", "PWWLo", "PSect", "PBand", "CQSOs", "CQSOP", "CToSc"})
    if (reg > 0 && !field(name)) say(reg, std::string("Das Kopffeld ") + name + " fehlt.");
  std::optional<std::pair<DayNumber, DayNumber>> period;
  // A valid TDate needs exactly two eight-digit dates with the first not after the second. Only
  // then is `period` set and each QSO date checked against it.
  if (const auto f = field("TDate")) {
    const auto parts = EdiFields(f->second);
    const auto from = parts.size() == 2 ? Date(parts[0]) : std::nullopt;
    const auto to = parts.size() == 2 ? Date(parts[1]) : std::nullopt;
    if (from && to && *from <= *to) period = std::make_pair(*from, *to);
    else say(f->first, "TDate ist kein Zeitraum der Form jjjjmmtt;jjjjmmtt.");
  }
  if (const auto f = field("TName"); f && f->second.empty()) say(f->first, "TName ist leer.");
  if (const auto f = field("PCall"); f && !Call(f->second)) say(f->first, "PCall ist kein Rufzeichen.");
  std::string own;
  // `own` stays empty unless PWWLo is a valid six-character locator, and the distance check on the
  // QSO lines runs only when it is set.
  if (const auto f = field("PWWLo")) {
    if (Locator6(f->second)) own = std::string(f->second);
    else say(f->first, "PWWLo ist kein sechsstelliger Locator.");
  }
  if (const auto f = field("PSect"); f && f->second.empty()) say(f->first, "PSect ist leer.");
  if (const auto f = field("PBand"); f && !Band(f->second)) say(f->first, "PBand ist kein bekanntes Band.");
  // SPowe is optional: empty passes, anything else must be 1 to 7 digits with no unit.
  if (const auto f = field("SPowe"); f && !f->second.empty() && !Digits(f->second, 1, 7))
    say(f->first, "SPowe ist keine Zahl (Watt).");
  if (const auto f = field("RHBBS"); f && !f->second.empty() && !Mail(f->second))
    say(f->first, "RHBBS ist keine E-Mail-Adresse.");
  // Each operator field may name several calls between ";". Empty entries are skipped, so
  // "DL1ABC;;DK2XY" checks two calls.
  for (const char* name : {"MOpe1", "MOpe2"})
    if (const auto f = field(name); f && !f->second.empty())
      for (std::string_view op : EdiFields(f->second))
        if (!op.empty() && !Call(op)) say(f->first, std::string(name) + " nennt kein Rufzeichen: " + std::string(op) + ".");

  // The QSO lines.
  if (records == 0) return c;
  // -1 means the declared count is unknown, and the comparison after the loop is then skipped.
  std::int64_t declared = -1;
  {
    const std::string_view head = lines[static_cast<std::size_t>(records - 1)];
    // The marker line starts with the 12 characters "[QSORecords;", so n is what lies between them
    // and the last character. "[QSORecords;42]" has 15 characters, n = substr(12, 2) = "42" and it
    // ends in "]", so 42 is declared.
    const std::string_view n = head.substr(12, head.size() > 13 ? head.size() - 13 : 0);
    if (head.back() == ']' && Digits(n, 1, 7)) declared = Number(n);
    else say(records, "Die Anzahl in [QSORecords;Anzahl] ist keine Zahl.");
  }
  std::set<std::string> calls;
  std::set<std::string> squares;
  std::int64_t unreadable = 0;  // lines whose totals cannot be known: the claimed ones are not judged
  std::int64_t farthest = -1;
  std::set<std::string> farthest_at;  // "call;locator" of the lines at that distance
  // Reading starts on the line after the marker (index `records` is line records + 1) and stops at
  // the next section marker. Blank lines are skipped and not counted.
  for (std::size_t i = static_cast<std::size_t>(records); i < lines.size(); ++i) {
    const std::int64_t n = static_cast<std::int64_t>(i) + 1;
    const std::string_view l = lines[i];
    if (l.empty()) continue;
    if (l.front() == '[') break;
    ++c.qso_lines;
    const auto f = EdiFields(l);
    // A line with the wrong number of fields still counts in qso_lines but gets no other check.
    if (f.size() != 15) {
      say(n, "Die QSO-Zeile hat " + std::to_string(f.size()) + " statt 15 Felder.");
      ++unreadable;
      continue;
    }
    // A six-digit date yymmdd is read as 20yymmdd.
    const std::optional<DayNumber> day = Digits(f[0], 6, 6) ? Date("20" + std::string(f[0])) : std::nullopt;
    if (!day) {
      say(n, "Das Datum ist nicht jjmmtt.");
    } else if (period && (*day < period->first || *day > period->second)) {
      say(n, "Das Datum liegt nicht im Zeitraum von TDate.");
    }
    // The time needs four digits, with the hour at most 23 and the minutes at most 59.
    if (!Digits(f[1], 4, 4) || Number(f[1].substr(0, 2)) > 23 || Number(f[1].substr(2, 2)) > 59)
      say(n, "Die Zeit ist nicht hhmm.");
    if (!Call(f[2])) say(n, "Das Rufzeichen ist keins.");
    if (!Digits(f[3], 1, 1)) say(n, "Der Mode-Code ist keine Ziffer.");
    if (!Report(f[4])) say(n, "Der gesendete Rapport ist keiner.");
    if (!Digits(f[5], 1, 4)) say(n, "Die gesendete Nummer ist keine Zahl.");
    if (!Report(f[6])) say(n, "Der empfangene Rapport ist keiner.");
    if (!Digits(f[7], 1, 4)) say(n, "Die empfangene Nummer ist keine Zahl.");
    const bool locator = Locator6(f[9]);
    if (!locator) say(n, "Der Locator ist kein sechsstelliger Locator.");
    if (!f[11].empty() && f[11] != "N") say(n, "Die Markierung neuer Austausch ist nicht N.");
    if (!f[12].empty() && f[12] != "N") say(n, W("Die Markierung neues Großfeld ist nicht N."));
    if (!f[13].empty() && f[13] != "N") say(n, "Die Markierung neues DXCC ist nicht N.");
    const bool dupe = f[14] == "D";
    if (!f[14].empty() && !dupe) say(n, "Die Doppel-Markierung ist nicht D.");
    const std::string call(f[2]);
    // Every call is recorded, marked or not. A repeated call must carry D, while a line marked D
    // passes whether or not its call appeared before.
    const bool seen = !calls.insert(call).second;
    if (seen && !dupe) say(n, call + " steht schon weiter oben und ist nicht als Doppel-QSO (D) markiert.");
    // Lines marked D are counted and then left out of the points, the big squares, the distance
    // check and the farthest contact.
    if (dupe) {
      ++c.duplicates;
      continue;
    }
    if (!Digits(f[10], 1, 6)) {
      say(n, "Die Punkte (Entfernung in km) sind keine Zahl.");
      ++unreadable;
      continue;
    }
    const std::int64_t km = Number(f[10]);
    c.points += km;
    // A big square is the first four characters of a valid locator. It is counted only on lines
    // that also have readable points.
    if (locator) squares.insert(std::string(f[9].substr(0, 4)));
    Qrb q;
    // The distance is computed again from PWWLo and compared in StoredDistance's rounding, with 1
    // km of tolerance: if 250 km is computed, 251 passes and 252 is reported.
    if (locator && !own.empty() && LocatorDistance(own, f[9], q) && std::llabs(km - StoredDistance(q.km)) > 1)
      say(n, "Die Punkte " + std::to_string(km) + " sind nicht die Entfernung " +
                 std::to_string(StoredDistance(q.km)) + " km von PWWLo.");
    const std::string where = call + ";" + std::string(f[9]);
    // Every call;locator pair at the greatest distance is kept, so CODXC may name any of the tied
    // lines.
    if (km > farthest) farthest = km, farthest_at = {where};
    else if (km == farthest) farthest_at.insert(where);
  }
  // The declared count is compared with every QSO line read, including D lines and unreadable ones
  // but not blank lines.
  if (declared >= 0 && declared != c.qso_lines)
    say(records, "[QSORecords;" + std::to_string(declared) + "] nennt nicht die " +
                     std::to_string(c.qso_lines) + " QSO-Zeilen.");
  if (unreadable > 0) return c;
  // With 40 QSO lines of which 2 are marked D, 38 are counted. Only the first part of CQSOs is
  // compared, so "38;1" passes.
  const std::int64_t counted = c.qso_lines - c.duplicates;
  if (const auto f = field("CQSOs")) {
    const auto parts = EdiFields(f->second);
    if (!Digits(parts[0], 1, 7) || Number(parts[0]) != counted)
      say(f->first, "CQSOs nennt nicht die " + std::to_string(counted) + " gewerteten QSO-Zeilen.");
  }
  // CQSOP must equal the summed kilometres exactly.
  if (const auto f = field("CQSOP"); f && (!Digits(f->second, 1, 9) || Number(f->second) != c.points))
    say(f->first, "CQSOP ist nicht die Summe " + std::to_string(c.points) + " der Punkte der QSO-Zeilen.");
  if (const auto f = field("CWWLs")) {
    const auto parts = EdiFields(f->second);
    // The first part of CWWLs must equal the number of different big squares gathered above.
    if (!Digits(parts[0], 1, 7) || Number(parts[0]) != static_cast<std::int64_t>(squares.size()))
      say(f->first, "CWWLs nennt nicht die " + std::to_string(squares.size()) + W(" gearbeiteten Großfelder."));
  }
  // CToSc is only checked to be a number, not compared with any sum.
  if (const auto f = field("CToSc"); f && !Digits(f->second, 1, 12)) say(f->first, "CToSc ist keine Zahl.");
  // An empty CODXC passes. Otherwise it must be call;locator;km, with km the greatest distance and
  // the pair one of those at that distance. With no counted line farthest stays -1, so any
  // non-empty CODXC is reported.
  if (const auto f = field("CODXC"); f && !f->second.empty()) {
    const auto parts = EdiFields(f->second);
    const bool form = parts.size() == 3 && Digits(parts[2], 1, 6);
    if (!form || Number(parts[2]) != farthest ||
        !farthest_at.count(std::string(parts[0]) + ";" + std::string(parts[1])))
      say(f->first, "CODXC nennt nicht die weiteste Verbindung (Rufzeichen;Locator;km).");
  }
  return c;
}

}  // namespace vek
