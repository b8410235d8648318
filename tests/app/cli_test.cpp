// Runs the real vekcontest-cli binary as a script would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <random>
#include <regex>
#include <cstdio>
#include <sstream>
#include <string>
#include <iterator>
#include <set>
#include <algorithm>
#include <fstream>

#include "rig/rig_daemons.h"

namespace {

struct CliRun {
  int exit_code = -1;
  std::string out;
};

// `raw`: args is a whole shell command (for arguments that need bash's quoting).
CliRun Cli(const std::string& args, bool raw = false) {
  CliRun r;
  const std::string command = (raw ? args : std::string(VEK_CLI_PATH) + " " + args) + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
  const int status = pclose(pipe);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(CliTest, LocatorCentreAndDistance) {
  CliRun r = Cli("locator JO62MM");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "locator: JO62MM\nlongitude: 13.041667\nlatitude: 52.520833\n");

  r = Cli("locator JO62MM JN58TD --json");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out,
            "{\"from\":\"JO62MM\",\"to\":\"JN58TD\",\"distance_km\":496.4,\"bearing_deg\":192.2,"
            "\"stored_distance_km\":496}\n");
  r = Cli("--json locator JO62MM JN58TD");
  EXPECT_NE(r.out.find("\"distance_km\":496.4"), std::string::npos);
  r = Cli("locator JO62MM JN58TD");
  EXPECT_NE(r.out.find("distance_km: 496.40\nbearing_deg: 192.2\n"), std::string::npos);
}

TEST(CliTest, BadLocatorFailsWithExitCodeOne) {
  CliRun r = Cli("locator SO62MM");
  EXPECT_EQ(r.exit_code, 1);
  r = Cli("locator JO62MM X --json");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("\"error\":"), std::string::npos);
}

TEST(CliTest, BandTextAndFrequency) {
  CliRun r = Cli("band 3550 --json");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out,
            "{\"input\":\"3550\",\"recognised_as\":\"frequency\",\"band_code\":\"b\",\"band_name\":\"80 m\","
            "\"compact_name\":\"80m\",\"start_frequency_mhz\":3.5,\"normalised_mhz\":3.55,"
            "\"frequency_band_code\":\"b\"}\n");
  r = Cli("band '70 cm'");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("band_code: l\n"), std::string::npos);
  EXPECT_EQ(r.out.find("normalised_mhz"), std::string::npos);
  r = Cli("band 2");  // a band name wins over 2 MHz
  EXPECT_NE(r.out.find("band_code: k\n"), std::string::npos);
  EXPECT_NE(r.out.find("normalised_mhz: 144.000000\n"), std::string::npos);
  r = Cli("band 144,3");
  EXPECT_NE(r.out.find("recognised_as: frequency\nband_code: k\n"), std::string::npos);
  EXPECT_EQ(Cli("band 145000000").exit_code, 1);
  EXPECT_EQ(Cli("band xyz").exit_code, 1);
}

TEST(CliTest, ModeAndCall) {
  CliRun r = Cli("mode 2xSSB --json");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "{\"input\":\"2xSSB\",\"mode_code\":\"b\",\"mode_name\":\"SSB\"}\n");
  EXPECT_EQ(Cli("mode ft8").exit_code, 1);

  r = Cli("call DL/OE1ABC/P --json");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "{\"call\":\"DL/OE1ABC/P\",\"home_call\":\"OE1ABC\",\"prefix_part\":\"DL\"}\n");
}

TEST(CliTest, UsageErrorsDoNotPretendSuccess) {
  EXPECT_NE(Cli("").exit_code, 0);
  EXPECT_NE(Cli("locator").exit_code, 0);
  EXPECT_NE(Cli("frobnicate").exit_code, 0);
}

}  // namespace

// ---------------------------------------------------------------- check / rebuild

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "base/record_bytes.h"
#include "store/file_manager.h"
#include "store/keys.h"

namespace {

class CliStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vekcliXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    vek::store::FileManager fm;
    ASSERT_EQ(fm.InitFileManager(), 0);
    auto builder = [](vek::ConstBytes r, int k) {
      return k == 1 ? vek::store::LongToKey(vek::GetI32(r, 4)) : vek::PadRight(vek::GetText(r, 8, 11), 10);
    };
    auto* fb = fm.OpenFileBlock(dir_ + "/DEMO", "DEMO", 40, 40, nullptr, 2, builder);
    fm.DefineKey(fb, 1, 5, false);
    fm.DefineKey(fb, 2, 10, true);
    fm.SetAutoNumber(fb, 1, 4);
    for (int i = 0; i < 300; ++i) {
      fm.ClearRecord(fb);
      vek::PutText(fm.RecordBuffer(fb), 8, 11, "CALL" + std::to_string(i % 40));
      ASSERT_EQ(fm.AddRecord(fb), 0);
    }
    ASSERT_EQ(fm.FindKey(fb, 1, vek::store::LongToKey(10)), 0);
    ASSERT_EQ(fm.DeleteRecord(fb), 0);
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  CliRun InDir(const std::string& args) { return Cli("--json " + args + " --data-dir " + dir_); }
  void SetByte(const std::string& file, long offset, char value) {
    std::fstream f(dir_ + "/" + file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    f.put(value);
  }

  std::string dir_;
};

TEST_F(CliStoreTest, CheckReportsACleanFile) {
  CliRun r = Cli("check DEMO --data-dir " + dir_ + " --json");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("\"clean\":true,\"record_length\":40,\"records_in_use\":299,\"deleted\":1"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("{\"key\":2,\"length\":10,\"duplicates\":true,\"entries\":299"), std::string::npos) << r.out;
  EXPECT_EQ(Cli("check NOPE --data-dir " + dir_).exit_code, 1);
}

TEST_F(CliStoreTest, CheckFindsDamageAndRebuildMendsIt) {
  SetByte("DEMO.DAT", 20, 1);           // marked as being changed
  SetByte("DEMO.DAT", 40 * 5 + 2, 7);   // record 5 neither in use nor deleted
  CliRun r = InDir("check DEMO");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("being changed"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("record 5 is neither in use nor deleted"), std::string::npos) << r.out;
  r = InDir("rebuild DEMO");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("\"clean\":true"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"records_in_use\":298"), std::string::npos) << r.out;  // record 5 was no record any more
  EXPECT_EQ(InDir("check DEMO").exit_code, 0);
}

TEST_F(CliStoreTest, RebuildWithoutKeysChangesNothing) {
  std::remove((dir_ + "/DEMO.IX").c_str());
  CliRun r = InDir("rebuild DEMO");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Nothing was changed"), std::string::npos) << r.out;
  std::ifstream dat(dir_ + "/DEMO.DAT", std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<long>(dat.tellg()), 40L * 301);
}

}  // namespace

// ---------------------------------------------------------------- contest

#include <nlohmann/json.hpp>

namespace {

nlohmann::json ContestJson(const std::string& args) {
  const CliRun r = Cli("contest " + args + " --json");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  return nlohmann::json::parse(r.out, nullptr, false);
}

TEST(CliContestTest, ContestGFromTheStationsValues) {
  const auto j = ContestJson("g --own-locator JO62MM --own-dok I38 --date-from 21.11.2009 --class 1");
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["ContestTitle"], "UKW Nordsee-Contest 2009");
  EXPECT_EQ(j["SentValue2"], "JO62");
  EXPECT_EQ(j["SentValue3"], "I38");
  EXPECT_EQ(j["Bands"], nlohmann::json::parse(R"(["k","l","m"])"));
  EXPECT_EQ(j["MultiplierKinds"], nlohmann::json::parse("[4,5]"));
  EXPECT_EQ(j["OutputItems"], nlohmann::json::parse("[1,2,4,5,6,7,10]"));
  EXPECT_EQ(j["Classes"][1]["Description"], "Sektion B - Stationen au\xC3\x9F" "erhalb DARC-Distrikt I");
  EXPECT_EQ(j["BandSchedule"][2]["Bands"], nlohmann::json::parse(R"(["m"])"));
  EXPECT_EQ(j["HomeRegion"]["Districts"], nlohmann::json::parse(R"(["I"])"));
  EXPECT_EQ(j["TotalsInExtraRecord"], false);
}

TEST(CliContestTest, ClassesTodayAndQuestions) {
  auto j = ContestJson("V --class 10");
  EXPECT_TRUE(j["Modes"].empty());
  EXPECT_TRUE(j["Bands"].empty());
  EXPECT_EQ(j["HomeRegion"]["Doks"][1], "");  // the empty second entry keeps its place
  EXPECT_EQ(j["HomeRegion"]["Doks"][2], "MVP");
  j = ContestJson("N --today 03.03.2010");
  EXPECT_EQ(j["StartDate"], "03.03.2010");
  j = ContestJson("P --extra -1");
  EXPECT_EQ(j["SentValue1"], "XX");
  j = ContestJson("Y --extra 2");
  EXPECT_EQ(j["SentFieldsShown"], 1);
  j = ContestJson("Z --answer");
  EXPECT_EQ(j["SentValue2"], "IPA");
  EXPECT_EQ(j["TotalsInExtraRecord"], true);
  j = ContestJson("H");
  EXPECT_EQ(j["EnglishMessages"], true);
}

TEST(CliContestTest, RefusesUnknownCodesAndBadDates) {
  EXPECT_EQ(Cli("contest M").exit_code, 1);
  EXPECT_EQ(Cli("contest gg").exit_code, 1);
  EXPECT_EQ(Cli("contest g --date-from 31.02.2009").exit_code, 1);
  EXPECT_EQ(Cli("contest g --today 2009-01-01").exit_code, 1);
}

}  // namespace

// ---------------------------------------------------------------- catalogue

namespace {

class CliCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vekcatXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  CliRun In(const std::string& args) { return Cli(args + " --data-dir " + dir_); }
  std::string dir_;
};

TEST_F(CliCatalogueTest, NewLogAppearsInLogsWithTheDefinitionsDates) {
  CliRun r = In("new-log --name 'Nordsee 2008' --call DL1ABC --locator JO43KD --dok I38 --class 1 "
                "--postcode-town '26129 Oldenburg' --json");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  r = In("logs --json");
  ASSERT_EQ(r.exit_code, 0);
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["count"], 1);
  EXPECT_EQ(j["logs"][0]["name"], "Nordsee 2008");
  EXPECT_EQ(j["logs"][0]["date_from"], "15.11.2008");
  EXPECT_EQ(j["logs"][0]["date_to"], "16.11.2008");
  EXPECT_EQ(j["logs"][0]["class_name"], "Sektion A");
  EXPECT_EQ(j["logs"][0]["own_call"], "DL1ABC");
  r = In("check QVKK --json");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("\"clean\":true"), std::string::npos);
  EXPECT_EQ(In("check QVKZ").exit_code, 0);
  EXPECT_EQ(In("check QVSETUP").exit_code, 0);
}

TEST_F(CliCatalogueTest, RefusalsCarryTheSetupsMessage) {
  CliRun r = In("new-log --name X --class 1 --json");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Angabe der Postleitzahl und des Ortes notwendig."), std::string::npos) << r.out;
  // Without a DOK the setup asks; without --yes the answer is no.
  r = In("new-log --name X --class 1 --call DL1ABC --locator JO43KD --postcode-town '26129 Oldenburg' --json");
  EXPECT_EQ(r.exit_code, 1);
  r = In("new-log --name X --class 1 --call DL1ABC --locator JO43KD --postcode-town '26129 Oldenburg' --yes");
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

TEST_F(CliCatalogueTest, DeleteLogNeedsYesAndRemovesIt) {
  ASSERT_EQ(In("new-log --name A --call DL1ABC --locator JO43KD --dok I38 --class 2 --postcode-town '1 X'").exit_code, 0);
  EXPECT_EQ(In("delete-log 1").exit_code, 1);
  EXPECT_EQ(In("delete-log 7 --yes").exit_code, 1);
  CliRun r = In("delete-log 1 --yes --json");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("\"deleted\":true"), std::string::npos);
  r = In("logs --json");
  EXPECT_NE(r.out.find("\"count\":0"), std::string::npos) << r.out;
  EXPECT_EQ(In("check QVKK").exit_code, 0);
}

TEST_F(CliCatalogueTest, RebuildOfAKnownFileUsesItsKeyBuilder) {
  ASSERT_EQ(In("new-log --name A --call DL1ABC --locator JO43KD --dok I38 --class 2 --postcode-town '1 X'").exit_code, 0);
  ASSERT_EQ(In("new-log --name B --call DL1ABC --locator JO43KD --dok I38 --class 1 --postcode-town '1 X'").exit_code, 0);
  std::remove((dir_ + "/QVKK.IX").c_str());
  CliRun r = In("rebuild QVKK --json");  // a known layout: no salvaged keys needed
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("\"records_in_use\":2"), std::string::npos);
  r = In("logs --json");
  EXPECT_NE(r.out.find("\"count\":2"), std::string::npos) << r.out;
}

}  // namespace

// ---------------------------------------------------------------- logs' data sets

#include "logging/contest_log.h"
#include "logging/qso_record.h"

namespace {

TEST(CliLogFileTest, CheckVerifiesTheKeyTextsOfAContestLog) {
  char pattern[] = "/tmp/veklogXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  {
    vek::store::FileManager fm;
    ASSERT_EQ(fm.InitFileManager(), 0);
    vek::SuiteFiles files(fm);
    vek::store::FileBlockSpec spec = vek::qso::LogSpec(3);
    spec.file_name = dir + "/QVLK0003";
    vek::store::FileBlock* fb = files.OpenSpec(spec);
    ASSERT_NE(fb, nullptr);
    for (int i = 0; i < 120; ++i) {
      fm.ClearRecord(fb);
      vek::PutText(fm.RecordBuffer(fb), vek::qso::kCall, "DL" + std::to_string(i) + "AB/P");
      vek::PutI32(fm.RecordBuffer(fb), vek::qso::kDate.offset, 149338);
      vek::PutI32(fm.RecordBuffer(fb), vek::qso::kTime.offset, i * 60);
      ASSERT_EQ(fm.AddRecord(fb), 0);
    }
  }
  EXPECT_EQ(Cli("check QVLK0003 --data-dir " + dir).exit_code, 0);
  // A call changed behind the index's back: key 2, 6 and 9 no longer match.
  {
    std::fstream f(dir + "/QVLK0003.DAT", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(216 * 7 + 9);
    f.put('X');
  }
  const CliRun r = Cli("check QVLK0003 --json --data-dir " + dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("key text"), std::string::npos) << r.out;
  EXPECT_EQ(Cli("rebuild QVLK0003 --data-dir " + dir).exit_code, 0);
  EXPECT_EQ(Cli("check QVLK0003 --data-dir " + dir).exit_code, 0);
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace

// ---------------------------------------------------------------- reference tables

namespace {

TEST(CliReferenceTest, ImportTheCountryFileAndLookUpCalls) {
  if (!std::ifstream("/usr/share/hamradio-files/cty.dat")) GTEST_SKIP() << "hamradio-files is not installed";
  char pattern[] = "/tmp/vekrefXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  CliRun r = Cli("import-cty /usr/share/hamradio-files/cty.dat --json --data-dir " + dir);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const auto counts = nlohmann::json::parse(r.out);
  EXPECT_GT(counts["prefixes"].get<int>(), 5000);
  r = Cli("prefix DL1ABC --json --data-dir " + dir);
  EXPECT_EQ(r.exit_code, 0);
  const auto dl = nlohmann::json::parse(r.out);
  EXPECT_EQ(dl["dxcc_prefix"], "DL");
  EXPECT_EQ(dl["prefix"], "DL1");
  EXPECT_EQ(dl["continent"], "EU");
  EXPECT_EQ(dl["dxcc_number"], 230);
  EXPECT_EQ(nlohmann::json::parse(Cli("prefix K1XX --json --data-dir " + dir).out)["dxcc_prefix"], "K");
  EXPECT_EQ(Cli("prefix 0 --data-dir " + dir).exit_code, 1);
  // A batch: one result per line, the same as single lookups; a call not
  // found is a result there, not a failure.
  r = Cli("printf 'dl1abc\\n\\nK1XX\\r\\n0\\n' | " + std::string(VEK_CLI_PATH) + " prefix --stdin --data-dir " + dir,
          true);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out,
            "DL1ABC\tfound\tDL1\tEU\t230\tFed. Rep. of Germany\n"
            "K1XX\tfound\tK1\tNA\t291\tUnited States of America\n"
            "0\tnot_found\n");
  r = Cli("printf 'DL1ABC\\nK1XX\\n' | " + std::string(VEK_CLI_PATH) + " prefix --stdin --json --data-dir " + dir,
          true);
  std::istringstream lines(r.out);
  std::string line;
  std::vector<nlohmann::json> objects;
  while (std::getline(lines, line)) objects.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0], dl);
  EXPECT_EQ(objects[1]["dxcc_prefix"], "K");
  EXPECT_EQ(Cli("prefix DL1ABC --stdin --data-dir " + dir + " < /dev/null").exit_code, 1);
  EXPECT_EQ(Cli("check QVPREFIX --data-dir " + dir).exit_code, 0);
  EXPECT_EQ(Cli("check QVPREFEE --data-dir " + dir).exit_code, 0);
  r = Cli("import-calls /usr/share/hamradio-files/WAG_call_history.txt --json --data-dir " + dir);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_GT(nlohmann::json::parse(r.out)["calls"].get<int>(), 3000);
  EXPECT_EQ(Cli("check QVCALL --data-dir " + dir).exit_code, 0);
  EXPECT_EQ(Cli("import-cty /nonexistent/cty.dat --data-dir " + dir).exit_code, 1);
  std::system(("rm -rf " + dir).c_str());
}

// A program that keeps `prefix --stdin` open, sends a call and waits for its
// answer: the answer comes without the input being closed, a new import of
// the country file is not kept waiting by the idle batch, and the next
// answer follows the new tables.
TEST(CliReferenceTest, ABatchAnswersEachCallAtOnceAndLetsANewImportIn) {
  char pattern[] = "/tmp/vekpfxXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string first = std::string(VEK_TEST_DATA) + "/reference/cty.dat", second = dir + "/cty2.dat";
  std::ofstream(second) << "Germany:                  14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
                           "    DA,DB,DC,DD,DF,DG,DH,DJ,DK,DL,DM,DO;\n"
                           "England:                  14:  27:  EU:   52.77:     1.47:     0.0:  G:\n"
                           "    2E,G,M,=DL1ABC;\n";
  ASSERT_EQ(Cli("import-cty " + first + " --data-dir " + dir).exit_code, 0);

  int to_child[2], from_child[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(from_child), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) close(fd);
    execl(VEK_CLI_PATH, VEK_CLI_PATH, "prefix", "--stdin", "--data-dir", dir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  // One answer line, waited for at most ten seconds.
  const auto ask = [&](const std::string& call) {
    const std::string line = call + "\n";
    if (write(to_child[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) return std::string("?");
    std::string answer;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answer.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd p{from_child[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[512];
      const ssize_t n = read(from_child[0], buf, sizeof buf);
      if (n <= 0) break;
      answer.append(buf, static_cast<std::size_t>(n));
    }
    return answer;
  };
  EXPECT_EQ(ask("DL1ABC"), "DL1ABC\tfound\tDL1\tEU\t230\tGermany\n");
  EXPECT_EQ(ask("G4XYZ"), "G4XYZ\tfound\tG4\tEU\t223\tEngland\n");
  // The batch waits for its next line, holding nothing a writer needs.
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(Cli("import-cty " + second + " --data-dir " + dir).exit_code, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
  const std::string now = ask("DL1ABC");
  EXPECT_EQ(now.substr(now.size() - std::string("\tEngland\n").size()), "\tEngland\n") << now;
  EXPECT_EQ(ask("DL2XYZ"), "DL2XYZ\tfound\tDL2\tEU\t230\tGermany\n");
  close(to_child[1]);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(from_child[0]);
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace

// ---------------------------------------------------------------- logging contacts

namespace {

class CliLoggingTest : public CliCatalogueTest {
 protected:
  void SetUp() override {
    CliCatalogueTest::SetUp();
    ASSERT_EQ(In("new-log --name 'Nordsee 2008' --call DL1ABC --locator JO43KD --dok I38 --class 1 "
                 "--postcode-town '26129 Oldenburg'")
                  .exit_code,
              0);
  }
  nlohmann::json Json(const std::string& args, int expected_exit = 0) {
    const CliRun r = In(args + " --json");
    EXPECT_EQ(r.exit_code, expected_exit) << args << "\n" << r.out;
    return nlohmann::json::parse(r.out.empty() ? "{}" : r.out);
  }
};

TEST_F(CliLoggingTest, ContactsAreScoredAndRefusedAsInTheEntryWindow) {
  auto j = Json("add-qso 1 --call DL2XYZ --date 15.11.2008 --time 14:12 --mode SSB --rcvd2 001 --rcvd3 JO42AB "
                "--rcvd4 I23");
  EXPECT_EQ(j["saved"], true);
  EXPECT_EQ(j["serial"], 1);
  EXPECT_EQ(j["time"], "14:12:00");
  EXPECT_EQ(j["sent"], "59 001/JO43/I38");
  EXPECT_EQ(j["points"], 2);
  EXPECT_EQ(j["multiplier_1"], "JO42");
  EXPECT_EQ(j["multiplier_2"], "I23");
  // The same station on the same band and mode is refused with the rule's message.
  j = Json("add-qso 1 --call DL2XYZ/P --date 15.11.2008 --time 14:13 --mode SSB --rcvd2 002 --rcvd3 JO42AB", 1);
  EXPECT_EQ(j["saved"], false);
  EXPECT_EQ(j["error"], "Call DL2XYZ bereits auf Band/Mode vorhanden");
  // An implausible call is refused without a message of its own.
  j = Json("add-qso 1 --call DL1 --date 15.11.2008 --time 14:14 --rcvd2 003 --rcvd3 JO42AB", 1);
  EXPECT_EQ(j["saved"], false);
  // A special DOK on 70 cm.
  j = Json("add-qso 1 --call DL3ABC --date 16.11.2008 --time 09:00 --band 70cm --rcvd2 004 --rcvd3 JO52AA "
           "--rcvd4 DVI");
  EXPECT_EQ(j["serial"], 2);
  EXPECT_EQ(j["band"], "70 cm");
  EXPECT_EQ(j["points"], 12);
  j = Json("totals 1");
  // Numbers for scripts, and the dialog's texts beside them.
  EXPECT_EQ(j["qsos"], 2);
  EXPECT_EQ(j["multipliers"], 4);
  EXPECT_EQ(j["points"], 14);
  EXPECT_EQ(j["score"], 56);
  EXPECT_EQ(j["qsos_text"], "2 QSO");
  EXPECT_EQ(j["multipliers_text"], "4 Multi x");
  EXPECT_EQ(j["points_text"], "14 Punkte =");
  EXPECT_EQ(j["score_text"], "56 Pkt.");
  EXPECT_EQ(j["bands"][1]["points"], 12);
  // A recount from the contacts gives the stored totals again.
  const auto again = Json("recount 1");
  EXPECT_EQ(again["bands"], j["bands"]);
  EXPECT_EQ(In("check QVLK0001").exit_code, 0);
}

TEST_F(CliLoggingTest, CorrectionsAndDeletionsRecountAsTheListDoes) {
  Json("add-qso 1 --call DL2XYZ --date 15.11.2008 --time 14:12 --mode SSB --rcvd2 001 --rcvd3 JO42AB --rcvd4 I23");
  Json("add-qso 1 --call DL3ABC --date 15.11.2008 --time 14:20 --mode SSB --rcvd2 002 --rcvd3 JO52AA --rcvd4 DVI");
  // Only the name: rewritten, nothing to recount.
  auto j = Json("edit 1 1 --name Hans");
  EXPECT_EQ(j["rescored"], false);
  // The band: both bands are counted anew and stored.
  j = Json("edit 1 2 --band '70 cm'");
  EXPECT_EQ(j["rescored"], true);
  EXPECT_EQ(j["band"], "70 cm");
  auto t = Json("totals 1");
  EXPECT_EQ(t["bands"][0]["qsos"], 1);
  EXPECT_EQ(t["bands"][1]["qsos"], 1);
  EXPECT_EQ(t["bands"][1]["points"], 12);
  // Deleting needs --yes; contest g keeps its serial numbers.
  EXPECT_EQ(In("delete-qso 1 1").exit_code, 1);
  j = Json("delete-qso 1 1 --yes");
  EXPECT_EQ(j["deleted"], true);
  t = Json("totals 1");
  EXPECT_EQ(t["qsos"], 1);
  EXPECT_EQ(Json("edit 1 2 --name X")["serial"], 2);
  EXPECT_EQ(In("edit 1 1 --name X").exit_code, 1);  // gone
  EXPECT_EQ(In("check QVLK0001").exit_code, 0);
}

TEST_F(CliLoggingTest, UnknownLogsBandsAndDatesAreRefused) {
  EXPECT_EQ(In("add-qso 9 --call DL2XYZ").exit_code, 1);
  EXPECT_EQ(In("add-qso 1 --call DL2XYZ --band 80m").exit_code, 1);
  EXPECT_EQ(In("add-qso 1 --call DL2XYZ --date 32.11.2008").exit_code, 1);
  EXPECT_EQ(In("totals 9").exit_code, 1);
}

}  // namespace

// ---------------------------------------------------------------- outputs

namespace {

std::string ReadFile(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) out.append(buf.data(), n);
    std::fclose(f);
  }
  return out;
}

// Calls of a csv export, one per row (rows start with the date).
std::vector<std::string> CsvCalls(const std::string& text) {
  std::vector<std::string> calls;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ';');) fields.push_back(cell);
    if (fields.size() > 2) calls.push_back(fields[2]);
  }
  return calls;
}

class CliExportTest : public CliLoggingTest {
 protected:
  void SetUp() override {
    CliLoggingTest::SetUp();
    Json("add-qso 1 --call DL2XYZ --date 15.11.2008 --time 14:12 --mode SSB --rcvd2 001 --rcvd3 JO42AB --rcvd4 I23");
    Json("add-qso 1 --call DL3ABC --date 16.11.2008 --time 09:00 --band 70cm --rcvd2 002 --rcvd3 JO52AA "
         "--rcvd4 DVI");
  }
};

// A correction or a deletion that moves a multiplier to another contact
// moves its mark too: the row that now brings the new value shows it in the
// list's multiplier column, as a save would have marked it.
TEST_F(CliLoggingTest, AMultiplierACorrectionOrDeletionMovesIsShownOnItsNewRow) {
  for (const char* qso : {"DL2XYZ --time 14:10 --rcvd4 I23", "DL2XYY --time 14:11 --rcvd4 I23"})
    ASSERT_EQ(In(std::string("add-qso 1 --call ") + qso + " --date 15.11.2008 --mode SSB --rcvd2 001 --rcvd3 JO42AB")
                  .exit_code, 0);
  ASSERT_EQ(In("edit 1 2 --rcvd4 I24").exit_code, 0);
  const std::string out = dir_ + "/log.csv";
  ASSERT_EQ(In("export csv 1 --out " + out).exit_code, 0);
  EXPECT_EQ(ReadFile(out),
            "DATE  ;UTC ;CALL    ;BAND;MODE  ;SENT             ;RCVD               ;Loc   ;DOK  ;P\r\n"
            "151108;14:10;DL2XYZ;2;SSB;59  001/JO43/I38 ;59  001/JO42AB/I23 ;JO42  ;I23  ;2\r\n"
            "151108;14:11;DL2XYY;2;SSB;59  002/JO43/I38 ;59  001/JO42AB/I24 ;      ;I24  ;2\r\n");
  // The first contact goes: its locator field is first brought by the second.
  ASSERT_EQ(In("delete-qso 1 1 --yes").exit_code, 0);
  ASSERT_EQ(In("export csv 1 --out " + out).exit_code, 0);
  EXPECT_EQ(ReadFile(out),
            "DATE  ;UTC ;CALL    ;BAND;MODE  ;SENT             ;RCVD               ;Loc   ;DOK  ;P\r\n"
            "151108;14:11;DL2XYY;2;SSB;59  002/JO43/I38 ;59  001/JO42AB/I24 ;JO42  ;I24  ;2\r\n");
  EXPECT_EQ(Json("recount 1")["multipliers"], 2);
}

TEST_F(CliExportTest, EveryKindIsWrittenWithItsCountsAndTheClockOfNow) {
  auto j = Json("export summary 1 --out " + dir_ + "/x.SUM --now '20.11.2008 10:00:00'");
  EXPECT_EQ(j["kind"], "summary");
  EXPECT_EQ(j["file"], dir_ + "/x.SUM");
  const std::string sheet = ReadFile(dir_ + "/x.SUM");
  EXPECT_EQ(j["bytes"], sheet.size());
  EXPECT_EQ(j["lines"], std::count(sheet.begin(), sheet.end(), '\n'));
  EXPECT_NE(sheet.find("     Ort: 26129 Oldenburg     Datum: 20.11.2008   Call: DL1ABC\r\n"), std::string::npos);
  EXPECT_NE(sheet.find("          Endergebnis:  14 Punkte x 4 Multi = 56 Punkte\r\n"), std::string::npos);
  EXPECT_FALSE(std::ifstream(dir_ + "/x.SUM.NEU").good());

  for (const char* kind : {"qso-list", "band-list", "multi-check", "elog", "csv"}) {
    j = Json(std::string("export ") + kind + " 1 --out " + dir_ + "/out." + kind);
    EXPECT_EQ(j["bytes"], ReadFile(dir_ + "/out." + kind).size()) << kind;
  }
  // The whole file is the sheet followed by the QSO list.
  Json("export summary 1 --out " + dir_ + "/a --now '20.11.2008 10:00:00'");
  Json("export elog 1 --out " + dir_ + "/b --now '20.11.2008 10:00:00'");
  EXPECT_EQ(ReadFile(dir_ + "/b"), ReadFile(dir_ + "/a") + ReadFile(dir_ + "/out.qso-list"));
  const std::string csv = ReadFile(dir_ + "/out.csv");
  EXPECT_EQ(csv.substr(0, 5), "DATE ");
  EXPECT_NE(csv.find("\r\n151108;14:12;DL2XYZ;2;SSB;"), std::string::npos);
}

// The work file's rename would put a file in the place of whatever the
// name held: the log's own record file, a pipe, a write-protected file.
TEST_F(CliExportTest, TheTargetIsNeverARecordFileAPipeOrAWriteProtectedFile) {
  const std::string log = ReadFile(dir_ + "/QVLK0001.DAT");
  ASSERT_FALSE(log.empty());
  for (const std::string& target : {dir_ + "/QVLK0001.DAT", dir_ + "/qvkk.ix", dir_ + "/QVLK0001.LCK"}) {
    const auto j = Json("export csv 1 --out " + target, 1);
    EXPECT_NE(j["error"].get<std::string>().find("Daten des Programms"), std::string::npos) << j.dump();
  }
  // Named relative to the data folder, and through a link into it.
  EXPECT_EQ(Cli("cd " + dir_ + " && " VEK_CLI_PATH " export csv 1 --out QVLK0001.DAT", true).exit_code, 1);
  ASSERT_EQ(std::system(("ln -s " + dir_ + "/QVLK0001.DAT " + dir_ + "/elsewhere.csv").c_str()), 0);
  EXPECT_EQ(In("export csv 1 --out " + dir_ + "/elsewhere.csv").exit_code, 1);
  EXPECT_TRUE(ReadFile(dir_ + "/QVLK0001.DAT") == log);
  EXPECT_EQ(Json("totals 1")["qsos"], 2);

  ASSERT_EQ(std::system(("mkfifo " + dir_ + "/pipe").c_str()), 0);
  auto j = Json("export csv 1 --out " + dir_ + "/pipe", 1);
  EXPECT_NE(j["error"].get<std::string>().find("keine gewöhnliche Datei"), std::string::npos) << j.dump();
  EXPECT_EQ(std::system(("test -p " + dir_ + "/pipe").c_str()), 0);

  { std::ofstream(dir_ + "/kept.csv") << "keep"; }
  ASSERT_EQ(std::system(("chmod 0444 " + dir_ + "/kept.csv").c_str()), 0);
  j = Json("export csv 1 --out " + dir_ + "/kept.csv", 1);
  EXPECT_NE(j["error"].get<std::string>().find("schreibgeschützt"), std::string::npos) << j.dump();
  EXPECT_EQ(ReadFile(dir_ + "/kept.csv"), "keep");

  // A link to an ordinary file is written through: the link stays a link.
  ASSERT_EQ(std::system(("mkdir " + dir_ + "/out && ln -s " + dir_ + "/out/real.csv " + dir_ + "/link.csv").c_str()), 0);
  j = Json("export csv 1 --out " + dir_ + "/link.csv");
  EXPECT_EQ(std::system(("test -L " + dir_ + "/link.csv").c_str()), 0);
  EXPECT_EQ(ReadFile(dir_ + "/out/real.csv").substr(0, 5), "DATE ");
}

TEST_F(CliExportTest, EnglishAndTheProposedName) {
  Json("export summary 1 --english --out " + dir_ + "/e.SUM");
  EXPECT_NE(ReadFile(dir_ + "/e.SUM").find("     Address:    "), std::string::npos);
  EXPECT_EQ(Json("export-name summary 1")["proposed_name"], "DL1ABC-Sektion A.SUM");
  EXPECT_EQ(Json("export-name multi-check 1")["proposed_name"], "DL1ABC-Sektion A-multi.txt");
}

TEST_F(CliExportTest, RefusalsWriteNothing) {
  EXPECT_EQ(In("export cabrillo 1 --out " + dir_ + "/c").exit_code, 1);
  EXPECT_EQ(In("export summary 9 --out " + dir_ + "/c").exit_code, 1);
  EXPECT_EQ(In("export summary 1 --out " + dir_ + "/c --now 2008-11-20").exit_code, 1);
  EXPECT_FALSE(std::ifstream(dir_ + "/c").good());
  const auto j = Json("export summary 1 --out " + dir_ + "/no/such/folder/x.SUM", 1);
  EXPECT_NE(j["error"].get<std::string>().find("was not written"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(CliExportTest, AdifExportAndImportIntoASecondLogGiveTheSameTotals) {
  auto j = Json("export adif 1 --rst-only --out " + dir_ + "/log.ADI");
  EXPECT_EQ(j["kind"], "adif");
  const std::string adif = ReadFile(dir_ + "/log.ADI");
  EXPECT_NE(adif.find("<RST_SENT:3>59  <RST_RCVD:3>59  <STX:12>001/JO43/I38 <SRX:14>001/JO42AB/I23"), std::string::npos);
  Json("export adif 1 --out " + dir_ + "/whole.ADI");
  EXPECT_NE(ReadFile(dir_ + "/whole.ADI").find("<RST_SENT:15>59 001/JO43/I38"), std::string::npos);

  ASSERT_EQ(In("new-log --name Back --call DL1ABC --locator JO43KD --dok I38 --class 1 "
               "--postcode-town '26129 Oldenburg'")
                .exit_code,
            0);
  // The program's own file needs no mapping by hand.
  j = Json("import-adif 2 " + dir_ + "/log.ADI --map-same");
  EXPECT_EQ(j["records"], 2);
  EXPECT_EQ(j["tags"][0], "QSO_DATE");
  EXPECT_EQ(j["imported"], 2);
  EXPECT_EQ(j["duplicates"], 0);
  EXPECT_EQ(j["message"], "2 Datens\xC3\xA4tze importiert");
  auto first = Json("totals 1"), second = Json("totals 2");
  EXPECT_EQ(first["bands"], second["bands"]);
  EXPECT_EQ(first["score"], second["score"]);
  EXPECT_GT(second["score"].get<std::int64_t>(), 0);
  // Once more: every record is a duplicate now.
  j = Json("import-adif 2 " + dir_ + "/log.ADI --map-same");
  EXPECT_EQ(j["imported"], 0);
  EXPECT_EQ(j["duplicates"], 2);
  EXPECT_EQ(In("check QVLK0002").exit_code, 0);
}

TEST_F(CliExportTest, ImportRefusesMissingFilesAndUnknownMappings) {
  // The message names the file the operator typed.
  EXPECT_EQ(Json("import-adif 1 " + dir_ + "/none.adi", 1)["error"], "Datei existiert nicht: " + dir_ + "/none.adi");
  Json("export adif 1 --out " + dir_ + "/log.ADI");
  EXPECT_EQ(In("import-adif 1 " + dir_ + "/log.ADI --map CALL=NOSUCH").exit_code, 1);
  EXPECT_EQ(In("import-adif 1 " + dir_ + "/log.ADI --map NOSUCH=CALL").exit_code, 1);
  // Only the call mapped: date, time and band are the entry's own, and every
  // record is either saved or refused by the save check.
  const auto j = Json("import-adif 1 " + dir_ + "/log.ADI --map CALL=CALL --no-check");
  EXPECT_EQ(j["imported"].get<int>() + j["duplicates"].get<int>(), 2);
  EXPECT_EQ(In("check QVLK0001").exit_code, 0);
}

}  // namespace

namespace {

TEST_F(CliCatalogueTest, LogsOfOtherCodesFromTheCompanion) {
  // Codes that are none of the 44 (the suite's own modules have 0, M, W and X).
  for (const char* code : {"X", "M", "0", "gg", "m"})
    EXPECT_EQ(In(std::string("new-log --code ") + code + " --name A --class 1 --call DL1ABC").exit_code, 1) << code;
  EXPECT_EQ(nlohmann::json::parse(In("logs --all --json").out)["count"], 0);
  const CliRun five = In("new-log --code 5 --name FT --class 1 --call DL1ABC --locator JO43KD --dok I38 "
                         "--postcode-town '26129 Oldenburg' --yes --json");
  ASSERT_EQ(five.exit_code, 0) << five.out;
  const auto f = nlohmann::json::parse(five.out);
  EXPECT_EQ(f["code"], "5");
  EXPECT_EQ(f["class_name"], "Klasse A");
  const CliRun eight = In("new-log --code 8 --name AGCW --class 2 --call DL1ABC/P --locator JO43KD --dok I38 "
                          "--date-from 02.05.2009 --date-to 02.05.2009 --postcode-town '26129 Oldenburg' --yes --json");
  ASSERT_EQ(eight.exit_code, 0) << eight.out;
  const int agcw = nlohmann::json::parse(eight.out)["number"];
  ASSERT_EQ(In("new-log --name Nordsee --class 1 --call DL1ABC --locator JO43KD --dok I38 "
               "--postcode-town '26129 Oldenburg'")
                .exit_code,
            0);
  // The main window's list and the whole catalogue.
  EXPECT_EQ(nlohmann::json::parse(In("logs --json").out)["count"], 1);
  const auto all = nlohmann::json::parse(In("logs --all --json").out);
  ASSERT_EQ(all["count"], 3);
  std::set<std::string> codes;
  for (const auto& l : all["logs"]) codes.insert(l["code"].get<std::string>());
  EXPECT_EQ(codes, (std::set<std::string>{"5", "8", "g"}));

  // Logging, totals and the files of a contest-8 log with its own rules.
  const std::string n = std::to_string(agcw);
  ASSERT_EQ(In("add-qso " + n + " --call DL3ABC --date 02.05.2009 --time 10:00 --rcvd2 001 --rcvd4 JO31AA").exit_code, 0);
  ASSERT_EQ(In("add-qso " + n + " --call OE3ABC --date 02.05.2009 --time 10:10 --rcvd2 002 --rcvd4 JN88AA").exit_code, 0);
  EXPECT_EQ(In("totals " + n).exit_code, 0);
  EXPECT_EQ(In("recount " + n).exit_code, 0);
  auto j = nlohmann::json::parse(In("export edi " + n + " --out " + dir_ + "/a.EDI --edi rtrx=IC-9700 --json").out);
  EXPECT_EQ(j["kind"], "edi");
  std::ifstream edi(dir_ + "/a.EDI", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(edi)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\r\nTDate=20090502;20090502\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nSRXEq=IC-9700\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n[QSORecords;2]\r\n090502;1000;DL3ABC;2;599;001;599;001;"), std::string::npos);
  EXPECT_EQ(In("export edi " + n + " --out " + dir_ + "/b.EDI --edi nosuch=1").exit_code, 1);
  EXPECT_EQ(nlohmann::json::parse(In("export stf " + n + " --out " + dir_ + "/a.STF --json").out)["kind"], "stf");
  // Contest g writes EDI from the companion too, one file per band.
  EXPECT_EQ(In("export edi 3 --band 2m --out " + dir_ + "/g.EDI").exit_code, 0);
  EXPECT_EQ(In("delete-log " + n + " --yes").exit_code, 0);
  EXPECT_EQ(nlohmann::json::parse(In("logs --all --json").out)["count"], 2);
}

}  // namespace

namespace {

TEST_F(CliCatalogueTest, ARefusedNewLogLeavesNoLogBehind) {
  // No postcode and town: the setup refuses, after the class was chosen.
  const CliRun r = In("new-log --name A --class 1 --call DL1ABC --locator JO43KD --dok I38 --json");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Angabe der Postleitzahl und des Ortes notwendig."), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(In("logs --all --json").out)["count"], 0);
  // A script that tries again with the missing value creates exactly one log.
  EXPECT_EQ(In("new-log --name A --class 1 --call DL1ABC --locator JO43KD --dok I38 --postcode-town '1 X'").exit_code,
            0);
  EXPECT_EQ(nlohmann::json::parse(In("logs --all --json").out)["count"], 1);
}

}  // namespace

// ---------------------------------------------------------------- several companions, damage, scripts

#include <filesystem>

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Four companions logging into one log at the same time: every contact
// reported saved is in the log once, with a serial number of its own, and
// the files check clean afterwards.
TEST_F(CliLoggingTest, FourCompanionsAtOnceLoseNoContact) {
  constexpr int kWriters = 4, kEach = 12;
  std::string script;
  for (int w = 1; w <= kWriters; ++w) {
    script += "( for i in $(seq 10 " + std::to_string(9 + kEach) + "); do " + std::string(VEK_CLI_PATH) +
              " --data-dir " + dir_ + " add-qso 1 --call DL" + std::to_string(w) + "A$(printf \\\\$(printf %o $((55+i))))" +
              " --date 15.11.2008 --time 14:$i --mode SSB --rcvd2 0$i --rcvd3 JO42AB --json 2>/dev/null; done > " +
              dir_ + "/out" + std::to_string(w) + " ) & ";
  }
  script += "wait";
  ASSERT_EQ(std::system(("bash -c '" + script + "'").c_str()), 0);
  std::set<int> serials;
  std::set<std::string> calls;
  int saved = 0;
  for (int w = 1; w <= kWriters; ++w) {
    std::ifstream in(dir_ + "/out" + std::to_string(w));
    for (std::string line; std::getline(in, line);) {
      const auto j = nlohmann::json::parse(line);
      ASSERT_EQ(j["saved"], true) << line;
      ++saved;
      EXPECT_TRUE(serials.insert(j["serial"].get<int>()).second) << line;
      EXPECT_TRUE(calls.insert(j["call"].get<std::string>()).second) << line;
      // The serial the station gave is the one the log keeps.
      const int serial = j["serial"].get<int>();
      EXPECT_EQ(j["sent"].get<std::string>().substr(3, 3), (serial < 10 ? "00" : "0") + std::to_string(serial))
          << line;
    }
  }
  EXPECT_EQ(saved, kWriters * kEach);
  EXPECT_EQ(*serials.rbegin(), saved);
  const auto check = Json("check QVLK0001");
  EXPECT_EQ(check["clean"], true);
  EXPECT_EQ(check["records_in_use"], saved);
  EXPECT_EQ(Json("check QVKK")["clean"], true);
  EXPECT_EQ(Json("totals 1")["qsos"], saved);
  EXPECT_EQ(Json("logs")["count"], 1);
}

// The last byte of the only catalogue record is cut off: the record is not
// silently gone - its bytes are in the report, the file as it was is kept,
// and the command fails saying so.
// The partner panel's questions from the command line: a list copied in,
// a log typed, the matches with what that log worked, and the history.
TEST_F(CliLoggingTest, PartialAndHistoryAnswerFromTheListsAndTheLogs) {
  const std::string scp = dir_ + "/calls.txt";
  std::ofstream(scp) << "# list\nDL2XYA\nDL2XYZ\nOE/DL2XY\n";
  auto j = Json("import-scp " + scp);
  EXPECT_EQ(j["calls"], 3);
  // A file without calls does not replace the list.
  std::ofstream(dir_ + "/empty.txt") << "# nothing\n";
  EXPECT_EQ(In("import-scp " + dir_ + "/empty.txt").exit_code, 1);
  // Nor does a file of random bytes, in which a line or two may look like a call.
  {
    std::ofstream noise(dir_ + "/noise.bin", std::ios::binary);
    std::uint32_t x = 12345;
    for (int i = 0; i < 200000; ++i) noise.put(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
  }
  const std::string list = ReadFile(dir_ + "/MASTER.SCP");
  EXPECT_NE(Json("import-scp " + dir_ + "/noise.bin", 1)["error"].get<std::string>().find("not a text file"),
            std::string::npos);
  EXPECT_EQ(ReadFile(dir_ + "/MASTER.SCP"), list);
  ASSERT_EQ(Json("add-qso 1 --call DL2XYZ --date 15.11.2008 --time 14:12 --rcvd2 001 --rcvd3 JO42AB --rcvd4 I23")["saved"],
            true);
  j = Json("partial dl2xy --log 1");
  ASSERT_EQ(j["matches"].size(), 3u);
  EXPECT_EQ(j["matches"][0]["call"], "DL2XYA");
  EXPECT_EQ(j["matches"][0]["worked"].size(), 0u);
  EXPECT_EQ(j["matches"][1]["call"], "DL2XYZ");
  EXPECT_EQ(j["matches"][1]["worked"][0], "2m");
  EXPECT_EQ(j["matches"][1]["locator"], "JO42AB");
  EXPECT_EQ(j["matches"][1]["dok"], "I23");
  EXPECT_EQ(j["matches"][2]["call"], "OE/DL2XY");
  EXPECT_EQ(Json("partial XY --log 7", 1)["error"], "there is no log 7 in this folder");
  j = Json("history DL2XYZ/P");
  EXPECT_EQ(j["call"], "DL2XYZ");
  EXPECT_EQ(j["locator"], "JO42AB");
  EXPECT_EQ(j["locator_date"], "15.11.2008");
  EXPECT_EQ(j["dok"], "I23");
  EXPECT_EQ(j["sources"], nlohmann::json::parse(R"(["scp","call_book","logs"])"));
  j = Json("history DL9ZZZ", 1);
  EXPECT_EQ(j["error"], "nothing is known of DL9ZZZ");
}

// The transceiver and the rotator: Hamlib's dummy in the process, rigctld
// and rotctld on a free port, and nothing saved.
TEST_F(CliLoggingTest, RigAndRotateAnswerFromHamlibsDummiesAndDaemons) {
  auto j = Json("rig", 1);
  EXPECT_NE(j["error"].get<std::string>().find("no transceiver"), std::string::npos);
  j = Json("rig --model 1");
  EXPECT_EQ(j["model"], 1);
  EXPECT_GT(j["frequency_hz"].get<double>(), 0);
  EXPECT_FALSE(j["mode"].get<std::string>().empty());
  const int rig_port = vek::rig::testing::FreePort(), rot_port = vek::rig::testing::FreePort();
  vek::rig::testing::Daemon rigctld("rigctld", rig_port), rotctld("rotctld", rot_port);
  ASSERT_TRUE(rigctld.running());
  ASSERT_TRUE(rotctld.running());
  j = Json("rig --host 127.0.0.1:" + std::to_string(rig_port));
  EXPECT_EQ(j["model"], 2);
  EXPECT_EQ(j["frequency_hz"], 145000000.0);
  EXPECT_EQ(j["band_code"], "k");
  j = Json("rotate --to 12 --wait --host 127.0.0.1:" + std::to_string(rot_port));
  EXPECT_EQ(j["target_deg"], 12.0);
  EXPECT_NEAR(j["azimuth_deg"].get<double>(), 12.0, 1.0);
  EXPECT_EQ(Json("rotate --to 400 --model 1", 1)["error"], "--to takes 0 to 360 degrees");
  // A daemon that is not there: a clear error, exit 1.
  j = Json("rig --host 127.0.0.1:" + std::to_string(vek::rig::testing::FreePort()), 1);
  EXPECT_FALSE(j["error"].get<std::string>().empty());
}

// The figures of a typed log: its hours from the period's start, the rates
// at the last contact, ODX, squares and DOKs per band.
TEST_F(CliLoggingTest, StatsShowsHowTheTypedContestWent) {
  for (const char* qso : {"--call DL2XYZ --time 09:05 --rcvd2 001 --rcvd3 JO42AB --rcvd4 I23",
                          "--call DL3AAA --time 09:40 --rcvd2 002 --rcvd3 JO62MM --rcvd4 D01",
                          "--call DL4BBB --time 09:50 --rcvd2 003 --rcvd3 JO62AA --rcvd4 D01"})
    ASSERT_EQ(Json(std::string("add-qso 1 --date 15.11.2008 ") + qso)["saved"], true) << qso;
  const auto j = Json("stats 1");
  // The period starts at 08:30: the contacts lie in its first and second hours.
  const auto& hours = j["qsos_per_hour"];
  ASSERT_GE(hours.size(), 33u);  // 15.11. 08:30 to 16.11. 17:00, begun hours
  EXPECT_EQ(hours[0]["hour"], "15.11.2008 08:30");
  EXPECT_EQ(hours[0]["band"], "all");
  EXPECT_EQ(hours[0]["qsos"], 1);
  EXPECT_EQ(hours[1]["band"], "2m");
  EXPECT_EQ(hours[2]["hour"], "15.11.2008 09:30");
  EXPECT_EQ(hours[2]["qsos"], 2);
  EXPECT_EQ(j["best_hour"]["hour"], "15.11.2008 09:30");
  EXPECT_EQ(j["best_hour"]["qsos"], 2);
  // At 09:50: one contact in the ten minutes before (09:40 is ten minutes back), three in the hour.
  EXPECT_EQ(j["rate_10min"], 6);
  EXPECT_EQ(j["rate_60min"], 3);
  ASSERT_EQ(j["odx"].size(), 1u);
  EXPECT_EQ(j["odx"][0]["band"], "2m");
  EXPECT_EQ(j["odx"][0]["call"], "DL3AAA");  // JO62MM lies further than JO62AA
  EXPECT_GT(j["odx"][0]["distance_km"].get<int>(), 250);
  EXPECT_EQ(j["squares"]["2m"], 2);
  EXPECT_EQ(j["squares"]["all"], 2);
  EXPECT_EQ(j["doks"]["2m"], 2);
  EXPECT_EQ(Json("stats 9", 1)["error"], "there is no log 9 in this folder");
}

TEST_F(CliLoggingTest, ACutRecordFileKeepsItsBytesAndTheCommandSaysSo) {
  const std::string original = ReadBytes(dir_ + "/QVKK.DAT");
  std::filesystem::resize_file(dir_ + "/QVKK.DAT", original.size() - 1);
  const auto j = Json("logs", 1);
  ASSERT_TRUE(j.contains("repairs")) << j.dump();
  EXPECT_NE(j["repairs"][0].get<std::string>().find("QVKK.MSG"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir_ + "/QVKK.BAK"), original.substr(0, original.size() - 1));
  const std::string report = ReadBytes(dir_ + "/QVKK.MSG");
  EXPECT_NE(report.find("cut short"), std::string::npos);
  EXPECT_NE(report.find(original.substr(original.size() - 379 + 4, 40)), std::string::npos);

  // A record length that cannot be: a serious failure, its number, exit 1.
  std::ofstream(dir_ + "/QVKK.DAT", std::ios::binary) << original;
  ASSERT_EQ(Json("logs")["count"], 1);
  std::fstream f(dir_ + "/QVKZ.DAT", std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(12);
  f.put('\x10');
  f.close();
  const auto k = Json("totals 1", 1);
  EXPECT_EQ(k["error_number"], 10020) << k.dump();
  EXPECT_NE(k["error"].get<std::string>().find("QVKZ"), std::string::npos);
}

// A record file that lost its records, or records that do not carry the key
// their index found them under: the command says so, exits 1, writes no
// output from them and changes nothing; the files as they were come back
// whole once the right record file is put back.
TEST_F(CliLoggingTest, RecordsThatDisagreeWithTheirIndexMakeNoOutput) {
  for (int i = 0; i < 40; ++i) {
    char call[8];
    std::snprintf(call, sizeof call, "DL%dA%c", i % 10, 'A' + i / 10);
    ASSERT_EQ(In(std::string("add-qso 1 --call ") + call + " --date 15.11.2008 --time 14:" +
                 (i < 10 ? "0" : "") + std::to_string(i) + " --mode SSB --rcvd2 001 --rcvd3 JO42AB")
                  .exit_code, 0);
  }
  const std::string dat = dir_ + "/QVLK0001.DAT", out = dir_ + "/log.csv";
  const std::string sound = ReadBytes(dat);
  const auto refused = [&](const std::string& what, const std::string& told) {
    std::remove(out.c_str());
    const auto j = Json("export csv 1 --out " + out, 1);
    ASSERT_TRUE(j.contains("disagreements")) << what << ": " << j.dump();
    EXPECT_NE(j["disagreements"][0].get<std::string>().find(told), std::string::npos) << what << ": " << j.dump();
    EXPECT_FALSE(std::filesystem::exists(out)) << what;
  };
  std::filesystem::remove(dat);
  refused("deleted", "QVLK0001.DAT has room for 0 record(s) where its index QVLK0001.IX lists 40");
  std::ofstream(dat, std::ios::binary).close();
  refused("emptied", "lists 40");
  std::ofstream(dat, std::ios::binary) << sound.substr(0, sound.size() / 2);
  refused("cut", "lists 40");
  // A zeroed 4 KB page in the middle (the header stays).
  std::string zeroed = sound;
  std::fill(zeroed.begin() + 4096, zeroed.begin() + std::min<std::size_t>(8192, zeroed.size()), '\0');
  std::ofstream(dat, std::ios::binary) << zeroed;
  refused("zeroed", "does not carry the key");
  EXPECT_EQ(ReadBytes(dat), zeroed);
  // The catalogue's record file gone: its index still names the log.
  std::ofstream(dat, std::ios::binary) << sound;
  const std::string kk = ReadBytes(dir_ + "/QVKK.DAT");
  std::filesystem::remove(dir_ + "/QVKK.DAT");
  const auto logs = Json("logs", 1);
  ASSERT_TRUE(logs.contains("disagreements")) << logs.dump();
  EXPECT_NE(logs["disagreements"][0].get<std::string>().find("QVKK.DAT"), std::string::npos);
  std::ofstream(dir_ + "/QVKK.DAT", std::ios::binary) << kk;
  // Put back, everything is there and nothing was lost on the way.
  const auto written = Json("export csv 1 --out " + out);
  EXPECT_EQ(CsvCalls(ReadFile(out)).size(), 40u) << written.dump();
  EXPECT_EQ(Json("check QVLK0001")["clean"], true);
}

TEST_F(CliCatalogueTest, ImportCallsRefusesWhatIsNoCallListAndKeepsTheOldOne) {
  {
    std::ofstream(dir_ + "/calls.txt") << "DL1ABC,I38\nDK2XX,B01\nOE3ZZ\n";
    std::ofstream(dir_ + "/empty.txt");
    std::ofstream bin(dir_ + "/noise.bin", std::ios::binary);
    for (int i = 0; i < 100000; ++i) bin.put(static_cast<char>((i * 7919) % 256));
  }
  ASSERT_EQ(In("import-calls " + dir_ + "/calls.txt").exit_code, 0);
  for (const std::string input : {"empty.txt", "noise.bin", "."}) {
    const CliRun r = In("import-calls " + dir_ + "/" + input + " --json");
    EXPECT_EQ(r.exit_code, 1) << input;
    EXPECT_NE(r.out.find("\"error\":"), std::string::npos) << input;
  }
  EXPECT_EQ(In("import-cty " + dir_ + "/noise.bin").exit_code, 1);
  const auto check = nlohmann::json::parse(In("check QVCALL --json").out);
  EXPECT_EQ(check["records_in_use"], 3);
  EXPECT_EQ(check["clean"], true);
}

TEST_F(CliCatalogueTest, NewLogRefusesWhatCannotBeACallALocatorOrADokAndLeavesNoLog) {
  for (const std::string bad : {"--call $'DL1\\x01ABC'", "--call 'DL1 ABC'", "--locator JO4", "--locator XX99ZZ",
                                "--dok $'I3\\x7f'", "--name $'A\\tB'"}) {
    const std::string args = "new-log --name A --class 1 --call DL1ABC --locator JO43KD --dok I38 "
                             "--postcode-town '1 X' " + bad + " --json";
    const CliRun r = Cli("bash -c \"" + std::string(VEK_CLI_PATH) + " " + args + " --data-dir " + dir_ + "\"", true);
    EXPECT_EQ(r.exit_code, 1) << bad;
    EXPECT_NE(r.out.find("\"error\":"), std::string::npos) << bad << ": " << r.out;
  }
  EXPECT_EQ(nlohmann::json::parse(In("logs --json").out)["count"], 0);
  const CliRun r = In("prefix ZZZ9 --json");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("\"error\":"), std::string::npos);
}

TEST(CliTest, ArgumentErrorsExitOneWithAnErrorKey) {
  for (const std::string args : {"totals 2147483648", "contest g --class x", "band -inf", "frobnicate",
                                 "locator JO62MM --data-dir /nonexistent/x"}) {
    const CliRun r = Cli(args + " --json");
    EXPECT_EQ(r.exit_code, 1) << args;
    EXPECT_NE(r.out.find("\"error\":"), std::string::npos) << args << ": " << r.out;
  }
  const CliRun r = Cli("contest g --extra " + std::string(5000, 'x') + " --json");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_LT(r.out.size(), 400u);
  EXPECT_EQ(Cli("--help").exit_code, 0);
}

}  // namespace

// ---------------------------------------------------------------- a new data folder

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST_F(CliCatalogueTest, ARefusedSetupLeavesTheStationSettingsAsTheyWere) {
  const auto unchanged = [&](const std::string& dat, const std::string& ix, const char* command) {
    const CliRun r = In(command);
    EXPECT_EQ(r.exit_code, 1) << command << "\n" << r.out;
    EXPECT_TRUE(FileBytes(dir_ + "/QVSETUP.DAT") == dat) << command;
    EXPECT_TRUE(FileBytes(dir_ + "/QVSETUP.IX") == ix) << command;
  };
  // A new folder: the first start makes the settings; a setup without
  // postcode and town, after call, locator, DOK and name were typed, adds nothing.
  ASSERT_EQ(In("logs").exit_code, 0);
  std::string dat = FileBytes(dir_ + "/QVSETUP.DAT"), ix = FileBytes(dir_ + "/QVSETUP.IX");
  ASSERT_FALSE(dat.empty());
  unchanged(dat, ix, "new-log --name A --call DK9ZZ --locator JO31AA --dok Z99 --class 2 --name-of-operator Otto");

  // A folder whose settings hold a station: the dialog starts from them, and
  // each refusal comes after new station data were typed.
  ASSERT_EQ(In("new-log --name A --call DL1ABC --locator JO43KD --dok I38 --class 1 "
               "--postcode-town '26129 Oldenburg' --name-of-operator 'Hans' --street 'Weg 1'").exit_code, 0);
  dat = FileBytes(dir_ + "/QVSETUP.DAT"), ix = FileBytes(dir_ + "/QVSETUP.IX");
  ASSERT_NE(dat.find("26129 Oldenburg"), std::string::npos);
  // no entry class chosen: the check after the station's address
  unchanged(dat, ix, "new-log --name B --call DK9ZZ --locator JO31AA --dok Z99 --postcode-town '12345 Irgendwo' "
                     "--street 'Gasse 9' --name-of-operator Otto");
  // a locator that is none is refused before the setup
  unchanged(dat, ix, "new-log --name B --call DK9ZZ --locator XX --dok Z99 --class 2 --postcode-town '12345 Irgendwo'");
  const auto logs = nlohmann::json::parse(In("logs --json").out);
  EXPECT_EQ(logs["count"], 1);
  // A setup that is saved takes the new station data.
  ASSERT_EQ(In("new-log --name C --call DK9ZZ --locator JO31AA --dok Z99 --class 2 "
               "--postcode-town '12345 Irgendwo'").exit_code, 0);
  EXPECT_NE(FileBytes(dir_ + "/QVSETUP.DAT").find("12345 Irgendwo"), std::string::npos);
}

TEST(CliVersionTest, BothProgramsAnswerVersionWithoutADisplay) {
  CliRun r = Cli("--version");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, std::string("vekcontest-cli ") + VEK_VERSION + "\n");
#ifdef VEK_GUI_PATH
  r = Cli("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " VEK_GUI_PATH " --version", true);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, std::string("vekcontest ") + VEK_VERSION + "\n");
#endif
}

TEST_F(CliCatalogueTest, PrepareGivesANewFolderItsTablesOnceAndVekDataNamesTheFolder) {
  const std::string prepare = std::string("prepare --json --reference ") + VEK_TEST_DATA + "/reference --share " +
                              VEK_SHARE_DATA + " --coastline " + VEK_TEST_DATA + "/map/coast.dat";
  CliRun r = In(prepare);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["prefix_tables"], "imported");
  EXPECT_EQ(j["call_list"], "imported");
  EXPECT_EQ(j["scp"], "imported");
  EXPECT_EQ(j["rules"], "copied");
  EXPECT_EQ(j["help"], "copied");
  EXPECT_EQ(j["coastline"], "copied");
  EXPECT_EQ(FileBytes(dir_ + "/KUESTE.DAT"), FileBytes(std::string(VEK_TEST_DATA) + "/map/coast.dat"));
  EXPECT_EQ(FileBytes(dir_ + "/vekcont.html"), FileBytes(std::string(VEK_SHARE_DATA) + "/vekcont.html"));
  EXPECT_EQ(FileBytes(dir_ + "/nordseeukwR.RTF"), FileBytes(std::string(VEK_SHARE_DATA) + "/nordseeukwR.RTF"));
  EXPECT_EQ(FileBytes(dir_ + "/MASTER.SCP"), FileBytes(std::string(VEK_TEST_DATA) + "/reference/MASTER.SCP"));
  // The tables work: a call of the small country file, the exact call before its prefix.
  r = In("prefix G4ABC --json");
  EXPECT_NE(r.out.find("\"country\":\"England\""), std::string::npos) << r.out;
  r = In("history DK2XY --json");
  EXPECT_NE(r.out.find("\"dok\":\"Z02\""), std::string::npos) << r.out;

  // Again: nothing is touched, not even a help page the user changed.
  { std::ofstream(dir_ + "/vekcont.html") << "mine"; }
  const std::string prefixes = FileBytes(dir_ + "/QVPREFIX.DAT");
  r = In(prepare);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  j = nlohmann::json::parse(r.out);
  for (const char* key : {"prefix_tables", "call_list", "scp", "rules", "help", "coastline"})
    EXPECT_EQ(j[key], "present") << key;
  EXPECT_EQ(FileBytes(dir_ + "/vekcont.html"), "mine");
  EXPECT_EQ(FileBytes(dir_ + "/QVPREFIX.DAT"), prefixes);

  // VEK_DATA names the folder when --data-dir does not.
  r = Cli("env VEK_DATA=" + dir_ + " " VEK_CLI_PATH " prefix G4ABC --json", true);
  EXPECT_NE(r.out.find("\"country\":\"England\""), std::string::npos) << r.out;
}

TEST_F(CliCatalogueTest, PrepareSaysWhatIsMissingAndWhatFailed) {
  const std::string empty = dir_ + "/nothing";
  const std::string data = dir_ + "/data";
  ASSERT_EQ(std::system(("mkdir -p " + empty + " " + data).c_str()), 0);
  CliRun r = Cli("prepare --json --data-dir " + data + " --reference " + empty + " --share " + empty +
                 " --coastline " + empty + "/world.dat");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["prefix_tables"].get<std::string>().rfind("no source", 0), 0u) << r.out;
  EXPECT_EQ(j["help"], "no source");
  EXPECT_EQ(j["coastline"].get<std::string>().rfind("no source", 0), 0u) << r.out;
  // A "coastline" without one point is not taken into the folder.
  { std::ofstream(empty + "/world.dat") << "<html>not found</html>\n"; }
  r = Cli("prepare --json --data-dir " + data + " --reference " + empty + " --share " + empty +
          " --coastline " + empty + "/world.dat");
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(nlohmann::json::parse(r.out)["error"].get<std::string>().find("holds no coast line"), std::string::npos);
  EXPECT_FALSE(std::ifstream(data + "/KUESTE.DAT").good());
  EXPECT_FALSE(std::ifstream(data + "/QVPREFIX.DAT").good());
  // A country file that is no text is refused; the rest is still done.
  { std::ofstream(empty + "/cty.dat", std::ios::binary) << std::string(100, '\0'); }
  { std::ofstream(empty + "/MASTER.SCP") << "DL1ABC\n"; }
  r = Cli("prepare --json --data-dir " + data + " --reference " + empty + " --share " + VEK_SHARE_DATA);
  EXPECT_EQ(r.exit_code, 1) << r.out;
  j = nlohmann::json::parse(r.out);
  EXPECT_NE(j["error"].get<std::string>().find("not a text file"), std::string::npos) << r.out;
  EXPECT_TRUE(std::ifstream(data + "/MASTER.SCP").good());
  EXPECT_TRUE(std::ifstream(data + "/vekcont.html").good());
  EXPECT_FALSE(std::ifstream(data + "/QVPREFIX.DAT").good());
}

}  // namespace

// ---------------------------------------------------------------- input the log cannot hold

namespace {

TEST_F(CliLoggingTest, TextsTheLogCannotHoldAreRefusedAndNothingIsCutUnseen) {
  const std::string contact = "add-qso 1 --call DL2XYZ --date 15.11.2008 --time 14:12 ";
  struct Case {
    std::string options, said;
  };
  const Case cases[] = {
      // 500 characters would fill the exchange and push out locator and DOK
      {"--rcvd2 " + std::string(500, '1') + " --rcvd3 JO42AB --rcvd4 I23", "holds at most 21 characters"},
      {"--rcvd2 0012345678901234 --rcvd3 JO42AB --rcvd4 I23", "länger als 20 Zeichen"},
      {"--rcvd2 001 --rcvd3 JO42AB --rcvd4 'I;02'", "Semikolon"},
      {"--rcvd2 001 --rcvd3 JO42AB --rcvd4 I23 --name \"$(printf 'Hans\\r\\nX')\"", "Steuerzeichen"},
      {"--rcvd2 001 --rcvd3 JO42AB --rcvd4 I23 --freq -5", "keine Frequenz"},
      {"--rcvd2 001 --rcvd3 JO42AB --rcvd4 I23 --freq inf", "keine Frequenz"},
      {"--rcvd2 001 --rcvd3 JO42AB --rcvd4 I23 --freq 1e40", "keine Frequenz"},
  };
  for (const Case& c : cases) {
    const auto j = Json(contact + c.options, 1);
    EXPECT_NE(j.value("error", std::string()).find(c.said), std::string::npos) << c.options << "\n" << j.dump();
  }
  EXPECT_EQ(Json("totals 1")["qsos"], 0);
  // The same contact as it should be is taken, with what was typed whole.
  auto j = Json(contact + "--rcvd2 001 --rcvd3 JO42AB --rcvd4 I23 --name Hans --freq 144,3");
  EXPECT_EQ(j["received"], "599001/JO42AB/I23");
  EXPECT_GT(j["distance_km"].get<int>(), 0);
  EXPECT_EQ(Json("totals 1")["qsos"], 1);
}

TEST_F(CliLoggingTest, ACorrectionTheDialogWouldNotTakeIsRefusedWhole) {
  ASSERT_EQ(Json("add-qso 1 --call DL2XYZ --date 15.11.2008 --time 14:12 --rcvd2 001 --rcvd3 JO42AB --rcvd4 I23")["saved"],
            true);
  const std::pair<std::string, std::string> refused[] = {
      {"--call ''", "kein gültiges Rufzeichen"},
      {"--call \"$(printf 'DL2\\001XY')\"", "Steuerzeichen"},
      {"--mode FOO", "Betriebsart"},
      {"--band 999", "Band"},
      {"--freq inf", "keine Frequenz"},
      {"--date 31.02.2008", "Datum"},
      {"--rcvd4 'I;23'", "Semikolon"},
  };
  for (const auto& [options, said] : refused) {
    const auto j = Json("edit 1 1 " + options, 1);
    EXPECT_NE(j.value("error", std::string()).find(said), std::string::npos) << options << "\n" << j.dump();
  }
  // Nothing of them reached the contact.
  const std::string csv = dir_ + "/after.csv";
  Json("export csv 1 --out " + csv);
  EXPECT_NE(ReadFile(csv).find(";DL2XYZ;"), std::string::npos);
  EXPECT_EQ(ReadFile(csv).find("FOO"), std::string::npos);
  // A correction that is one is taken.
  const auto j = Json("edit 1 1 --mode CW --rcvd4 Z02");
  EXPECT_EQ(j["mode"], "CW");
}

TEST_F(CliCatalogueTest, APeriodThatIsNoneIsRefusedAndAStartAloneMovesTheEnd) {
  const std::string base = "new-log --name X --call DL1ABC --locator JO43KD --dok I38 --class 1 "
                           "--postcode-town '26129 Oldenburg' ";
  auto r = In(base + "--date-from 16.11.2026 --date-to 15.11.2026 --json");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Contest-Ende liegt vor dem Contest-Beginn"), std::string::npos) << r.out;
  r = In(base + "--time-to 99:99 --json");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Ungültige Zeitangabe"), std::string::npos) << r.out;
  r = In("new-log --name X --call DL1ABC --locator JO43KD --dok ABCDEFGHIJKLM --class 1 "
         "--postcode-town '26129 Oldenburg' --json");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(nlohmann::json::parse(In("logs --json").out)["count"], 0);
  // The contest lasts two days: a start alone keeps that.
  r = In(base + "--date-from 14.11.2026 --json");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["date_from"], "14.11.2026");
  EXPECT_EQ(j["date_to"], "15.11.2026");
}

}  // namespace

// ---------------------------------------------------------------- a renumbering killed

namespace {

// The companion as a child process of its own, so that it can be killed.
pid_t StartCli(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv{const_cast<char*>(VEK_CLI_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(VEK_CLI_PATH, argv.data());
    ::_exit(127);
  }
  return pid;
}

// A log of a contest that sends no serial number is renumbered in time order
// when a contact is deleted: the log is emptied and filled again from
// QVLKTEMP. Killed anywhere in that, every command that reads the log after
// it sees the whole log (the deletion in flight done or not), never an empty one.
TEST_F(CliCatalogueTest, ARenumberingKilledAnywhereIsFinishedBeforeAnyCommandReadsTheLog) {
  ASSERT_EQ(In("new-log --code c --name W --class 1 --call DL1ABC --locator JO31AA --dok N01 "
               "--date-from 01.03.2026 --postcode-town '1 X' --yes").exit_code, 0);
  constexpr int kContacts = 400;
  {
    std::ofstream adif(dir_ + "/log.adi");
    adif << "made for the test <EOH>\n";
    for (int i = 0; i < kContacts; ++i) {
      char call[16], time[8], dok[8];
      std::snprintf(call, sizeof call, "DL%dA%c%c", i % 10, 'A' + i / 26 % 26, 'A' + i % 26);
      std::snprintf(time, sizeof time, "%02d%02d", 19 + i / 240, i / 4 % 60);
      std::snprintf(dok, sizeof dok, "N%02d", i % 40);
      adif << "<CALL:" << std::strlen(call) << ">" << call << " <QSO_DATE:8>20260301 <TIME_ON:4>" << time
           << " <BAND:2>2m <MODE:3>SSB <DOK:3>" << dok << " <EOR>\n";
    }
  }
  CliRun r = In("import-adif 1 " + dir_ + "/log.adi --map-same --no-check --json");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  ASSERT_EQ(nlohmann::json::parse(r.out)["imported"], kContacts);

  // A deletion cut short in the middle of its slot's write is repaired with
  // the slot's bytes kept in QVLK0001.MSG, and the command that meets it says
  // so (exit 1); it still reads the whole log.
  const auto count = [&](const std::string& command) {
    const CliRun run = In(command + " --json");
    const auto j = nlohmann::json::parse(run.out);
    EXPECT_TRUE(run.exit_code == 0 || (run.exit_code == 1 && j.contains("repairs"))) << command << ": " << run.out;
    return j;
  };
  // One deletion undisturbed, to know how long the renumbering takes here.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(In("delete-qso 1 1 --yes").exit_code, 0);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  int contacts = kContacts - 1;
  ASSERT_EQ(count("totals 1")["qsos"], contacts);

  std::mt19937 rng(20261213);
  for (int round = 0; round < 8; ++round) {
    const pid_t pid = StartCli({"delete-qso", "1", "1", "--yes", "--data-dir", dir_});
    ::usleep(static_cast<useconds_t>(rng() % (took.count() + 1)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Each reading command first, on its own, after the kill: the first
    // one meets the renumbering cut short.
    const char* readers[] = {"totals", "logs", "export-csv", "export-adif", "export-edi", "stats", "rebuild"};
    const std::string reader = readers[round % 7];
    std::int64_t seen = -1;
    if (reader == "totals") seen = count("totals 1")["qsos"];
    if (reader == "logs") seen = count("logs --all")["logs"][0]["qsos"];
    if (reader == "export-csv" || reader == "export-adif" || reader == "export-edi") {
      const std::string kind = reader.substr(7), out = dir_ + "/out." + kind;
      count("export " + kind + " 1 --out " + out);
      const std::string text = ReadFile(out);
      if (kind == "csv") {  // the rows start with the date, the head line does not
        seen = 0;
        for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
          if (text[at] >= '0' && text[at] <= '9') ++seen;
          if (text.find('\n', at) == std::string::npos) break;
        }
      }
      if (kind == "adif") {
        seen = 0;
        for (std::size_t at = 0; (at = text.find("<EOR>", at)) != std::string::npos; ++at) ++seen;
      }
      if (kind == "edi") {
        const std::size_t at = text.find("[QSORecords;");
        seen = at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 12);
      }
    }
    if (reader == "stats") seen = count("stats 1")["doks"]["all"].get<std::int64_t>() > 0 ? contacts : 0;
    if (reader == "rebuild") {
      // Rebuilding half a log is refused, saying why; otherwise the whole log is there.
      const CliRun rebuild = In("rebuild QVLK0001 --json");
      const auto j = nlohmann::json::parse(rebuild.out);
      if (rebuild.exit_code == 1 && j.value("error", std::string()).find("was cut short") != std::string::npos)
        seen = contacts;
      else
        seen = j.value("records_before", -1);
    }
    // The deletion in flight happened or not; nothing else changed.
    EXPECT_TRUE(seen == contacts || seen == contacts - 1)
        << "round " << round << " " << reader << ": " << seen << " of " << contacts;
    // Counted anew from the log itself (which also repairs what a kill left
    // open): again the whole log, one contact less or not.
    const auto recount = count("recount 1");
    ASSERT_TRUE(recount.contains("qsos")) << "round " << round << ": " << recount.dump();
    const std::int64_t now = recount["qsos"];
    EXPECT_TRUE(now == contacts || now == contacts - 1) << "round " << round << ": " << now;
    contacts = static_cast<int>(now);
    const CliRun check = In("check QVLK0001");
    EXPECT_EQ(check.exit_code, 0) << "round " << round << ": " << check.out;
  }
}

}  // namespace

// ---------------------------------------------------------------- parallel writers on a renumbering log

namespace {


// Two companions adding to a log that renumbers at every change while a
// third deletes its first contact again and again: every contact reported
// saved and not reported deleted is in the log once, every command gets its
// turn (none waits for another until it gives up), and the files check clean.
TEST_F(CliCatalogueTest, TwoWritersAndADeleterOnARenumberingLogLoseNothing) {
  ASSERT_EQ(In("new-log --code c --name W --class 1 --call DL1ABC --locator JO31AA --dok N01 "
               "--date-from 01.03.2026 --postcode-town '1 X' --yes").exit_code, 0);
  for (int i = 0; i < 6; ++i)
    ASSERT_EQ(In("add-qso 1 --call DL9AA" + std::string(1, static_cast<char>('A' + i)) +
                 " --date 01.03.2026 --time 19:00:0" + std::to_string(i) + " --mode SSB").exit_code, 0);
  constexpr int kEach = 12, kDeletes = 6;
  const std::string cli = std::string(VEK_CLI_PATH) + " --data-dir " + dir_;
  std::string script;
  for (int w = 1; w <= 2; ++w) {
    // Writer 1 logs in time order, writer 2 back in time: both ends of the log move.
    const std::string minute = w == 1 ? "$((10+i))" : "$((50-i))";
    script += "( for i in $(seq 1 " + std::to_string(kEach) + "); do " + cli + " add-qso 1 --call DL" +
              std::to_string(w) + "B$(printf \\\\$(printf %o $((64+i)))) --date 01.03.2026 --time 19:" + minute +
              " --mode SSB --json; echo; done > " + dir_ + "/out" + std::to_string(w) + " 2>/dev/null ) & ";
  }
  script += "( for i in $(seq 1 " + std::to_string(kDeletes) + "); do " + cli +
            " delete-qso 1 1 --yes --json; echo; sleep 0.1; done > " + dir_ + "/deleted 2>/dev/null ) & wait";
  ASSERT_EQ(std::system(("bash -c '" + script + "'").c_str()), 0);

  std::multiset<std::string> expected{"DL9AAA", "DL9AAB", "DL9AAC", "DL9AAD", "DL9AAE", "DL9AAF"};
  for (int w = 1; w <= 2; ++w) {
    std::ifstream in(dir_ + "/out" + std::to_string(w));
    int saved = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      const auto j = nlohmann::json::parse(line);
      ASSERT_EQ(j.value("saved", false), true) << line;
      expected.insert(j["call"].get<std::string>());
      ++saved;
    }
    EXPECT_EQ(saved, kEach) << "writer " << w;
  }
  int deletes = 0;
  std::ifstream deleted(dir_ + "/deleted");
  for (std::string line; std::getline(deleted, line);) {
    if (line.empty()) continue;
    const auto j = nlohmann::json::parse(line);
    ASSERT_EQ(j.value("deleted", false), true) << line;
    const auto at = expected.find(j["call"].get<std::string>());
    ASSERT_NE(at, expected.end()) << "deleted twice or never logged: " << line;
    expected.erase(at);
    ++deletes;
  }
  EXPECT_EQ(deletes, kDeletes);

  ASSERT_EQ(In("export csv 1 --out " + dir_ + "/log.csv").exit_code, 0);
  const std::vector<std::string> calls = CsvCalls(ReadFile(dir_ + "/log.csv"));
  EXPECT_EQ(std::multiset<std::string>(calls.begin(), calls.end()), expected);
  EXPECT_EQ(In("check QVLK0001").exit_code, 0);
  const auto totals = nlohmann::json::parse(In("totals 1 --json").out);
  EXPECT_EQ(totals["qsos"], static_cast<int>(expected.size()));
}

}  // namespace

// ---------------------------------------------------------------- a catalogue that lost an entry

namespace {

TEST_F(CliLoggingTest, ALogWhoseCatalogueEntryWasLostIsFoundAndTakenBack) {
  ASSERT_EQ(In("new-log --name Second --call DL1ABC --locator JO43KD --dok I38 --class 2 "
               "--postcode-town '26129 Oldenburg'").exit_code, 0);
  for (int i = 1; i <= 3; ++i)
    ASSERT_EQ(Json("add-qso 2 --call DL" + std::to_string(i) + "XYZ --date 15.11.2008 --time 14:1" + std::to_string(i) +
                   " --rcvd2 00" + std::to_string(i) + " --rcvd3 JO42AB --rcvd4 I23")["saved"], true);
  // The catalogue cut by one byte: the newest entry cannot be kept.
  ASSERT_EQ(::truncate((dir_ + "/QVKK.DAT").c_str(), static_cast<off_t>(ReadFile(dir_ + "/QVKK.DAT").size() - 1)), 0);
  auto j = Json("logs", 1);
  EXPECT_TRUE(j.contains("repairs"));
  EXPECT_EQ(j["without_entry"], nlohmann::json::array({2}));
  EXPECT_EQ(Json("totals 2", 1)["error"], "there is no log 2 in this folder");
  // A new log neither fails on the leftovers nor takes their number.
  j = Json("new-log --name Third --call DL1ABC --locator JO43KD --dok I38 --class 1 --postcode-town '26129 Oldenburg'");
  EXPECT_EQ(j["number"], 3);
  EXPECT_EQ(Json("totals 3")["qsos"], 0);
  // Taken back with its contacts.
  EXPECT_EQ(Json("restore-log 7", 1).count("error"), 1u);
  j = Json("restore-log 2 --name Second");
  EXPECT_EQ(j["number"], 2);
  EXPECT_EQ(j["name"], "Second");
  EXPECT_EQ(Json("recount 2")["qsos"], 3);
  j = Json("logs");
  EXPECT_EQ(j["count"], 3);
  EXPECT_EQ(j["without_entry"], nlohmann::json::array());
  EXPECT_EQ(Json("restore-log 2", 1).count("error"), 1u);
  EXPECT_EQ(In("check QVKK").exit_code, 0);
  EXPECT_EQ(In("check QVKZ").exit_code, 0);
}

}  // namespace

namespace vek {
namespace {

// Every companion command the help page names runs as written, in a data
// folder with log 1 and its contacts (what the page assumes).
TEST_F(CliExportTest, EveryCommandTheHelpPageNamesRuns) {
  const std::string page = ReadFile(std::string(VEK_SHARE_DATA) + "/vekcont.html");
  const std::regex code("<code>vekcontest-cli ([^<]*)</code>");
  int commands = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), code); it != std::sregex_iterator(); ++it) {
    const std::string args = (*it)[1].str();
    const CliRun r = In(args);
    EXPECT_EQ(r.exit_code, 0) << "vekcontest-cli " << args << "\n" << r.out;
    EXPECT_FALSE(r.out.empty()) << args;
    ++commands;
  }
  EXPECT_GE(commands, 5);
  // The page names no command the companion does not have.
  EXPECT_EQ(page.find("store check"), std::string::npos);
}

}  // namespace
}  // namespace vek

namespace vek {
namespace {

// check-edi reads nothing but the file: a good one passes (exit 0), a
// damaged one names its problems with their lines (exit 1).
TEST(CliTest, CheckEdiNamesEachProblemWithItsLine) {
  const std::string good = std::string(VEK_TEST_DATA) + "/edi/good.edi";
  CliRun r = Cli("check-edi " + good + " --json");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["ok"], true);
  EXPECT_EQ(j["qso_lines"], 5);
  EXPECT_EQ(j["points"], 861);
  EXPECT_TRUE(j["problems"].empty());
  const std::string bad = testing::TempDir() + "/bad.edi";
  {
    std::string text = ReadFile(good);
    text.replace(text.find("PBand=144 MHz"), 13, "PBand=2m");
    std::ofstream(bad, std::ios::binary) << text;
  }
  r = Cli("check-edi " + bad + " --json");
  EXPECT_EQ(r.exit_code, 1) << r.out;
  j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["problems"].size(), 1u) << r.out;
  EXPECT_EQ(j["problems"][0]["line"], 10);
  EXPECT_EQ(j["problems"][0]["text"], "PBand ist kein bekanntes Band.");
  r = Cli("check-edi " + bad);
  EXPECT_NE(r.out.find("line 10: PBand ist kein bekanntes Band."), std::string::npos) << r.out;
  EXPECT_EQ(Cli("check-edi " + testing::TempDir() + "/none.edi").exit_code, 1);
  std::remove(bad.c_str());
}

}  // namespace
}  // namespace vek

namespace vek {
namespace {

// The fields of a REG1TEST file as its rules lay them out, read without the
// writer: "Name=Value" header lines, then one QSO line of 15 fields.
struct EdiFile {
  std::map<std::string, std::string> header;
  std::vector<std::vector<std::string>> qsos;
};
EdiFile ReadEdi(const std::string& bytes) {
  EdiFile f;
  std::stringstream in(bytes);
  bool records = false;
  for (std::string line; std::getline(in, line);) {
    EXPECT_FALSE(line.empty() || line.back() != '\r') << "no CR LF: " << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("[QSORecords;", 0) == 0) {
      records = true;
      continue;
    }
    if (records) {
      std::vector<std::string> fields;
      std::stringstream l(line);
      for (std::string field; std::getline(l, field, ';');) fields.push_back(field);
      if (!line.empty() && line.back() == ';') fields.push_back("");
      f.qsos.push_back(fields);
    } else if (const auto eq = line.find('='); eq != std::string::npos && line[0] != '[') {
      f.header[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return f;
}

int Minutes(const std::string& hhmm) { return std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(2, 2)); }

// Three stations that work each other on 2 m, 70 cm and 23 cm: each writes
// one EDI file per band, each file passes the robot's check, and a cross
// check of every QSO line against the partner's file confirms every contact.
TEST_F(CliCatalogueTest, PerBandEdiFilesOfThreeStationsPassTheCheckAndConfirmEachOther) {
  struct Station {
    std::string call, locator, dok;
    int serial = 0;
  };
  std::vector<Station> st = {{"DL1ABC", "JO43KD", "I38"}, {"DK2XY", "JO42AB", "I23"}, {"DL3ZZZ", "JO53AA", "I12"}};
  // Each station its own computer: its own data folder.
  const auto at = [&](std::size_t s, const std::string& args) {
    return Cli(args + " --data-dir " + dir_ + "/" + st[s].call);
  };
  for (std::size_t s = 0; s < 3; ++s) {
    ASSERT_EQ(std::system(("mkdir -p " + dir_ + "/" + st[s].call).c_str()), 0);
    ASSERT_EQ(at(s, "new-log --name " + st[s].call + " --call " + st[s].call + " --locator " + st[s].locator +
                        " --dok " + st[s].dok + " --class 1 --postcode-town '26129 Oldenburg'")
                  .exit_code,
              0);
  }
  const char* bands[] = {"2m", "70cm", "23cm"};
  int minute = 0;
  const auto log = [&](std::size_t a, std::size_t b, const char* band, const std::string& mode, int when) {
    // a logs b: b's serial as b sent it, b's locator and DOK.
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d", (14 + when / 60) % 24, when % 60);
    char serial[16];
    std::snprintf(serial, sizeof serial, "%03d", st[b].serial % 1000);
    const CliRun r = at(a, "add-qso 1 --call " + st[b].call + " --date 15.11.2008 --time " +
                        time + " --band " + band + " --mode " + mode + " --rcvd2 " + serial + " --rcvd3 " +
                        st[b].locator + " --rcvd4 " + st[b].dok + " --json");
    ASSERT_EQ(r.exit_code, 0) << r.out;
  };
  for (const char* band : bands)
    for (std::size_t a = 0; a < 3; ++a)
      for (std::size_t b = a + 1; b < 3; ++b) {
        // Both send their next serial; the second logs a minute later.
        ++st[a].serial, ++st[b].serial;
        log(a, b, band, minute % 2 ? "SSB" : "CW", minute);
        log(b, a, band, minute % 2 ? "SSB" : "CW", minute + 1);
        minute += 7;
      }
  std::map<std::pair<std::size_t, std::string>, EdiFile> files;
  for (std::size_t s = 0; s < 3; ++s) {
    // Without --band a log of three bands is refused, naming them.
    const CliRun refused = at(s, "export edi 1 --out " + dir_ + "/x.edi --json");
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.out.find("2m, 70cm, 23cm"), std::string::npos) << refused.out;
    for (const char* band : bands) {
      const std::string path = dir_ + "/" + st[s].call + "-" + band + ".edi";
      const CliRun w = at(s, "export edi 1 --band " + std::string(band) + " --out " + path +
                          " --edi remail=" + st[s].call + "@example.org --edi 'rpower=100 W' --json");
      ASSERT_EQ(w.exit_code, 0) << w.out;
      const CliRun check = at(s, "check-edi " + path + " --json");
      EXPECT_EQ(check.exit_code, 0) << path << "\n" << check.out;
      files[{s, band}] = ReadEdi(ReadFile(path));
    }
  }
  int confirmed = 0;
  for (const auto& [key, mine] : files) {
    const auto& [s, band] = key;
    EXPECT_EQ(mine.header.at("PCall"), st[s].call);
    EXPECT_EQ(mine.header.at("PWWLo"), st[s].locator);
    EXPECT_EQ(mine.header.at("PExch"), st[s].dok);
    EXPECT_EQ(mine.header.at("PBand"), std::string(band == "2m" ? "144 MHz" : band == "70cm" ? "432 MHz" : "1,3 GHz"));
    ASSERT_EQ(mine.qsos.size(), 2u) << st[s].call << " " << band;
    for (const auto& q : mine.qsos) {
      ASSERT_EQ(q.size(), 15u);
      const auto partner = std::find_if(st.begin(), st.end(), [&](const Station& x) { return x.call == q[2]; });
      ASSERT_NE(partner, st.end()) << q[2];
      const EdiFile& theirs = files.at({static_cast<std::size_t>(partner - st.begin()), band});
      const auto back = std::find_if(theirs.qsos.begin(), theirs.qsos.end(),
                                     [&](const auto& t) { return t[2] == st[s].call; });
      ASSERT_NE(back, theirs.qsos.end()) << q[2] << " has no line for " << st[s].call;
      const auto& t = *back;
      EXPECT_EQ(q[0], t[0]);
      EXPECT_LE(std::abs(Minutes(q[1]) - Minutes(t[1])), 5);
      EXPECT_EQ(q[3], t[3]) << "mode";
      EXPECT_EQ(q[7], t[5]) << "the received serial is the one the partner sent";
      EXPECT_EQ(q[8], theirs.header.at("PExch")) << "the received DOK is the partner's";
      EXPECT_EQ(q[9], theirs.header.at("PWWLo")) << "the received locator is the partner's";
      EXPECT_EQ(q[10], t[10]) << "both give the same distance";
      ++confirmed;
    }
  }
  EXPECT_EQ(confirmed, 18);
}

}  // namespace
}  // namespace vek

namespace vek {
namespace {

// The 2-m file of a small log, whole, as the format's rules give it: the
// header from the log and the flags, the claim, and one line of 15 fields
// with the contact's own serial, DOK, locator and distance.
TEST_F(CliExportTest, TheTwoMetreEdiFileOfASmallLogWhole) {
  const auto totals = Json("totals 1");
  std::int64_t points = 0, multipliers = 0;
  for (const auto& b : totals["bands"])
    if (b["band"] == "2 m") points = b["points"], multipliers = b["multipliers"];
  ASSERT_GT(points, 0);
  ASSERT_GT(multipliers, 0);
  const std::string path = dir_ + "/DL1ABC-144.EDI";
  EXPECT_EQ(Json("export-name edi 1 --band 2m")["proposed_name"], "DL1ABC-144.EDI");
  Json("export edi 1 --band 144 --out " + path +
       " --edi remail=dl1abc@example.org --edi 'rpower=100 W' --edi 'rname=Jürgen Groß'");
  const std::string expected =
      "[REG1TEST;1]\r\n"
      "TName=UKW Nordsee-Contest 2008\r\n"
      "TDate=20081115;20081116\r\n"
      "PCall=DL1ABC\r\n"
      "PWWLo=JO43KD\r\n"
      "PExch=I38\r\n"
      "PAdr1=\r\n"
      "PAdr2=26129 Oldenburg\r\n"
      "PSect=Sektion A\r\n"
      "PBand=144 MHz\r\n"
      "PClub=DARC;I38\r\n"
      "RName=Juergen Gross\r\n"
      "RCall=DL1ABC\r\n"
      "RAdr1=\r\n"
      "RAdr2=\r\n"
      "RPoCo=26129\r\n"
      "RCity=Oldenburg\r\n"
      "RCoun=DL\r\n"
      "RPhon=\r\n"
      "RHBBS=dl1abc@example.org\r\n"
      "MOpe1=\r\n"
      "MOpe2=\r\n"
      "STXEq=\r\n"
      "SPowe=100\r\n"
      "SRXEq=\r\n"
      "SAnte=\r\n"
      "SAntH=\r\n"
      "CQSOs=1;1\r\n"
      "CQSOP=133\r\n"
      "CWWLs=1;0;1\r\n"
      "CWWLB=0\r\n"
      "CExcs=1;0;1\r\n"
      "CExcB=0\r\n"
      "CDXCs=0;0;1\r\n"
      "CDXCB=0\r\n"
      "CToSc=" + std::to_string(points * multipliers) + "\r\n"
      "CODXC=DL2XYZ;JO42AB;133\r\n"
      "[Remarks]\r\n"
      "QSO points in this file are distances in km (CQSOP). CToSc is the claim under the contest's rules: the "
      "band's " + std::to_string(points) + " points x " + std::to_string(multipliers) + " multipliers.\r\n"
      "[QSORecords;1]\r\n"
      "081115;1412;DL2XYZ;1;59;001;59;001;I23;JO42AB;133;N;N;;\r\n";
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_EQ(In("check-edi " + path).exit_code, 0);
  // A header text with a character no EDI file carries: no file, and why.
  const CliRun refused = In("export edi 1 --band 2m --out " + dir_ + "/bad.edi --edi 'rant=4\xE2\x80\xA2" "Yagi' --json");
  EXPECT_EQ(refused.exit_code, 1) << refused.out;
  EXPECT_NE(refused.out.find("Ant."), std::string::npos) << refused.out;
  EXPECT_FALSE(std::ifstream(dir_ + "/bad.edi").good());
  // A band the log did not work, and one the contest does not have.
  EXPECT_EQ(In("export edi 1 --band 80m --out " + dir_ + "/x.edi").exit_code, 1);
}

}  // namespace
}  // namespace vek

namespace vek {
namespace {

std::vector<std::string> QsoLines(const std::string& edi) {
  std::vector<std::string> lines;
  bool records = false;
  std::stringstream in(edi);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (records && !l.empty()) lines.push_back(l);
    if (l.rfind("[QSORecords;", 0) == 0) records = true;
  }
  return lines;
}

// The files of log 1, one per band, read into an empty log 2: the same
// contacts come back, line for line; a file with damaged lines gives the
// rest and names the damaged ones.
TEST_F(CliExportTest, ImportEdiBringsTheExportedContactsBackAndNamesDamagedLines) {
  ASSERT_EQ(In("new-log --name Back --call DL1ABC --locator JO43KD --dok I38 --class 1 "
               "--postcode-town '26129 Oldenburg'")
                .exit_code,
            0);
  for (const char* band : {"2m", "70cm"}) {
    const std::string first = dir_ + "/first-" + band + ".edi", back = dir_ + "/back-" + band + ".edi";
    Json(std::string("export edi 1 --band ") + band + " --out " + first);
    const auto j = Json("import-edi 2 " + first);
    EXPECT_EQ(j["lines"], 1);
    EXPECT_EQ(j["imported"], 1);
    EXPECT_TRUE(j["refused"].empty());
    Json(std::string("export edi 2 --band ") + band + " --out " + back);
    EXPECT_EQ(QsoLines(ReadFile(back)), QsoLines(ReadFile(first))) << band;
  }
  EXPECT_EQ(Json("totals 2")["score"], Json("totals 1")["score"]);
  // Again: the contacts are there, each line is refused as a duplicate.
  const CliRun again = In("import-edi 2 " + dir_ + "/first-2m.edi --json");
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(nlohmann::json::parse(again.out)["imported"], 0);

  // A file of another logger with damaged lines.
  std::string text = ReadFile(std::string(VEK_TEST_DATA) + "/edi/good.edi");
  const auto replace_line = [&](int line, const std::string& with) {
    std::size_t from = 0;
    for (int i = 1; i < line; ++i) from = text.find("\r\n", from) + 2;
    text.replace(from, text.find("\r\n", from) - from, with);
  };
  replace_line(42, "081115;1420;DK2BBB;1;59;002;59;014;Y01;JO62MM;288;;N");          // 13 fields
  replace_line(43, "081115;1431;PA3\x01" "CC;2;599;003;599;120;;JO22XX;196;;N;N;");  // a control character
  const std::string damaged = dir_ + "/damaged.edi";
  std::ofstream(damaged, std::ios::binary) << text;
  ASSERT_EQ(In("new-log --name Other --call DL1ABC --locator JO43KD --dok I38 --class 1 "
               "--postcode-town '26129 Oldenburg'")
                .exit_code,
            0);
  const CliRun r = In("import-edi 3 " + damaged + " --json");
  EXPECT_EQ(r.exit_code, 1) << r.out;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["lines"], 5);
  EXPECT_EQ(j["imported"], 2);  // DL1AAA and DF4DDD; line 44 repeats DL1AAA as a duplicate
  ASSERT_EQ(j["refused"].size(), 3u) << r.out;
  EXPECT_EQ(j["refused"][0]["line"], 42);
  EXPECT_EQ(j["refused"][1]["line"], 43);
  EXPECT_EQ(j["refused"][2]["line"], 44);
  EXPECT_EQ(Json("totals 3")["qsos"], 2);
  EXPECT_EQ(In("check QVLK0003").exit_code, 0);
  // Not an EDI file at all: refused whole, nothing written.
  std::ofstream(dir_ + "/no.edi") << "<html>not found</html>";
  EXPECT_EQ(In("import-edi 3 " + dir_ + "/no.edi").exit_code, 1);
  EXPECT_EQ(Json("totals 3")["qsos"], 2);
}

}  // namespace
}  // namespace vek
