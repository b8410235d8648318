// ADIF: the exported file of typed logs against hand-written texts, read
// back by a strict reader written from the format's rules; the import's
// reading rules, checks, counts and hostile files; the round trip.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "export/adif_export.h"
#include "export/adif_import.h"
#include "export/export_fixture.h"
#include "store/store_check.h"

namespace vek {
namespace {

// Reads the whole file as raw bytes, without line-end translation, so CR, LF and CR LF reach the
// reader exactly as they were written.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A strict reader: after the header, every field is "<TAG:n>" followed by
// exactly n bytes; fields are separated by blanks; every record ends with
// "<EOR>". Returns the records as (tag, value) lists; a broken rule fails.
std::vector<std::vector<std::pair<std::string, std::string>>> StrictAdif(const std::string& text) {
  std::vector<std::vector<std::pair<std::string, std::string>>> records;
  // Everything up to and including the header end is skipped. If there is no header end the test
  // fails and an empty list is returned.
  const std::size_t eoh = text.find("<EOH>");
  EXPECT_NE(eoh, std::string::npos);
  if (eoh == std::string::npos) return records;
  // 5 is the length of <EOH>, so reading starts at the byte right after it.
  std::size_t at = eoh + 5;
  std::vector<std::pair<std::string, std::string>> current;
  while (at < text.size()) {
    const char c = text[at];
    // Blanks and line ends are allowed between fields and are skipped.
    if (c == ' ' || c == '\r' || c == '\n') {
      ++at;
      continue;
    }
    // Any byte other than a field opener breaks the format, and reading stops there.
    if (c != '<') {
      ADD_FAILURE() << "text outside a field at " << at << ": " << text.substr(at, 20);
      break;
    }
    const std::size_t close = text.find('>', at);
    if (close == std::string::npos) {
      ADD_FAILURE() << "a field that never closes";
      break;
    }
    const std::string spec = text.substr(at + 1, close - at - 1);
    // <EOR> closes the current record. Two record ends in a row would yield an empty record.
    if (spec == "EOR") {
      records.push_back(current);
      current.clear();
      at = close + 1;
      continue;
    }
    const std::size_t colon = spec.find(':');
    if (colon == std::string::npos) {
      ADD_FAILURE() << "a field without length: " << spec;
      break;
    }
    // Only digits may follow the colon, so a data type indicator after the length fails this
    // reader.
    const std::string tag = spec.substr(0, colon), length = spec.substr(colon + 1);
    EXPECT_FALSE(length.empty()) << tag;
    EXPECT_TRUE(std::all_of(length.begin(), length.end(), [](char d) { return d >= '0' && d <= '9'; }))
        << spec;
    const std::size_t n = std::stoul(length);
    // The value is exactly n bytes taken after the closing bracket, as they are. If the text is
    // too short for the length, the read value comes out shorter and is caught.
    const std::string value = text.substr(close + 1, n);
    EXPECT_EQ(value.size(), n) << tag;
    at = close + 1 + n;
    // After the value: a blank before the next field, or the line's end.
    EXPECT_TRUE(at >= text.size() || text[at] == ' ' || text[at] == '\r') << tag << " is longer than " << n;
    current.emplace_back(tag, value);
  }
  // Fields after the last <EOR> would be lost, so they count as a failure.
  EXPECT_TRUE(current.empty()) << "a record without <EOR>";
  return records;
}

// Export fixture over the prepared ten-contact log of contest g, whose inputs are in_.
class AdifExportTest : public ContestGLogTest {
 protected:
  std::string Export(bool rst_only) {
    // The default answer goes to the export's only question: true exports just the RS(T) part in
    // the report fields, false the whole exchange.
    port_.SetDefaultAnswer(rst_only);
    return Write(OutputKind::kAdif, in_, "/out/log.ADI");
  }
};

// With the question answered no, each report carries the whole exchange of report, serial, locator
// and DOK. Contacts with a DOK also get DARC_DOK, while those without one write an empty DOK field
// and no DARC_DOK. The file must pass the strict reader as well.
TEST_F(AdifExportTest, ContestGLogAsWrittenWithTheWholeExchangeInTheReports) {
  // Each record is one line whose fields come in a fixed order with one blank between them, after
  // a three-line header.
  const std::vector<std::string> expected = {
      "ADIF-Export generated with Tesmar Vek UKW Nordsee Version 2008-2.0 https://vek-contest.example",
      "<ADIF_VER:5>3.1.6 <PROGRAMID:15>Vek UKW Nordsee <PROGRAMVERSION:8>2008-2.0",
      "<EOH>",
      "<QSO_DATE:8>20081115 <TIME_ON:4>1413 <CALL:6>DL1AAA <RST_SENT:15>599001/JO43/I38 "
      "<RST_RCVD:17>599001/JO43AB/I23 <BAND:2>2m <MODE:2>CW <PTS:1>1 <DOK:3>I23 <GRIDSQUARE:6>JO43AB "
      "<DXCC:3>230 "
      "<DXCC_PFX:2>DL <STATION_CALLSIGN:5>DF0NS <MY_GRIDSQUARE:6>JO43KD <DARC_DOK:3>I23 <EOR>",
      "<QSO_DATE:8>20081115 <TIME_ON:4>1420 <CALL:6>DL2BBB <RST_SENT:15>599002/JO43/I38 "
      "<RST_RCVD:17>599002/JO53CD/I23 <BAND:2>2m <MODE:2>CW <PTS:1>2 <DOK:3>I23 <GRIDSQUARE:6>JO53CD "
      "<DXCC:3>230 "
      "<DXCC_PFX:2>DL <STATION_CALLSIGN:5>DF0NS <MY_GRIDSQUARE:6>JO43KD <DARC_DOK:3>I23 <EOR>",
      "<QSO_DATE:8>20081115 <TIME_ON:4>1431 <CALL:6>PA3CCC <RST_SENT:15>599003/JO43/I38 "
      "<RST_RCVD:13>599003/JO32EF <BAND:2>2m <MODE:2>CW <PTS:1>2 <DOK:0> <GRIDSQUARE:6>JO32EF <DXCC:3>263 "
      "<DXCC_PFX:2>PA <STATION_CALLSIGN:5>DF0NS <MY_GRIDSQUARE:6>JO43KD <EOR>",
      "<QSO_DATE:8>20081115 <TIME_ON:4>1445 <CALL:6>DK4DDD <RST_SENT:15>599004/JO43/I38 "
      "<RST_RCVD:17>599004/JO43GH/I05 <BAND:2>2m <MODE:2>CW <PTS:1>1 <DOK:3>I05 <GRIDSQUARE:6>JO43GH "
      "<DXCC:3>230 "
      "<DXCC_PFX:2>DL <STATION_CALLSIGN:5>DF0NS <MY_GRIDSQUARE:6>JO43KD <DARC_DOK:3>I05 <EOR>",
      "<QSO_DATE:8>20081115 <TIME_ON:4>1502 <CALL:6>DL5EEE <RST_SENT:15>599005/JO43/I38 "
      "<RST_RCVD:17>599005/JN49AA/B05 <BAND:2>2m <MODE:2>CW <PTS:1>5 <DOK:3>B05 <GRIDSQUARE:6>JN49AA "
      "<DXCC:3>230 "
      "<DXCC_PFX:2>DL <STATION_CALLSIGN:5>DF0NS <MY_GRIDSQUARE:6>JO43KD <DARC_DOK:3>B05 <EOR>",
      "<QSO_DATE:8>20081115 <TIME_ON:4>1530 <CALL:6>DL6FFF <RST_SENT:15>599006/JO43/I38 "
      "<RST_RCVD:17>599006/JO31AA/DVI <BAND:2>2m <MODE:2>CW <PTS:2>13 <DOK:3>DVI <GRIDSQUARE:6>JO31AA "
      "<DXCC:3>230 "
      "<DXCC_PFX:2>DL <STATION_CALLSIGN:5>DF0NS <MY_GRIDSQUARE:6>JO43KD <DARC_DOK:3>DVI <EOR>",
      "<QSO_DATE:8>20081116 <TIME_ON:4>0840 <CALL:6>DL1AAA <RST_SENT:15>599007/JO43/I38 "
      "<RST_RCVD:17>599007/JO43AB/I23 <BAND:4>70cm <MODE:2>CW <PTS:1>1 <DOK:3>I23 <GRIDSQUARE:6>JO43AB "
      "<DXCC:3>230 <DXCC_PFX:2>DL <STATION_CALLSIGN:5>DF0NS <MY_GRIDSQUARE:6>JO43KD <DARC_DOK:3>I23 <EOR>",
      "<QSO_DATE:8>20081116 <TIME_ON:4>0852 <CALL:6>DL7GGG <RST_SENT:15>599008/JO43/I38 "
      "<RST_RCVD:17>599008/JO44XX/I12 <BAND:4>70cm <MODE:2>CW <PTS:1>2 <DOK:3>I12 <GRIDSQUARE:6>JO44XX "
      "<DXCC:3>230 <DXCC_PFX:2>DL <STATION_CALLSIGN:5>DF0NS <MY_GRIDSQUARE:6>JO43KD <DARC_DOK:3>I12 <EOR>",
      "<QSO_DATE:8>20081116 <TIME_ON:4>0905 <CALL:6>OE1HHH <RST_SENT:15>599009/JO43/I38 "
      "<RST_RCVD:13>599009/JN88AA <BAND:4>70cm <MODE:2>CW <PTS:1>6 <DOK:0> <GRIDSQUARE:6>JN88AA <DXCC:3>206 "
      "<DXCC_PFX:2>OE <STATION_CALLSIGN:5>DF0NS <MY_GRIDSQUARE:6>JO43KD <EOR>",
      "<QSO_DATE:8>20081116 <TIME_ON:4>0930 <CALL:6>DL9III <RST_SENT:15>599010/JO43/I38 "
      "<RST_RCVD:17>599010/JO43WW/I23 <BAND:4>70cm <MODE:2>CW <PTS:1>1 <DOK:3>I23 <GRIDSQUARE:6>JO43WW "
      "<DXCC:3>230 <DXCC_PFX:2>DL <STATION_CALLSIGN:5>DF0NS <MY_GRIDSQUARE:6>JO43KD <DARC_DOK:3>I23 <EOR>",
  };
  const std::string file = Export(false);
  EXPECT_EQ(ReadListFile(file), expected);
  EXPECT_EQ(port_.Questions(), (std::vector<Text>{"Von der Kontrollnummer nur RS(T) exportieren?"}));
  // The strict reader also checks every declared length in the lines compared above.
  const auto records = StrictAdif(file);
  ASSERT_EQ(records.size(), 10u);
  // In the sixth record, index 2 is CALL, which comes after QSO_DATE and TIME_ON.
  EXPECT_EQ(records[5][2], (std::pair<std::string, std::string>{"CALL", "DL6FFF"}));
}

// Answering yes splits each report: RST_SENT and RST_RCVD keep only 599, and the rest of the
// exchange goes to STX and SRX, which follow them at positions 3 to 6 of the record.
TEST_F(AdifExportTest, WithOnlyTheReportTheRestGoesToStxAndSrx) {
  const auto records = StrictAdif(Export(true));
  ASSERT_EQ(records.size(), 10u);
  using Fields = std::vector<std::pair<std::string, std::string>>;
  const auto& r = records[0];
  const Fields expected = {
      {"RST_SENT", "599"}, {"RST_RCVD", "599"}, {"STX", "001/JO43/I38"}, {"SRX", "001/JO43AB/I23"}};
  EXPECT_EQ(Fields(r.begin() + 3, r.begin() + 7), expected);
}

class AdifOtherLogsTest : public ExportTest {};

// Contest A asks nothing. The part of each exchange after the report goes to STX and SRX and to
// their _STRING twins. The received DOK goes to LDK and to the district tag chosen by the
// definition. QSL mark, frequency, name and QTH come from the edits made to the first contact.
TEST_F(AdifOtherLogsTest, ContestAAsksNothingAndWritesTheLdk) {
  ExportInputs in = For('A', 1);
  AddQsos({{.call = "DL1AA",
            .band = 'b',
            .mode = "SSB",
            .points = 2,
            .sent = "59 NI",
            .rcvd = "59 RP",
            .locator = ""},
           {.call = "DL2BB", .band = 'c', .mode = "CW", .points = 1, .sent = "599NI", .rcvd = "579"}});
  {
    // Log 3 is opened directly to add to the first contact the fields that AddQsos does not set.
    ContestLog log(*files_, 3);
    ASSERT_TRUE(log.OpenContestLog());
    // Key 4 with value 1 finds the first contact. The edits go into its buffer, and PutRecord
    // writes them back.
    ASSERT_EQ(fm_->FindKey(log.log(), 4, store::LongToKey(1)), 0);
    StoreRcvdDok(fm_->RecordBuffer(log.log()), "RP");
    PutU8(fm_->RecordBuffer(log.log()), qso::kQslSent.offset, 'J');
    PutU8(fm_->RecordBuffer(log.log()), qso::kQslRcvd.offset, ' ');
    PutF32(fm_->RecordBuffer(log.log()), qso::kFreqMHz.offset, 3.6f);
    // Name and QTH share one field split at the semicolon, and the export writes the parts as NAME
    // and QTH.
    PutText(fm_->RecordBuffer(log.log()), qso::kNameQth, "Udo;Trier");
    ASSERT_EQ(fm_->PutRecord(log.log()), 0);
    log.CloseContestLog();
  }
  // The district tag follows the definition's multiplier kinds: bit 8 gives AREA, otherwise bit 17
  // gives LDK, otherwise DOK. Only the DOK case also writes DARC_DOK.
  const std::string district = in.definition.MultiplierKinds.test(8)    ? "AREA"
                               : in.definition.MultiplierKinds.test(17) ? "LDK"
                                                                        : "DOK";
  const std::vector<std::string> lines = ReadListFile(Write(OutputKind::kAdif, in, "/out/a.ADI"));
  EXPECT_TRUE(port_.Questions().empty());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "ADIF-Export generated with Tesmar " + in.definition.EditionName +
                          " https://vek-contest.example");
  // RST_SENT holds three bytes, so the typed "59 NI" gives "59" and a blank, and that blank stays
  // inside the value.
  EXPECT_EQ(lines[3],
            "<QSO_DATE:8>20090103 <TIME_ON:4>1201 <CALL:5>DL1AA <RST_SENT:3>59  <RST_RCVD:3>59  "
            "<STX:2>NI <SRX:2>RP <LDK:2>RP <BAND:3>80m <MODE:3>SSB <PTS:1>2 <" +
                district +
                ":2>RP <GRIDSQUARE:0> <DXCC:3>230 <DXCC_PFX:2>DL <FREQ:6>3.6000 "
                "<NAME:3>Udo <QTH:5>Trier <QSL_SENT:1>Y <STATION_CALLSIGN:5>DF0NS "
                "<MY_GRIDSQUARE:6>JO43KD" +
                (district == "DOK" ? " <DARC_DOK:2>RP" : "") + " <STX_STRING:2>NI <SRX_STRING:2>RP <EOR>");
  // The second contact received nothing beyond its report. SRX, LDK and SRX_STRING are therefore
  // left out, and the district field is written empty.
  EXPECT_EQ(lines[4],
            "<QSO_DATE:8>20090103 <TIME_ON:4>1202 <CALL:5>DL2BB <RST_SENT:3>599 <RST_RCVD:3>579 "
            "<STX:2>NI <BAND:3>40m <MODE:2>CW <PTS:1>1 <" +
                district +
                ":0> <GRIDSQUARE:0> <DXCC:3>230 <DXCC_PFX:2>DL <STATION_CALLSIGN:5>DF0NS "
                "<MY_GRIDSQUARE:6>JO43KD <STX_STRING:2>NI <EOR>");
  // The same export also passes the strict reader, one record per contact.
  EXPECT_EQ(StrictAdif(Write(OutputKind::kAdif, in, "/out/a.ADI")).size(), 2u);
}

// Contest Y is a listener log. The second call goes to CALL_WKD and the 57 of the sent text to
// RST_WKD, mode PR is written as PKT, and RST_SENT takes the 59 of the received text, which
// RST_RCVD does not.
TEST_F(AdifOtherLogsTest, PacketModeListenerFieldsAndQslMarks) {
  ExportInputs in = For('Y', 1, 2);
  // The checks below only make sense for a listener log, so the test stops if these inputs are not
  // one.
  ASSERT_TRUE(in.Listener());
  AddQsos({{.call = "DL1AA",
            .band = 'c',
            .mode = "PR",
            .second = "DK2BB",
            .sent = "57 012",
            .rcvd = "59 003B05"}});
  port_.SetDefaultAnswer(true);
  const auto records = StrictAdif(Write(OutputKind::kAdif, in, "/out/y.ADI"));
  ASSERT_EQ(records.size(), 1u);
  const auto has = [&](const std::string& tag, const std::string& value) {
    return std::find(records[0].begin(), records[0].end(), std::make_pair(tag, value)) != records[0].end();
  };
  EXPECT_TRUE(has("RST_SENT", "59 "));
  EXPECT_TRUE(has("CALL_WKD", "DK2BB"));
  EXPECT_TRUE(has("RST_WKD", "57 "));
  EXPECT_TRUE(has("MODE", "PKT"));
  EXPECT_FALSE(has("RST_RCVD", "59 "));
}

// --- import ---

TEST(AdifReadingTest, HeaderCommentsLinesAndOpenBrackets) {
  // Text before <EOH>, even a field, counts as header. A line starting with # is a comment, tags
  // and values are upper-cased, and a < that opens no valid field is passed over. A record may end
  // in the middle of a line, and text after the last <EOR> forms no record.
  const AdifFile f = ReadAdifRecords(
      "Header <CALL:4>XXXX text\r\n<adif_ver:5>3.1.6\r\n<EOH>\r\n"
      "# a comment <NOTAG:1>x\r\n"
      "<call:5>dl1aa <qso_date:8>20081115\r\n<time_on:6>143015 <eor>\r\n"
      "<CALL:5>DL2BB <BROKEN<MODE:2>CW <EOR><CALL:5>DL3CC <EOR>\r\n"
      "<CALL:5>DL4DD");
  ASSERT_EQ(f.records.size(), 3u);
  // Records are rebuilt in one form: upper-case tags and values, one blank between fields, closed
  // by <EOR>.
  EXPECT_EQ(f.records[0], "<CALL:5>DL1AA <QSO_DATE:8>20081115 <TIME_ON:6>143015 <EOR>");
  EXPECT_EQ(f.tags, (std::vector<Text>{"CALL", "QSO_DATE", "TIME_ON", "MODE"}));
  EXPECT_EQ(AdifValue(f.records[0], "TIME_ON"), "143015");
  EXPECT_EQ(AdifValue(f.records[1], "MODE"), "CW");
  EXPECT_EQ(AdifValue(f.records[2], "CALL"), "DL3CC");
  EXPECT_EQ(AdifValue(f.records[2], "MODE"), std::nullopt);
  // Fields with no <EOR> after them make no record, even without a header.
  EXPECT_TRUE(ReadAdifRecords("<CALL:5>DL1AA <MODE:2>CW").records.empty());
}

// Hostile inputs must end with a bounded count: random bytes, a 100 MiB line, an unclosed bracket,
// lengths that do not match, and a very large number of records.
TEST(AdifReadingTest, HostileInputsEndWithACount) {
  std::string binary(1 << 16, '\0');
  // Fills 64 KiB with byte values from 0 to 250 in a scattered order, NUL included.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7919) % 251);
  // At most one record may come out of such noise.
  EXPECT_LE(ReadAdifRecords(binary).records.size(), 1u);
  // One line of 100 MB without a record end.
  std::string long_line(100 << 20, 'A');
  // A field opener at the start, followed by 100 MiB without any <EOR>, must yield no record.
  long_line.replace(0, 9, "<CALL:99>");
  EXPECT_TRUE(ReadAdifRecords(long_line).records.empty());
  // A "<" that never closes, lengths that lie.
  EXPECT_TRUE(ReadAdifRecords("<CALL:5>DL1AA <EOR <MODE:2 CW").records.empty());
  // Even with a length of 99 running past the record end and a negative length, one record comes
  // out and its CALL reads DL1AA.
  const AdifFile lying = ReadAdifRecords("<CALL:99>DL1AA <MODE:-3>CW <EOR>");
  ASSERT_EQ(lying.records.size(), 1u);
  EXPECT_EQ(AdifValue(lying.records[0], "CALL"), "DL1AA");
  // 200,000 records.
  std::string many;
  for (int i = 0; i < 200000; ++i) many += "<CALL:5>DL1AA <EOR>\n";
  // Every one of the 200,000 short records is counted, one for each <EOR>.
  EXPECT_EQ(ReadAdifRecords(many).records.size(), 200000u);
}

// Import fixture. OpenG opens an entry session for contest g and log 1, with the station's own
// call set and CW as the current mode.
class AdifImportTest : public ExportTest {
 protected:
  EntrySession& OpenG() {
    EntryContext c = Context('g', 1);
    c.station.own_call = "DF0NS";
    EntrySession& s = Open(std::move(c));
    s.ChangeMode("CW");
    return s;
  }
  // Runs one import: loads the text, maps each tag to the field of the same name, adds the extra
  // mappings given as tag and field-name pairs, sets the check switch and starts.
  AdifCounts Import(EntrySession& s, std::string_view text, bool no_check = false,
                    std::initializer_list<std::pair<const char*, const char*>> extra = {}) {
    AdifImport import(s);
    import.LoadText(text);
    import.MapSame();
    for (const auto& [tag, field] : extra) {
      const auto& fields = import.field_list();
      // Map takes the field's index in field_list, so the index is found from the field's name.
      const auto at =
          std::find_if(fields.begin(), fields.end(), [&](const auto& e) { return e.name == field; });
      EXPECT_NE(at, fields.end()) << field;
      EXPECT_TRUE(import.Map(tag, static_cast<std::size_t>(at - fields.begin()))) << tag;
    }
    import.SetNoCheck(no_check);
    return import.Start();
  }
};

// field_list shows the entry items in a fixed order. The captioned items Loc, DOK, SRX and STX
// stand for parts of the report fields. Once a tag is mapped, its name is shown in brackets after
// the item, it leaves tag_list, and Start becomes possible.
TEST_F(AdifImportTest, FieldListNamesTheCaptionsOnTheItemsThatCarryThem) {
  EntrySession& s = OpenG();
  AdifImport import(s);
  std::vector<Text> shown;
  std::vector<EntryFieldId> ids;
  for (const auto& e : import.field_list()) shown.push_back(e.Shown()), ids.push_back(e.field);
  EXPECT_EQ(shown, (std::vector<Text>{"CALL", "QSO_DATE", "TIME_ON", "RST_SENT", "RST_RCVD", "BAND", "FREQ",
                                      "MODE", "Loc", "DOK", "SRX", "STX", "NAME", "QTH"}));
  EXPECT_EQ(ids[8], EntryFieldId::eRSTr3);
  EXPECT_EQ(ids[9], EntryFieldId::eRSTr4);
  EXPECT_EQ(ids[10], EntryFieldId::eRSTr2);
  EXPECT_EQ(ids[11], EntryFieldId::eRSTs2);
  // No file is loaded and nothing is mapped yet, so Start is disabled.
  EXPECT_FALSE(import.start_enabled());
  import.LoadText("<CALL:5>DL1AA <GRIDSQUARE:6>JO31AA <EOR>");
  EXPECT_TRUE(import.Map("GRIDSQUARE", 8));
  // Each field takes one tag, so a second Map onto index 8 fails.
  EXPECT_FALSE(import.Map("CALL", 8));  // mapped already
  EXPECT_EQ(import.field_list()[8].Shown(), "Loc (GRIDSQUARE)");
  EXPECT_EQ(import.tag_list(), (std::vector<Text>{"CALL"}));
  EXPECT_TRUE(import.start_enabled());
}

// Five records go through the entry checks. The first is imported with its whole exchange. The
// second repeats the call on the same band and counts as a duplicate. FM fails the mode check and
// 20 m the band check. The fifth, which gives a frequency instead of a band, is imported on 70 cm.
TEST_F(AdifImportTest, ContactsGoThroughTheEntryChecksAndTheCountsAreTold) {
  EntrySession& s = OpenG();
  const AdifCounts c =
      Import(s,
             "<CALL:6>DL1AAA <QSO_DATE:8>20081115 <TIME_ON:6>143015 <BAND:2>2m <MODE:2>CW <SRX:3>001 "
             "<GRIDSQUARE:6>JO43AB <DOK:3>I23 <NAME:3>Udo <QTH:5>Trier <EOR>\n"
             "<CALL:6>DL1AAA <QSO_DATE:6>081115 <TIME_ON:4>1431 <BAND:2>2m <MODE:2>CW <SRX:3>002 <EOR>\n"
             "<CALL:6>DL2BBB <QSO_DATE:8>20081115 <TIME_ON:4>1432 <BAND:2>2m <MODE:2>FM <EOR>\n"
             "<CALL:6>DL3CCC <QSO_DATE:8>20081115 <TIME_ON:4>1433 <BAND:3>20m <MODE:2>CW <EOR>\n"
             "<CALL:6>DL4DDD <QSO_DATE:8>20081115 <TIME_ON:4>1434 <FREQ:7>432.200 <MODE:3>SSB <EOR>\n",
             false);
  EXPECT_EQ(c.imported, 2);
  EXPECT_EQ(c.duplicates, 1);
  EXPECT_EQ(c.band_failures, 1);
  EXPECT_EQ(c.mode_failures, 1);
  EXPECT_EQ(port_.Messages().back(),
            W("2 Datensätze importiert\r\n1 Calls doppelt\r\n1 fehlende oder falsche "
              "Bandangaben\r\n1 fehlende oder falsche Modeangaben"));
  // The first contact as typed: 14:30 on 15.11.2008, its exchange and points.
  ContestLog log(*files_, 3);
  ASSERT_TRUE(log.OpenContestLog());
  ASSERT_EQ(fm_->FindKey(log.log(), 4, store::LongToKey(1)), 0);
  ConstBytes r = fm_->RecordBuffer(log.log());
  // A six-digit TIME_ON of 143015 is stored to the minute as 14*3600 + 30*60 seconds, and its
  // seconds are dropped.
  EXPECT_EQ(GetI32(r, qso::kDate.offset), *DayNumberFromDate(2008, 11, 15));
  EXPECT_EQ(GetI32(r, qso::kTime.offset), 14 * 3600 + 30 * 60);
  // The received exchange is rebuilt from the report, the SRX serial, the locator and the DOK.
  EXPECT_EQ(LoadRcvdExchange(r), "599001/JO43AB/I23");
  EXPECT_EQ(GetText(r, qso::kNameQth), "UDO;TRIER");  // the file is read upper-cased
  EXPECT_EQ(GetU16(r, qso::kPoints.offset), 1);
  ASSERT_EQ(fm_->FindKey(log.log(), 4, store::LongToKey(2)), 0);
  EXPECT_EQ(GetU8(fm_->RecordBuffer(log.log()), qso::kBand.offset), 'l');  // by its frequency
  log.CloseContestLog();
}

// An import makes the log durable once at its end, not after each contact:
// a sync per contact would make a large import wait on the disk thousands
// of times. What it imported is on the disk when it reports.
TEST_F(AdifImportTest, AnImportMakesTheLogDurableOnceAtItsEnd) {
  EntrySession& s = OpenG();
  std::string text;
  for (int i = 0; i < 60; ++i) {
    // Sixty different calls: the digit comes from i % 9 and the letter from i / 9, so i = 10 gives
    // DL2BXY. The minutes run from 10 to 59.
    const std::string call =
        "DL" + std::to_string(1 + i % 9) + std::string(1, static_cast<char>('A' + i / 9)) + "XY";
    text += "<CALL:" + std::to_string(call.size()) + ">" + call + " <QSO_DATE:8>20081115 <TIME_ON:4>14" +
            std::to_string(10 + i % 50) + " <BAND:2>2m <MODE:2>CW <EOR>\n";
  }
  const std::int64_t syncs = fs_.syncs();
  EXPECT_EQ(Import(s, text).imported, 60);
  // Fewer than 20 syncs for 60 contacts shows that the log is not synced once per contact.
  EXPECT_LT(fs_.syncs() - syncs, 20);
  // DurableImage holds only what was synced, so checking it shows all 60 contacts were on disk
  // when Start returned.
  store::MemoryFileSystem durable(fs_.DurableImage());
  EXPECT_EQ(store::CheckFiles(durable, "QVLK0003").records_in_use, 60);
  // The log goes on saving each contact durably, as before the import.
  s.Type(EntryFieldId::eCall, "DL9ZZZ");
  s.LeaveField(EntryFieldId::eCall);
  // A single save after the import still syncs at least once.
  const std::int64_t before_save = fs_.syncs();
  s.SaveQso();
  EXPECT_GE(fs_.syncs() - before_save, 1);
  store::MemoryFileSystem after(fs_.DurableImage());
  EXPECT_EQ(store::CheckFiles(after, "QVLK0003").records_in_use, 61);
}

// A disk that fills in the middle of an import: the import stops at the
// first contact it cannot save and says so, with the store's reason; the
// records after it are not counted as duplicates, and what was imported is
// in the log.
TEST_F(AdifImportTest, AFullDiskStopsTheImportAndSaysSoInsteadOfCountingDuplicates) {
  EntrySession& s = OpenG();
  std::string text;
  for (int i = 0; i < 60; ++i) {
    const std::string call =
        "DK" + std::to_string(1 + i % 9) + std::string(1, static_cast<char>('A' + i / 9)) + "ZZ";
    text += "<CALL:" + std::to_string(call.size()) + ">" + call + " <QSO_DATE:8>20081115 <TIME_ON:4>14" +
            std::to_string(10 + i % 50) + " <BAND:2>2m <MODE:2>CW <EOR>\n";
  }
  // Write failures are switched on in the file system so that the import stops partway through.
  fs_.FailWrite(60, 28 /* ENOSPC */, 1000000);
  const AdifCounts c = Import(s, text);
  // The failure is switched off again right after Start, before the files are read for the checks.
  fs_.FailWrite(0, 0, 0);
  EXPECT_TRUE(c.stopped);
  EXPECT_GT(c.imported, 0);
  EXPECT_LT(c.imported, 60);
  EXPECT_EQ(c.duplicates, 0);
  const Text said = port_.Messages().back();
  EXPECT_NE(said.find("Import abgebrochen: Ein Kontakt konnte nicht gespeichert werden"), Text::npos) << said;
  // The message counts the records left unhandled, 60 minus those imported.
  EXPECT_NE(said.find(std::to_string(60 - c.imported) + W(" Datensätze nicht bearbeitet")), Text::npos) << said;
  EXPECT_EQ(said.find("doppelt"), Text::npos) << said;
  // The log holds as many records in use as the import counted as imported.
  EXPECT_EQ(store::CheckFiles(fs_, "QVLK0003").records_in_use, c.imported);
}

// With the check off, FM passes. Importing the same record a second time imports nothing and
// counts one duplicate.
TEST_F(AdifImportTest, WithoutTheCheckModeAndBandPassAndEveryDuplicateIsCounted) {
  EntrySession& s = OpenG();
  const std::string text = "<CALL:6>DL2BBB <QSO_DATE:8>20081115 <TIME_ON:4>1432 <BAND:2>2m <MODE:2>FM <EOR>";
  EXPECT_EQ(Import(s, text, true).imported, 1);
  const AdifCounts again = Import(s, text, true);
  EXPECT_EQ(again.imported, 0);
  EXPECT_EQ(again.duplicates, 1);
  EXPECT_EQ(port_.Messages().back(), W("0 Datensätze importiert\r\n1 Calls doppelt"));
}

// Files as other logbooks write them (tests/data/adif): with and without a
// header, tags in every case, application-defined, user-defined and unknown
// fields, data type indicators, and LF, CR LF and CR alone at the line ends.
TEST_F(AdifImportTest, FilesOfOtherLogbooksImportWithTheCountsTheirContentGives) {
  // One entry per fixture file: its calls and TIME_ON values in order, the band failures, mode
  // failures and imports expected with the check on, and the tags that must or must not appear in
  // the tag list.
  struct Expectation {
    const char* file;
    std::vector<std::string> calls, times;
    std::int64_t band_failures, mode_failures, checked_imports;
    std::vector<std::string> tags_present, tags_absent;
  };
  const std::vector<Expectation> files = {
      {"lf_header_lower_case.adi", {"OZ1XYZ", "G4ABC"}, {"141500", "142030"}, 0, 2, 0,
       {"CALL", "SUBMODE", "STATION_CALLSIGN", "COMMENT"}, {"ADIF_VER", "PROGRAMID", "CREATED_TIMESTAMP"}},
      {"crlf_no_header_mixed_case.adi", {"EA3ABC", "DK2XY", "PA3ZZ"}, {"1501", "1402", "1410"}, 1, 1, 1,
       {"APP_WEBLOG_LOGID", "MY_NEW_FIELD", "APP_WEBLOG_STATUS", "XYZ_UNKNOWN"}, {"EOR", "Call"}},
      {"cr_only_two_on_a_line.adi", {"F6XYZ", "ON4AA"}, {"0845", "0850"}, 1, 1, 0, {"CALL", "MODE"},
       {"ADIF_VER"}},
      {"typed_fields_mixed_line_ends.adi", {"SM7ABC", "HB9XYZ"}, {"091500", "112000"}, 0, 1, 1,
       {"EME_TEMP", "RST_SENT"}, {"USERDEF1", "PROGRAMID"}},
  };
  for (const Expectation& e : files) {
    Reset();
    EntrySession& s = OpenG();
    AdifImport import(s);
    // The fixture is read from the real disk, from the directory given by VEK_ADIF_FIXTURES.
    ASSERT_TRUE(import.LoadFile(store::RealFileSystem(), std::string(VEK_ADIF_FIXTURES) + "/" + e.file))
        << e.file;
    ASSERT_EQ(import.record_count(), e.calls.size()) << e.file;
    // The same bytes are also read with ReadAdifRecords, to inspect the values and the tag list
    // the import works from.
    const AdifFile read = ReadAdifRecords(ReadFileBytes(std::string(VEK_ADIF_FIXTURES) + "/" + e.file));
    for (std::size_t i = 0; i < e.calls.size(); ++i) {
      EXPECT_EQ(AdifValue(read.records[i], "CALL").value_or("-"), e.calls[i]) << e.file << " record " << i;
      // A line end inside a record is no part of the value before it.
      EXPECT_EQ(AdifValue(read.records[i], "TIME_ON").value_or("-"), e.times[i]) << e.file << " record " << i;
      // No value of any tag may keep a CR or LF.
      for (const std::string& tag : read.tags)
        EXPECT_EQ(AdifValue(read.records[i], tag).value_or("").find_first_of("\r\n"), std::string::npos)
            << e.file << " record " << i << " " << tag;
    }
    for (const std::string& tag : e.tags_present)
      EXPECT_EQ(std::count(read.tags.begin(), read.tags.end(), tag), 1) << e.file << " " << tag;
    for (const std::string& tag : e.tags_absent)
      EXPECT_EQ(std::count(read.tags.begin(), read.tags.end(), tag), 0) << e.file << " " << tag;
    import.MapSame();
    AdifCounts c = import.Start();
    // Only the CW and SSB contacts on 2 m, 70 cm and 23 cm pass.
    EXPECT_EQ(c.imported, e.checked_imports) << e.file;
    EXPECT_EQ(c.band_failures, e.band_failures) << e.file;
    EXPECT_EQ(c.mode_failures, e.mode_failures) << e.file;
    // Without the check every other record is a contact of the log too;
    // those of the first run are duplicates now.
    import.SetNoCheck(true);
    // The second run, with the check off, adds the records the first run rejected and counts the
    // first run's imports as duplicates.
    c = import.Start();
    EXPECT_EQ(c.imported, static_cast<std::int64_t>(e.calls.size()) - e.checked_imports) << e.file;
    EXPECT_EQ(c.duplicates, e.checked_imports) << e.file;
    // The session is closed before CheckFiles reads the log files.
    session_.reset();
    EXPECT_TRUE(store::CheckFiles(fs_, "QVLK0003").clean) << e.file;
  }
}

// A file of many distinct tags (a hostile one, or a logbook's every
// application field): each is listed once, in the order it first appears.
TEST(AdifReadTest, ManyDistinctTagsAreListedOnceInOrder) {
  // One record holds 50,000 tags, T0 to T49999; a second repeats T7 and adds CALL. The list
  // therefore grows only by CALL, to 50,001 entries, with the first-seen order kept.
  std::string text = "<EOH>\n";
  constexpr int kTags = 50000;
  for (int i = 0; i < kTags; ++i) text += "<T" + std::to_string(i) + ":1>x ";
  text += "<EOR>\n<T7:1>y <CALL:4>DL1A <EOR>\n";
  const AdifFile f = ReadAdifRecords(text);
  ASSERT_EQ(f.records.size(), 2u);
  ASSERT_EQ(f.tags.size(), static_cast<std::size_t>(kTags) + 1);
  EXPECT_EQ(f.tags.front(), "T0");
  EXPECT_EQ(f.tags[kTags - 1], "T" + std::to_string(kTags - 1));
  EXPECT_EQ(f.tags.back(), "CALL");
}

// A path with no file gives the not-found message. A file larger than kAdifFileLimit is refused
// from its size alone, and the message gives the limit in megabytes.
TEST_F(AdifImportTest, MissingAndOversizedFilesAreRefusedWithAMessage) {
  EntrySession& s = OpenG();
  AdifImport import(s);
  EXPECT_FALSE(import.LoadFile(fs_, "/no/such.adi"));
  EXPECT_EQ(port_.Messages().back(), "Datei existiert nicht");
  // A sparse file above the limit is refused before it is read.
  const std::string big = testing::TempDir() + "/big.adi";
  {
    std::ofstream f(big, std::ios::binary);
    // Seeking to the limit and writing one byte makes a file one byte over the limit without
    // writing the bytes before it.
    f.seekp(static_cast<std::streamoff>(kAdifFileLimit));
    f.put('x');
  }
  EXPECT_FALSE(import.LoadFile(store::RealFileSystem(), big));
  EXPECT_NE(port_.Messages().back().find("256 MB"), std::string::npos);
  std::remove(big.c_str());
}

class AdifRoundTripTest : public ContestGLogTest {};

// The log is exported with only the reports, then imported into an empty log 4 of the same
// contest. The CSV, QSO list and summary outputs of both logs must then match.
TEST_F(AdifRoundTripTest, AnExportedLogComesBackWholeIntoAnEmptyLog) {
  port_.SetDefaultAnswer(true);  // only the report in RST_SENT/RST_RCVD
  const std::string adif = Write(OutputKind::kAdif, in_, "/out/log.ADI");
  EntryContext c = Context('g', 1);
  c.station.own_call = "DF0NS";
  // A different log number, so the import goes into a new, empty log.
  c.log.log_number = 4;
  EntrySession& s = Open(std::move(c));
  AdifImport import(s);
  import.LoadText(adif);
  // The file's own names are enough: the locator and the DOK find their
  // fields, and the serial its item in SRX and SRX_STRING.
  import.MapSame();
  std::vector<Text> shown;
  for (const auto& e : import.field_list()) shown.push_back(e.Shown());
  // (The log has no frequencies, names or QTHs: the file has no such tags.)
  EXPECT_EQ(shown, (std::vector<Text>{"CALL (CALL)", "QSO_DATE (QSO_DATE)", "TIME_ON (TIME_ON)",
                                      "RST_SENT (RST_SENT)", "RST_RCVD (RST_RCVD)", "BAND (BAND)", "FREQ",
                                      "MODE (MODE)", "Loc (GRIDSQUARE)", "DOK (DARC_DOK)", "SRX (SRX)", "STX (STX)",
                                      "NAME", "QTH"}));
  // All ten exported contacts come back, with no failures and no duplicates.
  const AdifCounts counts = import.Start();
  EXPECT_EQ(counts.imported, 10);
  ExportInputs back = in_;
  back.log_number = 4;
  // The inputs and the copied catalogue record both name log 4 before Close is given the copies.
  PutI32(back.qvkk, qvkk::kLogNumber.offset, 4);
  s.Close(back.qvkk, back.qvkz);
  session_.reset();
  // Everything but the log number is the same in the lists.
  EXPECT_EQ(Write(OutputKind::kCsv, back, "/out/back.CSV"), Write(OutputKind::kCsv, in_, "/out/first.CSV"));
  EXPECT_EQ(Write(OutputKind::kQsoListFile, back, "/out/back.ALL"),
            Write(OutputKind::kQsoListFile, in_, "/out/first.ALL"));
  EXPECT_EQ(Write(OutputKind::kSummaryFile, back, "/out/back.SUM"),
            Write(OutputKind::kSummaryFile, in_, "/out/first.SUM"));
}

}  // namespace
}  // namespace vek
