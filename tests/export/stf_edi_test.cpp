// STF and EDI files of logs of other contest codes against hand-written
// texts; every EDI file read back by a reader of the REG1TEST rules.
#include <algorithm>
#include <map>
#include <set>

#include "export/edi_check.h"
#include "export/edi_export.h"
#include "export/export_fixture.h"

namespace vek {
namespace {

class StfTest : public ExportTest {
 protected:
  ExportInputs Log(char code, int class_number, std::int32_t extra = -1) {
    ExportInputs in = For(code, class_number, extra);
    PutText(in.qvkk, qvkk::kLogName, "FT 2009");
    PutText(in.qvkk, qvkk::kOwnCall, "DF0NS");
    return in;
  }
  std::vector<std::string> Lines(OutputKind kind, const ExportInputs& in) {
    return ReadListFile(Write(kind, in, "/out/log.STF"), false);
  }
};

// The same expected lines serve both output kinds, so the whole-file output and the STF output
// have to match line for line. This contest's header carries ClaimedQSO, ClaimedPts and
// ClaimedMult but no ClaimedScore line.
TEST_F(StfTest, ContestFiveWritesItsWholeFileAsStfWithoutClaimedScore) {
  ExportInputs in = Log('5', 1);
  // The third column total, 6, is what appears as "ClaimedPts   6".
  qvkk::PutColumnTotals(in.qvkk, 1, {3, 2, 6, 2, 0});
  // Band 'b' prints as "80" and 'c' as "40". The entry with an empty call and a qsy band gives no
  // QSO line. DL3CC has date and time -1 and empty reports, so its line shows dashes in those
  // columns.
  AddQsos({{.call = "DL1AA", .band = 'b', .points = 2, .mark1 = "26", .sent = "59 26", .rcvd = "59 26129"},
           {.call = "DL2BB", .band = 'c', .points = 2, .mark1 = "45", .sent = "59 26", .rcvd = "59 45678"},
           {.call = "", .band = 'b', .qsy = 'c'},
           {.call = "DL3CC", .band = 'b', .points = 2, .sent = "", .rcvd = "", .time = -1, .date = -1}});
  const std::vector<std::string> expected = {
      "STF1",
      "#Data written \"17.11.2008  18:00\"",
      "#STF-Export generated with Tesmar Vek Funkertag QSO-Party 2009 Version 1.2 "
      "https://vek-contest.example",
      "Header",
      "Contest      FT 2009",
      "MyCall       DF0NS",
      "Operator     DF0NS",
      "Category     A: Kurzwelle",
      "MailAddress  Hans Meier",
      "MailAddress  Am Deich 5",
      "MailAddress  Oldenburg",
      "MailAddress  26129",
      "MailAddress  Deutschland",
      "EMail",
      "ClaimedQSO   4",
      "ClaimedPts   6",
      "ClaimedMult  2",
      "Club",
      "Specific     I38",
      "Power",
      "Soapbox",
      "Soapbox",
      "QsoOrder     Date Time Band Mode Call SRst Sent RRst Rcvd",
      "EndHeader",
      "",
      "QsoList",
      "     20090103 1201 80   SSB    DL1AA    59  26                59  26129            ",
      "     20090103 1202 40   SSB    DL2BB    59  26                59  45678            ",
      "         -         80   SSB    DL3CC     -   -                 -   -               ",
      "EndQSOList",
  };
  EXPECT_EQ(Lines(OutputKind::kWholeFile, in), expected);
  EXPECT_EQ(Lines(OutputKind::kStf, in), expected);
}

// This is the counterpart of the contest-five test. Here the third column total also becomes
// ClaimedScore, no ClaimedMult line appears, and a log without contacts still writes its list
// markers.
TEST_F(StfTest, AContestWithoutMultipliersClaimsItsPointsAndAnEmptyLogNoContacts) {
  ExportInputs in = Log('8', 1);
  // With 17 in the third column, ClaimedPts and ClaimedScore both read 17.
  qvkk::PutColumnTotals(in.qvkk, 1, {0, 0, 17, 0, 0});
  const auto lines = Lines(OutputKind::kStf, in);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ClaimedQSO   0"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ClaimedPts   17"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ClaimedScore 17"), 1);
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.rfind("ClaimedMult", 0) == 0; }),
      0);
  // With no contacts, "QsoList" is directly followed by "EndQSOList" as the file's last two lines.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"QsoList", "EndQSOList"}));
}

// The third argument, 2, is passed to For as the extra value of this contest code.
TEST_F(StfTest, ListenerLineCarriesTheSecondCallBetweenReceivedAndSent) {
  ExportInputs in = Log('Y', 1, 2);
  in.station.postcode_town = "Oldenburg";
  // The expected line shows the order: the received report and exchange "59 003B05", then the
  // second call DK2BB, then the sent "57 012".
  AddQsos({{.call = "DL1AA", .band = 'c', .second = "DK2BB", .sent = "57 012", .rcvd = "59 003B05"}});
  const auto lines = Lines(OutputKind::kStf, in);
  EXPECT_EQ(lines[10], "MailAddress  Oldenburg");  // no blank: the whole line is the town
  EXPECT_EQ(lines[11], "MailAddress  ");
  EXPECT_EQ(lines[lines.size() - 2],
            "     20090103 1201 40   SSB    DL1AA    59  003B05            DK2BB     57  012              ");
}

// Each exchange is cut at its slash. For example, "599001/F28" gives report 599, number 001 and
// second part F28; a missing part prints as "-".
TEST_F(StfTest, ContestGSplitsItsExchangeIntoTwoColumns) {
  ExportInputs in = Log('G', 1);
  // Band 'k' prints as "2", 'l' as "70" and 'p' as "5". "599-" gives only the report, so the
  // number and the second part are dashes.
  AddQsos({{.call = "DL1AA", .band = 'k', .mode = "CW", .sent = "599001/F28", .rcvd = "599012/HT06"},
           {.call = "DL2BB", .band = 'l', .mode = "CW", .sent = "599/F28", .rcvd = "599017"},
           {.call = "DL3CC", .band = 'p', .mode = "CW", .sent = "599", .rcvd = "599-"}});
  const auto lines = Lines(OutputKind::kStf, in);
  // The split exchange adds Sent2 and Rcvd2 columns to the header's column order.
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "QsoOrder     Date Time Band Mode Call SRst Sent Sent2 RRst Rcvd Rcvd2"),
            1);
  // These are the three lines just before the closing "EndQSOList".
  const std::vector<std::string> contacts(lines.end() - 4, lines.end() - 1);
  EXPECT_EQ(contacts,
            (std::vector<std::string>{
                "     20090103 1201 2    CW     DL1AA    599 001 F28           599 012 HT06         ",
                "     20090103 1202 70   CW     DL2BB    599 -   F28           599 017 -            ",
                "     20090103 1203 5    CW     DL3CC    599 -   -             599 -   -            ",
            }));
}

// --- EDI ---

// A reader of the REG1TEST rules: free text, then "[REG1TEST;1]" with
// each header keyword once, "[Remarks]", "[QSORecords;n]" and n lines of 15
// fields with a six-digit date and a four-digit time.
struct Reg1Test {
  // Maps each five-letter header keyword to the text after its first '='.
  std::map<std::string, std::string> header;
  // Holds the lines between "[Remarks]" and "[QSORecords;n]", in file order.
  std::vector<std::string> remarks;
  // Each QSO line is split at every ';'. Empty fields are kept, so a valid line gives 15 strings.
  std::vector<std::vector<std::string>> qsos;
};
// Checks are non-fatal EXPECTs, so a malformed file is reported but still parsed as far as
// possible. The parser skips free text up to "[REG1TEST;1]", reads keyword=value lines until
// "[Remarks]", and collects remarks until the records head. It then splits every following line
// into fields, and finally requires each of the 36 keywords to appear exactly once.
Reg1Test ReadReg1Test(const std::string& bytes) {
  Reg1Test r;
  const std::vector<std::string> lines = ReadListFile(bytes, false);
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != "[REG1TEST;1]") ++i;
  EXPECT_LT(i, lines.size()) << "no [REG1TEST;1]";
  for (++i; i < lines.size() && lines[i] != "[Remarks]"; ++i) {
    const auto eq = lines[i].find('=');
    EXPECT_NE(eq, std::string::npos) << lines[i];
    // A line without '=' is reported and skipped, so no key is made from the whole line.
    if (eq == std::string::npos) continue;
    const std::string key = lines[i].substr(0, eq);
    EXPECT_EQ(key.size(), 5u) << key;
    // Duplicates are counted before assignment; otherwise a second value would silently overwrite
    // the first.
    EXPECT_EQ(r.header.count(key), 0u) << key << " twice";
    r.header[key] = lines[i].substr(eq + 1);
  }
  EXPECT_LT(i, lines.size()) << "no [Remarks]";
  for (++i; i < lines.size() && lines[i].rfind("[QSORecords;", 0) != 0; ++i) r.remarks.push_back(lines[i]);
  EXPECT_LT(i, lines.size()) << "no [QSORecords;n]";
  // Without a records head there is nothing left to read, and the substr and stoul below need that
  // line.
  if (i >= lines.size()) return r;
  const std::string head = lines[i];
  EXPECT_EQ(head.back(), ']');
  // "[QSORecords;" is 12 characters long and the closing ']' is one more. For "[QSORecords;4]" (14
  // characters), substr(12, 1) gives "4".
  const std::size_t n = std::stoul(head.substr(12, head.size() - 13));
  EXPECT_EQ(lines.size() - i - 1, n) << "the head's number and the QSO lines differ";
  for (++i; i < lines.size(); ++i) {
    std::vector<std::string> f;
    std::size_t at = 0;
    // The last field, after the final ';', is pushed after the loop. This makes "…;212;;;;" end in
    // four empty fields, for 15 in all.
    for (std::size_t semi; (semi = lines[i].find(';', at)) != std::string::npos; at = semi + 1)
      f.push_back(lines[i].substr(at, semi - at));
    f.push_back(lines[i].substr(at));
    EXPECT_EQ(f.size(), 15u) << lines[i];
    EXPECT_EQ(f[0].size(), 6u) << lines[i];
    EXPECT_EQ(f[1].size(), 4u) << lines[i];
    EXPECT_TRUE(std::all_of(f[0].begin(), f[0].end(), [](char c) { return c >= '0' && c <= '9'; }))
        << lines[i];
    r.qsos.push_back(f);
  }
  // Every keyword must appear even when its value is empty, as with "PExch=" or "RPhon=".
  for (const char* key : {"TName", "TDate", "PCall", "PWWLo", "PExch", "PAdr1", "PAdr2", "PSect", "PBand",
                          "PClub", "RName", "RCall", "RAdr1", "RAdr2", "RPoCo", "RCity", "RCoun", "RPhon",
                          "RHBBS", "MOpe1", "MOpe2", "STXEq", "SPowe", "SRXEq", "SAnte", "SAntH", "CQSOs",
                          "CQSOP", "CWWLs", "CWWLB", "CExcs", "CExcB", "CDXCs", "CDXCB", "CToSc", "CODXC"})
    EXPECT_EQ(r.header.count(key), 1u) << key;
  return r;
}

TEST_F(StfTest, EdiFileOfAContestEightLog) {
  ExportInputs in = Log('8', 2);
  // Setting both dates to the same day gives "TDate=20090502;20090502".
  PutI32(in.qvkk, qvkk::kDateFrom.offset, *DayNumberFromDate(2009, 5, 2));
  PutI32(in.qvkk, qvkk::kDateTo.offset, *DayNumberFromDate(2009, 5, 2));
  // The equipment text is longer than the 30 characters STXEq takes; see the length check at the
  // end of this test.
  PutText(in.qvkk, qvkk::kEquipmentText, "IC-706 MKIIG mit 100 W an einer 9-Element-Yagi");
  in.station.dok = "I38";
  // The third column total, 21, appears as both CQSOP and CToSc.
  qvkk::PutColumnTotals(in.qvkk, 1, {4, 0, 21, 0, 0});
  // The QSY entry is dropped from the records, leaving four. Their mode fields follow EdiModeCode:
  // SSB 1, CW 2, FM 6 and PR 0. The four-character locator JN88 is padded to six characters in its
  // record.
  AddQsos({{.call = "DL1AA",
            .band = 'k',
            .mode = "SSB",
            .points = 5,
            .sent = "59 001",
            .rcvd = "59 014/JO31",
            .locator = "JO31AB",
            .qrb = 212},
           {.call = "OE2BB",
            .band = 'k',
            .mode = "CW",
            .points = 7,
            .sent = "599002",
            .rcvd = "599003/JN88",
            .locator = "JN88",
            .country = "OE",
            .qrb = 705},
           {.call = "", .band = 'k', .qsy = 'l'},
           {.call = "DL3CC",
            .band = 'k',
            .mode = "FM",
            .points = 7,
            .sent = "59 003",
            .rcvd = "59 007/JO42",
            .locator = "JO42CD",
            .qrb = 98},
           {.call = "DL4DD",
            .band = 'k',
            .mode = "PR",
            .points = 2,
            .sent = "59 004",
            .rcvd = "59 001",
            .locator = "JO31XX",
            .country = "",
            .qrb = 215}});
  // The address splits into street "Am Deich 5" and postcode-and-town "26129 Oldenburg". The
  // station's dok I38 follows "DARC;" in PClub.
  const std::vector<std::string> expected = {
      "[Vek AGCW Version 2009-1.0]",
      "This data was exported using TESMAR Vek AGCW Version 2009-1.0",
      "Call:DF0NS",
      "Logs generated on 17.11.2008 18:00:00",
      "This log was written by the contest logger Vek UKW Nordsee; the operator is responsible for its "
      "content.",
      "Questions about this file: see the program's help page.",
      "Program: https://vek-contest.example",
      "[REG1TEST;1]",
      "TName=AGCW - VHF/UHF-Contest 2009",
      "TDate=20090502;20090502",
      "PCall=DF0NS",
      "PWWLo=JO43KD",
      "PExch=",
      "PAdr1=Am Deich 5",
      "PAdr2=26129 Oldenburg",
      "PSect=B",
      "PBand=",  // "B: 144 MHz bis 25 Watt" names neither "2m" nor "70cm"
      "PClub=DARC;I38",
      "RName=Hans Meier",
      "RCall=DF0NS",
      "RAdr1=",
      "RAdr2=Am Deich 5",
      "RPoCo=26129",
      "RCity=Oldenburg",
      "RCoun=Deutschland",
      "RPhon=",
      "RHBBS=",
      "MOpe1=",
      "MOpe2=",
      "STXEq=IC-706 MKIIG mit 100 W an eine",
      "SPowe=",
      "SRXEq=",
      "SAnte=",
      "SAntH=0;0",
      "CQSOs=4;1",
      "CQSOP=21",
      "CWWLs=3;0;1",
      "CWWLB=0",
      "CExcs=0;0;1",
      "CExcB=",
      "CDXCs=3;0;1",
      "CDXCB=0",
      "CToSc=21",
      "CODXC=OE2BB;JN88;7",
      "[Remarks]",
      "[QSORecords;4]",
      "090103;1201;DL1AA;1;59 ;001;59 ;014;J;JO31AB;212;;;;",
      "090103;1202;OE2BB;2;599;002;599;003;J;JN88  ;705;;;;",
      "090103;1204;DL3CC;6;59 ;003;59 ;007;J;JO42CD;98;;;;",
      "090103;1205;DL4DD;0;59 ;004;59 ;001;5;JO31XX;215;;;;",
  };
  const std::string file = Write(OutputKind::kEdi, in, "/out/log.EDI");
  EXPECT_EQ(ReadListFile(file, false), expected);
  const Reg1Test r = ReadReg1Test(file);
  EXPECT_EQ(r.qsos.size(), 4u);
  // Six characters for "STXEq=" plus the 30 kept make a 36-character line.
  EXPECT_EQ(r.header.at("STXEq").size() + 6, 36u);
}

TEST_F(StfTest, EdiWithoutStartDateOrContactsAndWithRemarks) {
  ExportInputs in = Log('8', 1);
  // This header is built while the class is still 1 with its original description. It is reused
  // below for the file with remarks.
  EdiHeader header = EdiHeader::For(in);
  EXPECT_EQ(header.Value("psect"), "A");
  EXPECT_EQ(header.Value("pband"), "");
  in.definition.Classes[0].Description = "A: 2m Einmann";
  EXPECT_EQ(EdiHeader::For(in).Value("pband"), "144 MHz");
  in.definition.Classes[0].Description = "A: 2m und 70cm";
  // The description names both "2m" and "70cm"; the result is "432 MHz", not "144 MHz".
  EXPECT_EQ(EdiHeader::For(in).Value("pband"), "432 MHz");  // the later test wins
  // With class number 0, PSect falls back to the digit "1" instead of the class letter "A".
  PutU8(in.qvkk, qvkk::kClassNumber.offset, 0);
  EXPECT_EQ(EdiHeader::For(in).Value("psect"), "1");
  // Set refuses keys it does not know, so a misspelt field is caught here.
  EXPECT_FALSE(header.Set("nosuch", "x"));
  ASSERT_TRUE(header.Set("rremarks", "erste Zeile\nzweite Zeile"));
  const std::string path = "/out/empty.EDI";
  // The callback overwrites the writer's header with the one prepared above, which carries the two
  // remark lines.
  ASSERT_EQ(WriteOutputFile(OutputKind::kEdi, in, path, port_, [&](EdiHeader& h) { h = header; }).result,
            OutputResult::kWritten);
  const Reg1Test r = ReadReg1Test(fs_.Text(path));
  // Neither date was set for this log, so TDate is "0;0".
  EXPECT_EQ(r.header.at("TDate"), "0;0");
  // No contacts, so the count part of CQSOs is 0; the second part stays 1.
  EXPECT_EQ(r.header.at("CQSOs"), "0;1");
  EXPECT_EQ(r.header.at("CODXC"), "");
  // The newline in "rremarks" splits the text into separate remark lines.
  EXPECT_EQ(r.remarks, (std::vector<std::string>{"erste Zeile", "zweite Zeile"}));
  EXPECT_TRUE(r.qsos.empty());
}

TEST(EdiModeTest, ModeCodes) {
  EXPECT_EQ(EdiModeCode("SSB"), '1');
  EXPECT_EQ(EdiModeCode("CW"), '2');
  EXPECT_EQ(EdiModeCode("AM"), '5');
  EXPECT_EQ(EdiModeCode("FM"), '6');
  EXPECT_EQ(EdiModeCode("RTTY"), '7');
  EXPECT_EQ(EdiModeCode("PR"), '0');
  // The mode must match exactly: a trailing blank makes "SSB " unknown, and unknown modes map to
  // '0', as "PR" does.
  EXPECT_EQ(EdiModeCode("SSB "), '0');
}

class EdiOfContestG : public ContestGLogTest {};

// Contest g's robots take one file per band: each worked band gives its
// file, which the reader and the robot's check take, and the files together
// hold every contact once. Without a band a log of several bands gives none.
TEST_F(EdiOfContestG, EachBandGivesAFileTheReaderAndTheCheckTake) {
  PutText(in_.qvkk, qvkk::kOwnCall, "DF0NS");
  PutI32(in_.qvkk, qvkk::kDateFrom.offset, *DayNumberFromDate(2008, 11, 15));
  PutI32(in_.qvkk, qvkk::kDateTo.offset, *DayNumberFromDate(2008, 11, 16));
  std::size_t all = 0;
  std::set<std::string> calls_and_bands;
  // Bands 'k', 'l' and 'm' appear in the expected PBand values as 144 MHz, 432 MHz and "1,3 GHz".
  for (const char band : {'k', 'l', 'm'}) {
    // edi_band limits the output to the contacts of that one band.
    in_.edi_band = band;
    const std::string path = std::string("/out/g-") + band + ".EDI";
    const std::string text = Write(OutputKind::kEdi, in_, path);
    const Reg1Test r = ReadReg1Test(text);
    // CheckEdiFile is a second, independent check; each problem it finds carries its line number
    // and text.
    const EdiCheck check = CheckEdiFile(text);
    std::string problems;
    for (const EdiProblem& p : check.problems) problems += std::to_string(p.line) + ": " + p.text + "\n";
    EXPECT_TRUE(check.ok()) << band << ":\n" << problems;
    EXPECT_EQ(r.header.at("PBand"), band == 'k' ? "144 MHz" : band == 'l' ? "432 MHz" : "1,3 GHz");
    // The first part of CQSOs equals the number of records this band's file holds.
    EXPECT_EQ(r.header.at("CQSOs"), std::to_string(r.qsos.size()) + ";1");
    // The call is field 2 of each record. Joining it with the band lets the same call worked on
    // two bands count twice.
    for (const auto& q : r.qsos) calls_and_bands.insert(q[2] + band);
    all += r.qsos.size();
  }
  // The per-band files hold 10 records together, and the 10 distinct call-and-band keys show that
  // none appears in two files.
  EXPECT_EQ(all, 10u);
  EXPECT_EQ(calls_and_bands.size(), 10u);
  // A band of 0 means no band is chosen. For this multi-band log, the writer then fails, creates
  // no file and says why.
  in_.edi_band = 0;
  const OutputOutcome none = WriteOutputFile(OutputKind::kEdi, in_, "/out/none.EDI", port_);
  EXPECT_EQ(none.result, OutputResult::kFailed);
  EXPECT_FALSE(fs_.Exists("/out/none.EDI"));
  EXPECT_NE(port_.Messages().back().find("je Band"), std::string::npos);
}

// The menu's item for these contests: the header is asked once, each worked
// band gets its own file under the name proposed for it, each file is checked
// as the robot checks it, and the operator is told what the check found.
TEST_F(EdiOfContestG, TheMenuItemAsksTheHeaderOnceAndWritesACheckedFilePerBand) {
  // This host stands in for the dialogs: it accepts the proposed names under /out, never prints,
  // records editor requests and fills two header fields.
  struct Host : OutputHost {
    std::optional<std::string> ChooseSaveFile(std::string_view, std::string_view, std::string_view proposed) override {
      // The post-decrement lets exactly as many save dialogs succeed as saves_left held; after
      // that, each one behaves as if cancelled.
      if (saves_left-- <= 0) return std::nullopt;
      return "/out/" + std::string(proposed);
    }
    std::unique_ptr<PageSink> BeginPrint(int, std::string_view) override { return nullptr; }
    void EndPrint(PageSink&) override {}
    void ShowEditor(const std::string& path) override { editors.push_back(path); }
    // Counting calls here shows that the header dialog runs once for all bands, not once per file.
    void EditEdiHeader(EdiHeader& header, std::string_view) override {
      ++headers_asked;
      header.Set("rname", "Erna M\xFCller");  // spelt out in the files
      header.Set("remail", "df0ns@example.org");
    }
    int saves_left = 2, headers_asked = 0;
    std::vector<std::string> editors;
  } host;
  PutText(in_.qvkk, qvkk::kOwnCall, "DF0NS");
  PutI32(in_.qvkk, qvkk::kDateFrom.offset, *DayNumberFromDate(2008, 11, 15));
  PutI32(in_.qvkk, qvkk::kDateTo.offset, *DayNumberFromDate(2008, 11, 16));
  // One outcome comes back per file written. The file names come from the proposals,
  // "DF0NS-144.EDI" and "DF0NS-432.EDI".
  const std::vector<OutputOutcome> outcomes = RunBandEdiOutputs(in_, host, port_);
  ASSERT_EQ(outcomes.size(), 2u);  // 23 cm not worked: no file
  EXPECT_EQ(host.headers_asked, 1);
  EXPECT_TRUE(host.editors.empty());
  const std::vector<std::pair<std::string, std::string>> files = {
      {"/out/DF0NS-144.EDI", "144 MHz"}, {"/out/DF0NS-432.EDI", "432 MHz"}};
  for (const auto& [path, band] : files) {
    ASSERT_TRUE(fs_.Exists(path)) << path;
    const Reg1Test r = ReadReg1Test(fs_.Text(path));
    EXPECT_EQ(r.header.at("PBand"), band);
    // The name typed in the dialog is not ASCII, and the file carries its ASCII spelling.
    EXPECT_EQ(r.header.at("RName"), "Erna Mueller");
    // The e-mail address set as "remail" is written to the RHBBS field.
    EXPECT_EQ(r.header.at("RHBBS"), "df0ns@example.org");
    const std::vector<Text> messages = port_.Messages();
    // The report for each file begins with "Datei <path> wurde erstellt." and then gives the
    // check's verdict.
    const auto told = std::find_if(messages.begin(), messages.end(), [&](const Text& m) {
      return m.rfind("Datei " + path + " wurde erstellt.", 0) == 0;
    });
    ASSERT_NE(told, messages.end()) << path;
    EXPECT_NE(told->find("fand keinen Fehler"), std::string::npos) << *told;
  }

  EXPECT_FALSE(fs_.Exists("/out/DF0NS-1296.EDI"));

  // Cancelling the first save dialog leaves the second band unwritten.
  host.saves_left = 0;
  // The file is removed so that the second run can be seen not to write it again.
  fs_.Remove("/out/DF0NS-432.EDI");
  // With no save allowed, the first band's dialog returns nothing and the run stops, so no
  // outcomes are reported and no band gets a file.
  EXPECT_TRUE(RunBandEdiOutputs(in_, host, port_).empty());
  EXPECT_FALSE(fs_.Exists("/out/DF0NS-432.EDI"));
}

// A header text the robots cannot take is named with its field, by the
// header itself (the dialog refuses to close on it) and by the writer.
TEST_F(EdiOfContestG, AHeaderTextWithoutAnAsciiFormIsNamedWithItsField) {
  // A single band is chosen, as the per-band files of this contest need.
  in_.edi_band = 'k';
  EdiHeader h = EdiHeader::For(in_);
  // The contest-g header asks for ASCII-only text; contest 8's does not, as the last check shows.
  EXPECT_TRUE(h.ascii_only());
  h.Set("rname", "Jos\xE9 \xD6zt\xFCrk");  // accents and umlauts have a form
  h.Set("rremarks", "IC-9700\n10 Element Yagi");
  // An empty text means every field can be written in ASCII, including both lines of a multi-line
  // remark.
  EXPECT_EQ(h.AsciiProblem(), "");
  h.Set("rcity", "K\xF6ln \x80");  // the euro sign has none
  std::string field;
  // Passing a pointer also returns the key of the failing field. The message names the field by
  // its German label in quotes.
  const Text problem = h.AsciiProblem(&field);
  EXPECT_EQ(field, "rcity");
  EXPECT_NE(problem.find("\"Stadt\""), std::string::npos) << problem;
  h.Set("rcity", "Koeln");
  h.Set("rremarks", "ok\n\x80");
  // The message is the same whether or not the field key is asked for; the key is only an
  // additional output.
  EXPECT_EQ(h.AsciiProblem(&field), h.AsciiProblem());
  EXPECT_EQ(field, "rremarks");

  // Contest 8 keeps its header as typed.
  EXPECT_FALSE(EdiHeader::For(For('8', 1)).ascii_only());
}

}  // namespace
}  // namespace vek
