/*
 * Produces the EDI (REG1TEST) text of a contest log in two forms: one file for the whole log, and
 * a file of one band as the contest robots take it. EdiHeader::For fills the editable header
 * fields from the station settings and the log's stored values (in.qvkk); Set may change them, and
 * both writers read them back through Value or fields(). WriteEdiFile takes its counts from
 * CountEdiValues and then writes one line per contact. WriteBandEdiFile first refuses texts that
 * EdiAscii cannot turn into 7-bit ASCII, then walks the log once to build the band's lines with
 * their marks, and derives every header total from those same lines. All output goes line by line
 * into a LineSink, whose Good() state is the result.
 */
#include "export/edi_export.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/cp1252.h"
#include "base/date_time_format.h"
#include "base/number_picture.h"
#include "refdata/bands.h"
#include "export/log_walk.h"
#include "logging/contest_log.h"
#include "logging/qso_record.h"

namespace vek {
namespace {

// A day of 0 or less gives an empty text. Both writers call this only when both days are set, and
// write "0;0" otherwise.
Text EdiDate(DayNumber day) { return day > 0 ? FormatDate(day, DateForm::kYyyymmdd) : Text(); }

// The remarks field's lines as typed (LF or CR LF between them).
std::vector<Text> RemarkLines(const Text& remarks) {
  // Empty remarks give no lines at all, not one empty line. "a\r\nb\n" gives "a", "b" and a last
  // empty line.
  std::vector<Text> lines;
  if (remarks.empty()) return lines;
  // The loop runs while at <= size so that the text after the last LF, even when empty, becomes a
  // line.
  for (std::size_t at = 0; at <= remarks.size();) {
    std::size_t end = remarks.find('\n', at);
    if (end == Text::npos) end = remarks.size();
    Text line = remarks.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

}  // namespace

// The class description decides the band guess and the section. The postcode_town text is split
// into postal code and town. The band-file case then replaces the band, the section and the
// locator.
EdiHeader EdiHeader::For(const ExportInputs& in) {
  const StationSettings& st = in.station;
  const Text description = in.Class() ? in.Class()->Description : Text();
  Text band;
  // The band is guessed from the class description: "2m" gives 144 MHz and "70cm" gives 432 MHz,
  // and the second check wins when both appear. Without either the band stays empty.
  if (description.find("2m") != Text::npos) band = "144 MHz";
  if (description.find("70cm") != Text::npos) band = "432 MHz";
  // The town text is split at its first blank: "12345 Ort" gives the postal code "12345" and the
  // town "Ort". Without a blank, both stay empty.
  const Text town = Trim(st.postcode_town);
  const auto blank = town.find(' ');
  const Text p = "Teilnehmer", r = W("zuständiger Funkamateur"), m = "Mehrmann", s = "Station";
  EdiHeader h;
  // The section is the first character of the class description, or "1" without one. The country
  // falls back to "DL" when blank. The band entry also carries the band names that CheckEdiFile
  // accepts, and only the remarks entry is multi-line.
  h.fields_ = {
      {"pcall", p, "Call", GetText(in.qvkk, qvkk::kOwnCall)},
      {"ploc", p, "Locator", st.own_locator},
      {"padr1", p, "Adresszeile 1", st.street},
      {"padr2", p, "Adresszeile 2", st.postcode_town},
      {"psect", p, "Teilnahmeklasse:", description.empty() ? Text("1") : description.substr(0, 1)},
      {"pband",
       p,
       "Band",
       band,
       false,
       {"50 MHz", "70 MHz", "144 MHz", "432 MHz", "1,3 GHz", "2,3 GHz", "3,4 GHz", "5,7 GHz", "10 GHz",
        "24 GHz", "47 GHz", "76 GHz", "120 GHz", "144 GHz", "248 GHz"}},
      {"pclub1", p, "Club", "DARC"},
      {"pclub2", p, "DOK", st.dok},
      {"remail", p, "EMail", ""},
      {"rname", r, "Name", st.name},
      {"radr1", r, "Adresszeile 1", ""},
      {"radr2", r, "Adresszeile 2", st.street},
      {"rpoco", r, "PLZ", blank == Text::npos ? Text() : town.substr(0, blank)},
      {"rcity", r, "Stadt", blank == Text::npos ? Text() : town.substr(blank + 1)},
      {"rcoun", r, "Land", Trim(st.country).empty() ? Text("DL") : st.country},
      {"mope1", m, "Teilnehmer (Rufzeichen mit ; trennen)", ""},
      {"mope2", m, "", ""},
      {"rtrx", s, "TRX", ""},
      {"rant", s, "Ant.", ""},
      {"rpower", s, "Power", ""},
      {"rremarks", s, W("Bemerkungen, Ausrüstung"), "", true},
  };
  // Set only for contests whose received items include a locator (see UsesBandEdi); it decides
  // whether the band-file values below apply.
  h.ascii_only_ = UsesBandEdi(in.definition, in.contest_code);
  // A file per band names its band and the section as the contest calls it.
  if (h.ascii_only_ && in.edi_band != 0) {
    // With a chosen band, the band name, the class's Name as section, and the log's own locator
    // (when it is set) replace the guesses above.
    h.Set("pband", EdiBandName(in.edi_band));
    if (in.Class()) h.Set("psect", in.Class()->Name);
    if (const Text own = Trim(GetText(in.qvkk, qvkk::kLogLocator)); !own.empty()) h.Set("ploc", own);
  }
  return h;
}

// An unknown name gives a reference to a static empty text, so the result always refers to a live
// object.
const Text& EdiHeader::Value(std::string_view name) const {
  static const Text kNone;
  for (const EdiHeaderField& f : fields_)
    if (f.name == name) return f.value;
  return kNone;
}

// Returns the message for the first field, in list order, that EdiAscii cannot convert, and stores
// its name in *field when a pointer is given. An empty result means every field fits. Multi-line
// fields are checked line by line, because EdiAscii refuses CR and LF.
Text EdiHeader::AsciiProblem(std::string* field) const {
  for (const EdiHeaderField& f : fields_) {
    bool fits = true;
    if (f.multi_line) {
      for (const Text& line : RemarkLines(f.value)) fits = fits && EdiAscii(line).has_value();
    } else {
      fits = EdiAscii(f.value).has_value();
    }
    if (!fits && field) *field = f.name;
    if (!fits)
      return W("Das Feld \"") + (f.caption.empty() ? f.name : f.caption) + W("\" (") + f.group +
             W(") enthält ein Zeichen, das eine EDI-Datei nicht tragen kann (nur 7-Bit-ASCII, Umlaute als ae, oe, ue, ss).");
  }
  return {};
}

// Only the first field of that name is changed. An unknown name returns false and leaves the
// header as it was.
bool EdiHeader::Set(std::string_view name, std::string_view value) {
  for (EdiHeaderField& f : fields_) {
    if (f.name == name) {
      f.value = Text(value);
      return true;
    }
  }
  return false;
}

// Counts every contact walked, the different country prefixes and the different four-character
// locator squares. ODX comes from the highest stored points value; a tie keeps the first contact
// walked, because the test is strictly greater.
EdiCounts CountEdiValues(const ExportInputs& in, store::FileBlock* log) {
  EdiCounts c;
  std::set<Text> countries, squares;
  int best = -1;
  WalkContacts(in.files->fm(), log, 1, [&](ConstBytes r) {
    ++c.qsos;
    countries.insert(Trim(GetText(r, qso::kCountryPrefix)));  // an empty prefix counts as one value
    const Text square = Cut(Trim(GetText(r, qso::kLocator)), 4);
    if (!square.empty()) squares.insert(square);
    const int points = GetU16(r, qso::kPoints.offset);
    if (points > best) {
      best = points;
      c.odx =
          Trim(GetText(r, qso::kCall)) + ";" + Trim(GetText(r, qso::kLocator)) + ";" + std::to_string(points);
    }
    return true;
  });
  c.countries = static_cast<std::int64_t>(countries.size());
  c.squares = static_cast<std::int64_t>(squares.size());
  return c;
}

// The mode must match exactly and in upper case. Any other text, including an empty one, gives
// '0'.
char EdiModeCode(std::string_view mode) {
  if (mode == "SSB") return '1';
  if (mode == "CW") return '2';
  if (mode == "AM") return '5';
  if (mode == "FM") return '6';
  if (mode == "RTTY") return '7';
  return '0';
}

bool WriteEdiFile(const ExportInputs& in, store::FileBlock* log, const EdiHeader& h, const EdiCounts& c,
                  LineSink& out) {
  const ContestDefinition& d = in.definition;
  const SystemClock system;
  // A clock in in.clock, when given, replaces the system clock for the "Logs generated on" line.
  const UtcInstant now = (in.clock ? *in.clock : static_cast<const Clock&>(system)).NowUtc();
  const Text log_call = GetText(in.qvkk, qvkk::kOwnCall);
  const DayNumber from = GetI32(in.qvkk, qvkk::kDateFrom.offset), to = GetI32(in.qvkk, qvkk::kDateTo.offset);
  // In this file CQSOP and CToSc both carry the log's total points rather than a sum of distances.
  const Text points = std::to_string(in.Totals().sum.points);
  const Text qsos = std::to_string(c.qsos);
  const auto v = [&](const char* name) { return h.Value(name); };
  out.SetLeadingBlanks(false);
  out.Write("[" + d.EditionName + "]");
  out.Write("This data was exported using TESMAR " + d.EditionName);
  out.Write("Call:" + log_call);
  out.Write("Logs generated on " + FormatDate(now.day, DateForm::kDdMmYyyy) + " " +
            FormatTime(now.second, TimeForm::kHhMmSs));
  out.Write(
      "This log was written by the contest logger Vek UKW Nordsee; the operator is responsible for its "
      "content.");
  out.Write("Questions about this file: see the program's help page.");
  out.Write(Text("Program: ") + kMakerWebAddress);
  out.Write("[REG1TEST;1]");
  out.Write("TName=" + d.ContestTitle);
  out.Write("TDate=" + (from > 0 && to > 0 ? EdiDate(from) + ";" + EdiDate(to) : Text("0;0")));
  out.Write("PCall=" + v("pcall"));
  out.Write("PWWLo=" + v("ploc"));
  out.Write("PExch=");
  out.Write("PAdr1=" + v("padr1"));
  out.Write("PAdr2=" + v("padr2"));
  out.Write("PSect=" + v("psect"));
  out.Write("PBand=" + v("pband"));
  out.Write("PClub=" + v("pclub1") + ";" + v("pclub2"));
  out.Write("RName=" + v("rname"));
  out.Write("RCall=" + log_call);
  out.Write("RAdr1=" + v("radr1"));
  out.Write("RAdr2=" + v("radr2"));
  out.Write("RPoCo=" + v("rpoco"));
  out.Write("RCity=" + v("rcity"));
  out.Write("RCoun=" + v("rcoun"));
  out.Write("RPhon=");
  out.Write("RHBBS=" + v("remail"));
  out.Write("MOpe1=" + v("mope1"));
  out.Write("MOpe2=" + v("mope2"));
  // The whole line, "STXEq=" included, is cut to 36 characters, which leaves 30 for the equipment
  // text.
  out.Write(Cut("STXEq=" + GetText(in.qvkk, qvkk::kEquipmentText), 36));
  out.Write("SPowe=" + v("rpower"));
  out.Write("SRXEq=" + v("rtrx"));
  out.Write("SAnte=" + v("rant"));
  out.Write("SAntH=0;0");
  // The count is every contact CountEdiValues walked. The same number is written in the
  // [QSORecords;…] marker below.
  out.Write("CQSOs=" + qsos + ";1");
  out.Write("CQSOP=" + points);
  out.Write("CWWLs=" + std::to_string(c.squares) + ";0;1");
  out.Write("CWWLB=0");
  out.Write("CExcs=0;0;1");
  out.Write("CExcB=");
  out.Write("CDXCs=" + std::to_string(c.countries) + ";0;1");
  out.Write("CDXCB=0");
  out.Write("CToSc=" + points);
  out.Write("CODXC=" + c.odx);
  out.Write("[Remarks]");
  for (const Text& line : RemarkLines(v("rremarks"))) out.Write(line);
  out.Write("[QSORecords;" + qsos + "]");
  WalkContacts(in.files->fm(), log, 4, [&](ConstBytes r) {
    const std::int32_t date = GetI32(r, qso::kDate.offset), time = GetI32(r, qso::kTime.offset);
    const Text sent = LoadSentExchange(r), rcvd = LoadRcvdExchange(r);
    // Returns an empty text when `from` lies past the end, so a short exchange gives empty fields
    // instead of a substr past the end.
    const auto part = [](const Text& t, std::size_t from, std::size_t n) {
      return from < t.size() ? t.substr(from, n) : Text();
    };
    const auto slash = rcvd.find('/');
    // The exchange is the first character after the first "/", else the first character of the
    // received text. "599012/F" gives report "599", number "012" and exchange "F".
    const Text exchange = slash == Text::npos ? part(rcvd, 0, 1) : part(rcvd, slash + 1, 1);
    // Eleven fields from the date to the kilometres, then four empty mark fields, make the 15
    // fields CheckEdiFile expects. The locator is padded to six characters.
    Text line = (date > 0 ? FormatDate(date, DateForm::kYymmdd) : Text()) + ";" +
                (time >= 0 ? FormatTime(time, TimeForm::kHhmm) : Text()) + ";" +
                Trim(GetText(r, qso::kCall)) + ";" + EdiModeCode(GetText(r, qso::kMode)) + ";" +
                part(sent, 0, 3) + ";" + part(sent, 3, 3) + ";" + part(rcvd, 0, 3) + ";" + part(rcvd, 3, 3) +
                ";" + exchange + ";" + PadRight(GetText(r, qso::kLocator), 6) + ";" +
                std::to_string(GetI32(r, qso::kQrbKm.offset)) + ";;;;";
    out.Write(line);
    return out.Good();
  });
  return out.Good();
}

// --- one file per band ---

namespace {

constexpr std::int32_t kSerialKind = 7;

// UsesBandEdi looks for these kinds among the contest's three received items.
bool IsLocatorKind(std::int32_t k) { return k == 5 || k == 6; }
// The received item a robot compares as the exchange: a DOK, an area, a
// district, a state.
bool IsExchangeKind(std::int32_t k) { return k == 4 || k == 8 || k == 12 || k == 15 || k == 17; }

// The items 2 to 4 of an exchange text by the kinds the contest gives them.
struct Items {
  Text report, serial, exchange;
};
// The exchange text is split with widths 3, 20, 20 and 20. For each of serial and exchange, the
// first item of a matching kind wins, and the result stays empty when no kind matches. With the
// kinds {7, 4, 0}, item 2 is the serial and item 3 the exchange.
Items ItemsOf(const Text& exchange_text, const std::int32_t (&kinds)[3]) {
  const ExchangeItems x = SplitExchange(exchange_text, {3, 20, 20, 20});
  const Text items[3] = {Trim(x.item2), Trim(x.item3), Trim(x.item4)};
  Items out;
  out.report = Trim(x.report);
  for (int i = 0; i < 3; ++i) {
    if (kinds[i] == kSerialKind && out.serial.empty()) out.serial = items[i];
    if (IsExchangeKind(kinds[i]) && out.exchange.empty()) out.exchange = items[i];
  }
  // A serial number of digits is written three digits wide, as it was sent.
  if (!out.serial.empty() && out.serial.size() < 3 &&
      std::all_of(out.serial.begin(), out.serial.end(), [](char c) { return c >= '0' && c <= '9'; }))
    out.serial = ZeroPadded(std::stoll(out.serial), 3);
  return out;
}

// A call as the robots compare it: the slashed zero is a zero.
Text PlainCall(Text call) {
  call = Trim(call);
  // The byte '\xD8' in a call is replaced by '0' before any comparison or output.
  std::replace(call.begin(), call.end(), '\xD8', '0');
  return call;
}

}  // namespace

// Contest code '8' never uses band files. Otherwise a band file is used when any of the three
// received kinds is a locator kind.
bool UsesBandEdi(const ContestDefinition& d, char contest_code) {
  if (contest_code == '8') return false;
  return IsLocatorKind(d.RcvdKind1) || IsLocatorKind(d.RcvdKind2) || IsLocatorKind(d.RcvdKind3);
}

// The band code is turned into its start frequency in MHz, and the name is that of the range
// [from, to) containing it. 432.0 lies in [430, 440) and gives "432 MHz". An unknown code, or a
// frequency outside every range, gives an empty text.
Text EdiBandName(char band) {
  if (!IsBandCode(band)) return {};
  const double mhz = BandStartFrequency(BandName(band, false));
  struct Named {
    double from, to;
    const char* name;
  };
  static const Named kNames[] = {{50, 54, "50 MHz"},         {70, 71, "70 MHz"},           {144, 146, "144 MHz"},
                                 {430, 440, "432 MHz"},      {1240, 1300, "1,3 GHz"},      {2300, 2450, "2,3 GHz"},
                                 {3300, 3500, "3,4 GHz"},    {5650, 5850, "5,7 GHz"},      {10000, 10500, "10 GHz"},
                                 {24000, 24250, "24 GHz"},   {47000, 47200, "47 GHz"},     {75500, 81000, "76 GHz"},
                                 {119980, 123000, "120 GHz"}, {134000, 149000, "144 GHz"}, {241000, 250000, "248 GHz"}};
  for (const Named& n : kNames)
    if (mhz >= n.from && mhz < n.to) return n.name;
  return {};
}

// The bands come in the order of definition.Bands, and only those some contact was logged on. Zero
// entries are skipped, and bands worked but not in the definition are not listed.
std::vector<char> BandsWorked(const ExportInputs& in, store::FileBlock* log) {
  std::set<char> seen;
  WalkContacts(in.files->fm(), log, 4, [&](ConstBytes r) {
    seen.insert(static_cast<char>(GetU8(r, qso::kBand.offset)));
    return true;
  });
  std::vector<char> bands;
  for (char b : in.definition.Bands)
    if (b != 0 && seen.count(b)) bands.push_back(b);
  return bands;
}

// Printable ASCII from 0x20 to 0x7E is copied, the listed higher bytes become one or two ASCII
// letters, and a tab becomes a blank. Any other byte, including CR, LF and 0x7F, makes the whole
// result nullopt, and the result can be longer than the input.
std::optional<Text> EdiAscii(std::string_view cp1252) {
  Text out;
  for (char ch : cp1252) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      out += ch;
      continue;
    }
    switch (c) {
      case 0xE4: out += "ae"; break;
      case 0xF6: out += "oe"; break;
      case 0xFC: out += "ue"; break;
      case 0xC4: out += "Ae"; break;
      case 0xD6: out += "Oe"; break;
      case 0xDC: out += "Ue"; break;
      case 0xDF: out += "ss"; break;
      case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE5: out += 'a'; break;
      case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC5: out += 'A'; break;
      case 0xE8: case 0xE9: case 0xEA: case 0xEB: out += 'e'; break;
      case 0xC8: case 0xC9: case 0xCA: case 0xCB: out += 'E'; break;
      case 0xEC: case 0xED: case 0xEE: case 0xEF: out += 'i'; break;
      case 0xF2: case 0xF3: case 0xF4: case 0xF5: out += 'o'; break;
      case 0xF9: case 0xFA: case 0xFB: out += 'u'; break;
      case 0xE7: out += 'c'; break;
      case 0xC7: out += 'C'; break;
      case 0xF1: out += 'n'; break;
      case 0xD1: out += 'N'; break;
      case 0xF8: out += "oe"; break;
      case 0xD8: out += "Oe"; break;
      case 0xE6: out += "ae"; break;
      case 0xC6: out += "Ae"; break;
      case 0x96: case 0x97: out += '-'; break;
      case 0x84: case 0x93: case 0x94: out += '"'; break;
      case 0x82: case 0x91: case 0x92: out += '\''; break;
      case '\t': out += ' '; break;
      default: return std::nullopt;
    }
  }
  return out;
}

bool WriteBandEdiFile(const ExportInputs& in, store::FileBlock* log, const EdiHeader& h, LineSink& out,
                      Text& error) {
  const ContestDefinition& d = in.definition;
  char band = in.edi_band;
  // Band 0 means no band was chosen. Exactly one worked band is then taken; none, or several, sets
  // `error` (the several listed by name) and writes nothing.
  if (band == 0) {
    // No band asked for: the one band worked, else no file.
    const std::vector<char> worked = BandsWorked(in, log);
    if (worked.size() != 1) {
      Text names;
      for (char b : worked) names += (names.empty() ? "" : ", ") + Trim(BandName(b, false));
      error = worked.empty() ? W("Das Log hat keine Verbindung.")
                             : W("Die Contest-Roboter nehmen eine EDI-Datei je Band; gearbeitet: ") + names + ".";
      return false;
    }
    band = worked.front();
  }
  // The header's texts first: a text the robots cannot take stops the file.
  error = h.AsciiProblem();
  if (!error.empty()) return false;
  std::map<std::string, Text, std::less<>> v;
  // Single-line fields have passed AsciiProblem, so their conversion succeeds. Multi-line fields
  // map to an empty text, because the remarks are written from their own lines below.
  for (const EdiHeaderField& f : h.fields()) v[f.name] = EdiAscii(f.multi_line ? Text() : f.value).value_or("");
  // On failure `error` is set and nullopt is returned. All three texts are converted before the
  // check below, so the error names the last one that failed.
  const auto ascii_or = [&](const Text& t, const char* what) -> std::optional<Text> {
    auto a = EdiAscii(t);
    if (!a) error = W("Der Text ") + what + W(" enthält ein Zeichen, das eine EDI-Datei nicht tragen kann.");
    return a;
  };
  const auto title = ascii_or(d.ContestTitle, "des Contestnamens");
  // The log's own DOK and locator, as it was created: the station settings
  // may since belong to another log of the folder.
  const Text log_dok = Trim(GetText(in.qvkk, qvkk::kOwnDok));
  // The log's own DOK is preferred, and the station's DOK is used only when the log has none.
  const auto own_dok = ascii_or(log_dok.empty() ? Trim(in.station.dok) : log_dok, "des eigenen DOK");
  const auto equipment = ascii_or(Trim(GetText(in.qvkk, qvkk::kEquipmentText)), W("der Ausrüstung").c_str());
  if (!title || !own_dok || !equipment) return false;
  std::vector<Text> remark_lines;
  // Remark lines that are empty after conversion are dropped, unlike in WriteEdiFile.
  for (const Text& line : RemarkLines(h.Value("rremarks")))
    if (const auto a = EdiAscii(line); a && !a->empty()) remark_lines.push_back(*a);

  // The lines of the band, in time order, with their marks.
  const std::int32_t sent_kinds[3] = {d.SentKind1, d.SentKind2, d.SentKind3};
  const std::int32_t rcvd_kinds[3] = {d.RcvdKind1, d.RcvdKind2, d.RcvdKind3};
  std::vector<Text> lines;
  std::set<Text> calls, squares, exchanges, countries;
  std::int64_t counted = 0, km_sum = 0, farthest = -1;
  Text odx;
  WalkContacts(in.files->fm(), log, 1, [&](ConstBytes r) {
    // Contacts of other bands are passed over, and the walk goes on.
    if (static_cast<char>(GetU8(r, qso::kBand.offset)) != band) return true;
    const std::int32_t date = GetI32(r, qso::kDate.offset), time = GetI32(r, qso::kTime.offset);
    const Items sent = ItemsOf(LoadSentExchange(r), sent_kinds);
    const Items rcvd = ItemsOf(LoadRcvdExchange(r), rcvd_kinds);
    const Text call = PlainCall(GetText(r, qso::kCall));
    const Text locator = Cut(Trim(GetText(r, qso::kLocator)), 6);
    // A received exchange that cannot be converted becomes empty, and an empty exchange is never
    // marked as new.
    const Text exchange = EdiAscii(rcvd.exchange).value_or("");
    const Text country = Trim(GetText(r, qso::kCountryPrefix));
    // Duplicates are judged per band by PlainCall. A repeated call gets 0 km and the D mark, and
    // stays out of every count, set and the ODX.
    const bool dupe = !calls.insert(call).second;
    std::int64_t km = dupe ? 0 : GetI32(r, qso::kQrbKm.offset);
    Text marks = ";;;;D";
    if (!dupe) {
      ++counted;
      km_sum += km;
      // N marks the first counted line with each exchange, each four-character square and each
      // country prefix. A later new call in an already seen square gets no square mark.
      const bool new_exchange = !exchange.empty() && exchanges.insert(exchange).second;
      const bool new_square = locator.size() >= 4 && squares.insert(locator.substr(0, 4)).second;
      const bool new_country = !country.empty() && countries.insert(country).second;
      // The four mark fields are exchange, square, country and duplicate. A counted line that is
      // new only in its square gets ";;N;;".
      marks = Text(";") + (new_exchange ? "N" : "") + ";" + (new_square ? "N" : "") + ";" +
              (new_country ? "N" : "") + ";";
      // Strictly greater, so a tie keeps the earliest contact walked.
      if (km > farthest) {
        farthest = km;
        odx = call + ";" + locator + ";" + std::to_string(km);
      }
    }
    lines.push_back((date > 0 ? FormatDate(date, DateForm::kYymmdd) : Text()) + ";" +
                    (time >= 0 ? FormatTime(time, TimeForm::kHhmm) : Text()) + ";" + call + ";" +
                    EdiModeCode(Trim(GetText(r, qso::kMode))) + ";" + EdiAscii(sent.report).value_or("") + ";" +
                    EdiAscii(sent.serial).value_or("") + ";" + EdiAscii(rcvd.report).value_or("") + ";" +
                    EdiAscii(rcvd.serial).value_or("") + ";" + exchange + ";" + locator + ";" +
                    std::to_string(km) + marks);
    return true;
  });

  // The claim: the band's points and multipliers under the contest's rules.
  const auto at = std::find(d.Bands.begin(), d.Bands.end(), band);
  // The slot is the band's position in d.Bands plus one, or 0 when the band is not in the list.
  const SlotTotals slot = in.Totals().Slot(at == d.Bands.end() ? 0 : static_cast<int>(at - d.Bands.begin()) + 1);
  // The claim is the points alone when the contest has no multiplier kinds, scores a plain point
  // sum, or the band has no multiplier; otherwise it is points times multipliers. 1200 points with
  // 15 multipliers claim 18000.
  const std::int64_t claimed = d.MultiplierKinds.none() || d.ScoreIsPointSum || slot.multipliers < 1
                                   ? slot.points
                                   : slot.points * slot.multipliers;
  const DayNumber from = GetI32(in.qvkk, qvkk::kDateFrom.offset), to = GetI32(in.qvkk, qvkk::kDateTo.offset);
  const Text log_call = PlainCall(GetText(in.qvkk, qvkk::kOwnCall));
  Text power;
  // Only the first run of digits is kept: "100 W" gives "100" and "ca. 50W" gives "50".
  for (char c : v["rpower"])
    if (c >= '0' && c <= '9') power += c;
    else if (!power.empty()) break;
  // Blanks are removed and commas become ";": "DL1ABC, DK2XY" gives "DL1ABC;DK2XY".
  const auto calls_only = [](Text t) {
    Text o;
    for (char c : t)
      if (c != ' ') o += c == ',' ? ';' : c;
    return o;
  };
  out.SetLeadingBlanks(false);
  out.Write("[REG1TEST;1]");
  out.Write("TName=" + *title);
  out.Write("TDate=" + (from > 0 && to > 0 ? EdiDate(from) + ";" + EdiDate(to) : Text("0;0")));
  out.Write("PCall=" + PlainCall(v["pcall"]));
  out.Write("PWWLo=" + Cut(Trim(v["ploc"]), 6));  // pre-filled with the log's locator, see For
  out.Write("PExch=" + *own_dok);
  out.Write("PAdr1=" + v["padr1"]);
  out.Write("PAdr2=" + v["padr2"]);
  out.Write("PSect=" + v["psect"]);
  out.Write("PBand=" + v["pband"]);
  // The ";" and second club part are left out when the second part is empty.
  out.Write("PClub=" + v["pclub1"] + (v["pclub2"].empty() ? Text() : ";" + v["pclub2"]));
  out.Write("RName=" + v["rname"]);
  out.Write("RCall=" + log_call);
  out.Write("RAdr1=" + v["radr1"]);
  out.Write("RAdr2=" + v["radr2"]);
  out.Write("RPoCo=" + v["rpoco"]);
  out.Write("RCity=" + v["rcity"]);
  out.Write("RCoun=" + v["rcoun"]);
  out.Write("RPhon=");
  out.Write("RHBBS=" + Trim(v["remail"]));
  out.Write("MOpe1=" + calls_only(v["mope1"]));
  out.Write("MOpe2=" + calls_only(v["mope2"]));
  // The log's equipment text is used when it is set, else the TRX field.
  out.Write("STXEq=" + (equipment->empty() ? v["rtrx"] : *equipment));
  out.Write("SPowe=" + power);
  out.Write("SRXEq=" + v["rtrx"]);
  out.Write("SAnte=" + v["rant"]);
  out.Write("SAntH=");
  // These totals come from the lines built above, so they agree with what CheckEdiFile recomputes:
  // counted lines without D, summed kilometres, and different big squares.
  out.Write("CQSOs=" + std::to_string(counted) + ";1");
  out.Write("CQSOP=" + std::to_string(km_sum));
  out.Write("CWWLs=" + std::to_string(squares.size()) + ";0;1");
  out.Write("CWWLB=0");
  out.Write("CExcs=" + std::to_string(exchanges.size()) + ";0;1");
  out.Write("CExcB=0");
  out.Write("CDXCs=" + std::to_string(countries.size()) + ";0;1");
  out.Write("CDXCB=0");
  // CToSc is the claim under the contest's rules, not the kilometre sum. CheckEdiFile only checks
  // that it is a number.
  out.Write("CToSc=" + std::to_string(claimed));
  out.Write("CODXC=" + odx);
  out.Write("[Remarks]");
  for (const Text& l : remark_lines) out.Write(l);
  out.Write("QSO points in this file are distances in km (CQSOP). CToSc is the claim under the contest's rules: "
            "the band's " + std::to_string(slot.points) + " points" +
            (claimed != slot.points ? " x " + std::to_string(slot.multipliers) + " multipliers" : Text()) + ".");
  // The count includes the lines marked D, as CheckEdiFile counts every QSO line against it.
  out.Write("[QSORecords;" + std::to_string(lines.size()) + "]");
  for (const Text& l : lines) out.Write(l);
  return out.Good();
}

}  // namespace vek
