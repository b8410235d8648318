// The robot's check of an EDI file: a good file written by hand passes;
// each fault put into it alone is found and named with its line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/cp1252.h"
#include "export/edi_check.h"

namespace vek {
namespace {

std::string Good() {
  std::ifstream in(std::string(VEK_EDI_FIXTURES) + "/good.edi", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The good file with its line `line` (1-based) replaced by `with`.
std::string With(int line, const std::string& with) {
  std::string text = Good();
  std::size_t from = 0;
  for (int i = 1; i < line; ++i) from = text.find("\r\n", from) + 2;
  const std::size_t end = text.find("\r\n", from);
  return text.replace(from, end - from, with);
}

std::string Problems(const EdiCheck& c) {
  std::string all;
  for (const EdiProblem& p : c.problems) all += std::to_string(p.line) + ": " + Cp1252ToUtf8(p.text) + "\n";
  return all;
}

// The one problem of a file with one fault: its line and a word of its text.
void ExpectOne(const std::string& file, std::int64_t line, const std::string& says) {
  const EdiCheck c = CheckEdiFile(file);
  ASSERT_EQ(c.problems.size(), 1u) << Problems(c);
  EXPECT_EQ(c.problems[0].line, line) << Problems(c);
  EXPECT_NE(Cp1252ToUtf8(c.problems[0].text).find(says), std::string::npos) << Problems(c);
}

TEST(EdiCheckTest, AGoodFilePassesWithItsCounts) {
  const EdiCheck c = CheckEdiFile(Good());
  EXPECT_TRUE(c.ok()) << Problems(c);
  EXPECT_EQ(c.qso_lines, 5);
  EXPECT_EQ(c.duplicates, 1);
  EXPECT_EQ(c.points, 861);
}

TEST(EdiCheckTest, EachFaultOfTheHeaderIsNamedWithItsLine) {
  ExpectOne(With(4, "XCall=DL0ABC"), 1, "PCall fehlt");
  ExpectOne(With(4, "PCall=DL0"), 4, "PCall ist kein Rufzeichen");
  ExpectOne(With(5, "PWWLo=JO43K"), 5, "PWWLo");
  ExpectOne(With(10, "PBand=145 MHz"), 10, "PBand");
  ExpectOne(With(3, "TDate=20081116;20081115"), 3, "TDate");
  ExpectOne(With(20, "RHBBS=dl1abc at example.org"), 20, "RHBBS");
  ExpectOne(With(24, "SPowe=100 W"), 24, "SPowe");
  ExpectOne(With(21, "MOpe1=DL1ABC;DL2-XYZ"), 21, "MOpe1");
  ExpectOne(With(8, "PAdr2=26129 Oldenburg \xE4"), 8, "7-Bit");
  ExpectOne(With(8, "PAdr2=26129 Oldenb\xC3\xBCrg"), 8, "7-Bit");
}

TEST(EdiCheckTest, EachFaultOfAQsoLineIsNamedWithItsLine) {
  // Lines 41 to 45 are the contacts.
  ExpectOne(With(41, "081115;1412;DL1AAA;2;599;001;599;001;I23;JO42AB;133;;N;;X"), 41, "nicht D");
  ExpectOne(With(42, "081117;1420;DK2BBB;1;59;002;59;014;Y01;JO62MM;288;;N;;"), 42, "Zeitraum von TDate");
  ExpectOne(With(42, "081115;2460;DK2BBB;1;59;002;59;014;Y01;JO62MM;288;;N;;"), 42, "Zeit");
  ExpectOne(With(43, "081115;1431;PA3CCC;2;599;003;599;120;;JO22XX;196;;N"), 43, "13 statt 15 Felder");
  // A locator of five characters: the line's square and distance are lost,
  // which the claimed totals then show as well.
  const EdiCheck five = CheckEdiFile(With(41, "081115;1412;DL1AAA;2;599;001;599;001;I23;JO42A;133;;N;;"));
  ASSERT_FALSE(five.ok());
  EXPECT_EQ(five.problems[0].line, 41);
  EXPECT_NE(Cp1252ToUtf8(five.problems[0].text).find("sechsstelliger Locator"), std::string::npos) << Problems(five);
  // A second contact with DL1AAA not marked: the points it adds break the sums too.
  const EdiCheck dupe = CheckEdiFile(With(44, "081115;1440;DL1AAA;2;599;004;599;002;I23;JO42AB;133;;;;"));
  ASSERT_FALSE(dupe.ok());
  EXPECT_EQ(dupe.problems[0].line, 44);
  EXPECT_NE(Cp1252ToUtf8(dupe.problems[0].text).find("nicht als Doppel-QSO"), std::string::npos) << Problems(dupe);
  // Points that are not the distance (a kilometre off is rounding, two are not).
  const std::string far = With(45, "081116;0905;DF4DDD;1;59;005;57;033;K12;JO31NF;246;;N;;");
  const EdiCheck c = CheckEdiFile(far);
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(c.problems[0].line, 45) << Problems(c);
  EXPECT_NE(Cp1252ToUtf8(c.problems[0].text).find("Entfernung 244 km"), std::string::npos) << Problems(c);
  // A kilometre off is rounding: only the claimed sum then differs.
  ExpectOne(With(45, "081116;0905;DF4DDD;1;59;005;57;033;K12;JO31NF;245;;N;;"), 29, "CQSOP");
}

TEST(EdiCheckTest, ClaimedTotalsMustBeWhatTheLinesGive) {
  ExpectOne(With(28, "CQSOs=5;1"), 28, "CQSOs");
  ExpectOne(With(29, "CQSOP=862"), 29, "CQSOP");
  ExpectOne(With(30, "CWWLs=3;0;1"), 30, "CWWLs");
  ExpectOne(With(37, "CODXC=DF4DDD;JO31NF;244"), 37, "CODXC");
  ExpectOne(With(40, "[QSORecords;4]"), 40, "QSORecords;4");
}

TEST(EdiCheckTest, LineEndsAndDamagedFilesAreNamedNotCrashedOn) {
  std::string lf = Good();
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.replace(at, 2, "\n");
  ExpectOne(lf, 1, "CR LF");
  EXPECT_FALSE(CheckEdiFile("").ok());
  EXPECT_FALSE(CheckEdiFile(std::string(5000, '\0')).ok());
  EXPECT_FALSE(CheckEdiFile("[REG1TEST;1]\r\n[QSORecords;x]\r\n;;;;;;;;;;;;;;\r\n").ok());
  EXPECT_FALSE(CheckEdiFile(std::string(kEdiFileLimit + 1, 'A')).ok());
}

}  // namespace
}  // namespace vek
