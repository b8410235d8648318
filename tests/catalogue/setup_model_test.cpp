/*
 * Drives the contest setup dialog's model and its helpers on top of the catalogue fixture. The
 * first tests cover the completion of typed date and time fragments. The rest build a SetupModel
 * for a contest letter on a ScriptedHost context and work it through SetText, Check, ChooseClass
 * and EnterField/LeaveField, then end it with Finish, Escape or Cancel. Results are read from the
 * model's controls, from the messages and questions recorded by the port, and from the qvkk and
 * qvkz records the controller holds. A test that reopens a saved log first calls Select, so the
 * edit-mode model reads what the last save wrote.
 */
#include "store/store_errors.h"
#include "base/cp1252.h"
#include "store/keys.h"
#include "catalogue/date_time_completion.h"
#include "catalogue_fixture.h"

namespace vek::testing {
namespace {

// Each expectation is one input form, all completed against the year passed in. Digits alone are
// split by their count: two give a one-digit day and month ("15" gives day 1, month 5), three give
// a two-digit day and one-digit month ("151" gives day 15, month 1), four give two and two, and
// five or six add a year. Dots fix the parts explicitly. A two-digit year is placed around the
// reference year, so 49 becomes 2049 but 51 becomes 1951.
TEST(DateCompletionTest, EveryFormOfTheTable) {
  // The reference year is used only where the input has no year or a two-digit one; full years
  // such as 2008 are kept.
  const int year = 2009;
  EXPECT_EQ(CompleteDate("15", year), "01.05.2009");
  EXPECT_EQ(CompleteDate("151", year), "15.01.2009");
  EXPECT_EQ(CompleteDate("1.5", year), "01.05.2009");
  EXPECT_EQ(CompleteDate("1511", year), "15.11.2009");
  EXPECT_EQ(CompleteDate("1.11", year), "01.11.2009");
  EXPECT_EQ(CompleteDate("15.1", year), "15.01.2009");
  EXPECT_EQ(CompleteDate("15109", year), "15.01.2009");
  EXPECT_EQ(CompleteDate("15.11", year), "15.11.2009");
  EXPECT_EQ(CompleteDate("15.11.", year), "15.11.2009");
  EXPECT_EQ(CompleteDate("1.5.09", year), "01.05.2009");
  EXPECT_EQ(CompleteDate("151149", year), "15.11.2049");
  EXPECT_EQ(CompleteDate("151151", year), "15.11.1951");
  EXPECT_EQ(CompleteDate("15.1.09", year), "15.01.2009");
  EXPECT_EQ(CompleteDate("1.11.09", year), "01.11.2009");
  EXPECT_EQ(CompleteDate("15112008", year), "15.11.2008");
  EXPECT_EQ(CompleteDate("15.11.08", year), "15.11.2008");
  EXPECT_EQ(CompleteDate(" 15 11 ", year), "15.11.2009");  // blanks go first
  EXPECT_EQ(CompleteDate("15.11.2008", year), "15.11.2008");
  // Input that fits none of the forms, here a single letter, is returned as typed and not turned
  // into a date.
  EXPECT_EQ(CompleteDate("x", year), "x");
  EXPECT_EQ(CompleteDate("", year), "");
}

// Three or four digits become hours and minutes, with a leading zero added to a one-digit hour, so
// 930 becomes 09:30. A colon, dot or blank between the parts gives the same result, and a single
// digit fits no form and stays as typed.
TEST(TimeCompletionTest, Forms) {
  EXPECT_EQ(CompleteTime("930"), "09:30");
  EXPECT_EQ(CompleteTime("1430"), "14:30");
  EXPECT_EQ(CompleteTime("9:30"), "09:30");
  EXPECT_EQ(CompleteTime("9.30"), "09:30");
  EXPECT_EQ(CompleteTime("14:30"), "14:30");
  EXPECT_EQ(CompleteTime(" 9 30"), "09:30");
  EXPECT_EQ(CompleteTime("7"), "7");
}

// Fixture for the setup dialog. It starts the program once the catalogue fixture's own SetUp has
// run, and every model is built against the controller kept in c_.
class SetupTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // The controller has to exist before New is called, because each model's context is made from
    // it.
    c_ = StartProgram(false);
  }
  // Builds a model for a new log of the given contest letter, 'g' by default, with both boolean
  // flags false. Most of the checks below rely on g's definition: its default dates, its two
  // classes and its demand for a locator.
  SetupModel New(char code = 'g') { return SetupModel(ScriptedHost::Context(*c_, code), false, false); }
  std::unique_ptr<CatalogueController> c_;
};

// A new g log takes its period from the contest definition and lists two classes in one column.
// Both time-base radios are left unset, so the operator has to pick one, and only the CW and SSB
// mode buttons are enabled.
TEST_F(SetupTest, NewLogTakesTheDefinitionsDatesAndFillsTheControls) {
  SetupModel m = New();
  EXPECT_EQ(m.control("eDatumvon").text, "15.11.2008");
  EXPECT_EQ(m.control("eDatumbis").text, "16.11.2008");
  EXPECT_EQ(m.control("eZeitvon").text, "08:30");  // the five-character defaults count
  EXPECT_EQ(m.control("eZeitbis").text, "17:00");
  EXPECT_EQ(m.caption(), "\"UKW Nordsee-Contest 2009\"  Contest-Konfiguration");
  EXPECT_EQ(m.class_entries().size(), 2u);
  EXPECT_FALSE(m.class_list_two_columns());
  EXPECT_TRUE(m.control("eteilnahmeart").enabled);
  EXPECT_TRUE(m.control("eBandauto").visible);
  EXPECT_FALSE(m.control("rZeitOrt").checked || m.control("rZeitUTC").checked);
  EXPECT_TRUE(m.control("rcw").enabled && m.control("rssb").enabled);
  EXPECT_FALSE(m.control("rFM").enabled || m.control("rPR").enabled);
  EXPECT_EQ(m.control("eDOK").caption, "DOK");
}

// Each Finish stops at the first missing item, shows its message and keeps the dialog open.
// Filling the items one at a time in this order therefore proves the order in which the checks
// run. The missing-DOK question is asked rather than told, and answering no also keeps the dialog
// open.
TEST_F(SetupTest, ChecksStopTheSaveInOrder) {
  SetupModel m = New();
  EXPECT_EQ(m.Finish(), SetupResult::kOpen);
  EXPECT_EQ(port_.Messages().back(), "Eingabe eines Contest-Namens notwendig.");
  EXPECT_TRUE(m.control("eName").invalid);
  EXPECT_EQ(m.focus(), "eName");
  m.SetText("eName", "Test");
  EXPECT_FALSE(m.control("eName").invalid);  // the red goes with the next keystroke
  EXPECT_EQ(m.Finish(), SetupResult::kOpen);
  EXPECT_EQ(port_.Messages().back(), "Angabe der Postleitzahl und des Ortes notwendig.");
  m.SetText("ePLZ", "26129");
  EXPECT_EQ(m.Finish(), SetupResult::kOpen);
  EXPECT_EQ(port_.Messages().back(), "Angabe des Standortlocators notwendig.");  // g sends a locator
  m.SetText("eLoc", "JO43KD");
  // This queued no is the answer to the DOK question that the next Finish asks.
  port_.QueueAnswer(false);
  EXPECT_EQ(m.Finish(), SetupResult::kOpen);
  EXPECT_EQ(port_.Questions().back(), "Kein DOK angegeben. Trotzdem weiter?");
  m.SetText("eDOK", "I38");
  EXPECT_EQ(m.Finish(), SetupResult::kOpen);
  EXPECT_EQ(port_.Messages().back(), "Eingabe des Rufzeichens notwendig.");
  m.SetText("eCall", "DL1ABC");
  // The start date is cleared only now, so the date check is reached once the call sign has
  // passed.
  m.SetText("eDatumvon", "");
  EXPECT_EQ(m.Finish(), SetupResult::kOpen);
  EXPECT_EQ(port_.Messages().back(), "Eingabe eines Contest-Datums notwendig.");
  // Typed and left as in the dialog: the end follows the start past it.
  m.EnterField("eDatumvon");
  m.SetText("eDatumvon", "1511");
  // Completion and the adjustment of the end date happen when the field is left, not while the
  // text is set.
  m.LeaveField("eDatumvon");
  EXPECT_EQ(m.control("eDatumbis").text, "15.11.2009");  // no start before it: a one-day period
  EXPECT_EQ(m.Finish(), SetupResult::kOpen);
  EXPECT_EQ(port_.Messages().back(), "Es wurde nicht bestimmt, ob der Computer mit Ortszeit l\xE4uft.");
  m.Check("rZeitOrt", true);
  EXPECT_EQ(m.Finish(), SetupResult::kOpen);
  EXPECT_EQ(port_.Messages().back(), "Sie haben keine Teilnahmeart angegeben.");
  // The class is the last missing item, so this Finish passes every check, saves and closes.
  m.ChooseClass(1);
  EXPECT_EQ(m.Finish(), SetupResult::kClosed);
  EXPECT_EQ(m.control("eDatumvon").text, "15.11.2009");  // completed with this year
  EXPECT_EQ(c_->station().utc_offset, -1);  // local time: the contest's offset
  // Saving a new log writes exactly one catalogue record and one totals record.
  EXPECT_EQ(fm_->RecordCount(c_->qvkk()), 1);
  EXPECT_EQ(fm_->RecordCount(c_->qvkz()), 1);
}

// A choice in one group of buttons leaves the other groups as they are: the
// computer's time, typed last, keeps SSB as the start mode saved.
TEST_F(SetupTest, EachGroupOfButtonsKeepsItsOwnChoice) {
  // Picking SSB clears CW inside the mode group only. The time-base group is set separately,
  // later, by TypeNewLog.
  SetupModel m = New('g');
  m.Check("rssb", true);
  EXPECT_FALSE(m.control("rcw").checked);
  ASSERT_EQ(TypeNewLog(m, "Nordsee"), SetupResult::kClosed);  // checks "rZeitUTC" on the way
  EXPECT_TRUE(m.control("rssb").checked);
  EXPECT_TRUE(m.control("rZeitUTC").checked);
  // The start-mode byte of the saved qvkk record is nonzero when SSB was the start mode.
  EXPECT_NE(GetU8(fm_->RecordBuffer(c_->qvkk()), qvkk::kModeSsb.offset), 0);
  // Reopening in edit mode reads the saved record back, so the SSB choice reappears and CW stays
  // clear.
  SetupModel again(ScriptedHost::Context(*c_), true, false);
  EXPECT_TRUE(again.control("rssb").checked);
  EXPECT_FALSE(again.control("rcw").checked);
  // A new log starts with CW, also once a class has rebuilt the definition.
  SetupModel fresh = New('g');
  EXPECT_TRUE(fresh.control("rcw").checked);
  // ChooseClass rebuilds the definition, and the new log's CW start mode has to survive that
  // rebuild.
  fresh.ChooseClass(0);
  EXPECT_TRUE(fresh.control("rcw").checked);
}

// A contest that sends no locator skips the locator check. Contest g, given the same empty
// locator, is stopped by it.
TEST_F(SetupTest, ContestWithoutLocatorSavesWithAnEmptyLocator) {
  SetupModel m = New('3');  // a DOK contest: no locator is sent
  m.SetText("eDatumvon", "0510");  // no default dates in this contest
  m.SetText("eDatumbis", "0510");
  // For this contest the run is ended through StartContest, which returns kStart instead of
  // closing.
  ASSERT_EQ(TypeNewLog(m, "WNC", &SetupModel::StartContest), SetupResult::kStart);
  m.SetText("eLoc", "");
  EXPECT_EQ(m.Finish(), SetupResult::kClosed);
  // Every message of the whole run is searched, so not even a passing mention of the locator may
  // appear.
  for (const Text& message : port_.Messages()) EXPECT_EQ(message.find("Standortlocator"), Text::npos);
  SetupModel g = New('g');
  g.SetText("eLoc", "");
  // TypeNewLog fills the locator in again, so it is cleared once more before the Finish that is
  // checked.
  TypeNewLog(g, "Nordsee");
  g.SetText("eLoc", "");
  EXPECT_EQ(g.Finish(), SetupResult::kOpen);
  EXPECT_EQ(port_.Messages().back(), "Angabe des Standortlocators notwendig.");
}

// After its first save the class of a log can no longer be changed, and edit mode shows the stored
// time base. With the third flag also true the caption drops its configuration suffix, the start
// and cancel buttons are hidden and the focus rests on OK.
TEST_F(SetupTest, TheClassIsFixedAfterItsFirstSave) {
  {
    SetupModel m = New();
    ASSERT_EQ(TypeNewLog(m, "Klasse"), SetupResult::kClosed);
  }
  // Loads log 1 into the controller's records so that the models built next read the saved values.
  ASSERT_TRUE(c_->Select(1));
  SetupModel again(ScriptedHost::Context(*c_), true, false);
  EXPECT_FALSE(again.control("eteilnahmeart").enabled);
  EXPECT_EQ(again.chosen_class(), 0);
  EXPECT_TRUE(again.control("rZeitUTC").checked);  // edit mode shows the stored choice
  SetupModel after(ScriptedHost::Context(*c_), true, true);
  EXPECT_EQ(after.caption(), "\"UKW Nordsee-Contest 2008\"");
  EXPECT_FALSE(after.control("btnstart").visible);
  EXPECT_FALSE(after.control("btnAbbruch").visible);
  EXPECT_EQ(after.focus(), "btnOK");
}

// An incomplete address is reported but does not stop the print menu. The expected item numbers
// are simply those the menu returns for a g log.
TEST_F(SetupTest, PrintMenuWithAnIncompleteAddressStillOpens) {
  SetupModel m = New();
  TypeNewLog(m, "Druck");
  m.SetText("eStrasse", "");
  const std::vector<int> items = m.PrintMenu();
  EXPECT_EQ(port_.Messages().back(), "Die Adress-Angaben sind nicht vollst\xE4ndig.");
  EXPECT_EQ(items, (std::vector<int>{1, 2, 4, 5, 6, 7, 10}));
  SetupModel empty = New();
  EXPECT_EQ(empty.PrintMenu().size(), 7u);  // a failed check keeps the menu from nothing
}

// In contest B a start time typed as 930 is completed when its field is left. Entering and leaving
// the end date without a change marks nothing. A later class choice fills in that class's period
// but keeps the start time typed by hand.
TEST_F(SetupTest, DateAndTimeFieldsCompleteAndRememberManualChanges) {
  SetupModel m = New('B');
  m.EnterField("eZeitvon");
  m.SetText("eZeitvon", "930");
  m.LeaveField("eZeitvon");
  EXPECT_EQ(m.control("eZeitvon").text, "09:30");
  m.EnterField("eDatumbis");
  m.LeaveField("eDatumbis");  // unchanged: no bit
  m.ChooseClass(1);  // class 2: period 2, 11.04.2009 09:00-11:00
  EXPECT_EQ(m.control("eDatumvon").text, "11.04.2009");
  EXPECT_EQ(m.control("eDatumbis").text, "11.04.2009");
  EXPECT_EQ(m.control("eZeitvon").text, "09:30");  // the operator's start time stays
  EXPECT_EQ(m.control("eZeitbis").text, "11:00");
  // Only the start time was changed by hand, and the manual-times byte of the record reads 4.
  EXPECT_EQ(GetU8(fm_->RecordBuffer(c_->qvkk()), qvkk::kManualTimes.offset), 4);
}

// Escape asks whether to keep the changes. Answering no closes the dialog without writing, so the
// reread record still holds the name from the first save.
TEST_F(SetupTest, EscapeAndNoLeavesTheRecordAsLastSaved) {
  {
    SetupModel m = New();
    ASSERT_EQ(TypeNewLog(m, "Original"), SetupResult::kClosed);
  }
  ASSERT_TRUE(c_->Select(1));
  SetupModel m(ScriptedHost::Context(*c_), true, false);
  m.SetText("eName", "Geändert");
  port_.QueueAnswer(false);
  EXPECT_EQ(m.Escape(), SetupResult::kClosed);
  EXPECT_EQ(port_.Questions().back(), "\xC4nderungen \xFC" "bernehmen?");
  ASSERT_TRUE(c_->Select(1));
  EXPECT_EQ(GetText(fm_->RecordBuffer(c_->qvkk()), qvkk::kLogName), "Original");
}

// A rewrite from the dialog changes only its own fields. Bytes that other code placed in the
// catalogue and totals records keep their values.
TEST_F(SetupTest, BytesOfOtherModulesSurviveARewrite) {
  {
    SetupModel m = New();
    ASSERT_EQ(TypeNewLog(m, "Fremdbytes"), SetupResult::kClosed);
  }
  ASSERT_TRUE(c_->Select(1));
  // Each chosen offset gets its own byte value, 0xA0 + i % 50. Offset 162 gets 0xAC and 216 gets
  // 0xB0, so a byte that is shifted or zeroed by the rewrite is caught.
  Bytes kk = fm_->RecordBuffer(c_->qvkk());
  for (std::size_t i : {162u, 163u, 164u, 165u, 216u, 225u, 271u, 280u, 351u, 375u, 378u})
    kk[i] = static_cast<std::uint8_t>(0xA0 + i % 50);
  ASSERT_EQ(fm_->PutRecord(c_->qvkk()), 0);
  // The totals record of log 1 is looked up by key 1 so that its buffer holds that record before
  // the bytes are changed.
  ASSERT_EQ(fm_->FindKey(c_->qvkz(), 1, store::LongToKey(1)), 0);
  Bytes kz = fm_->RecordBuffer(c_->qvkz());
  for (std::size_t i : {1810u, 5000u, 11607u}) kz[i] = 0x5A;
  ASSERT_EQ(fm_->PutRecord(c_->qvkz()), 0);
  SetupModel m(ScriptedHost::Context(*c_), true, false);
  m.SetText("eName", "Neu");
  // Only the name is changed, yet the save rewrites both records.
  ASSERT_EQ(m.Finish(), SetupResult::kClosed);
  ASSERT_TRUE(c_->Select(1));
  kk = fm_->RecordBuffer(c_->qvkk());
  EXPECT_EQ(GetText(kk, qvkk::kLogName), "Neu");
  for (std::size_t i : {162u, 163u, 164u, 165u, 216u, 225u, 271u, 280u, 351u, 375u, 378u})
    EXPECT_EQ(kk[i], 0xA0 + i % 50) << i;
  ASSERT_EQ(fm_->FindKey(c_->qvkz(), 1, store::LongToKey(1)), 0);
  kz = fm_->RecordBuffer(c_->qvkz());
  for (std::size_t i : {1810u, 5000u, 11607u}) EXPECT_EQ(kz[i], 0x5A) << i;
}

// The extra questions of some contests. P shows an extra group, labels the packet button DIGI,
// asks for an age and stores it as the first sent value. U sets its eHMja or eHMnein radio from
// the DOK that is typed.
TEST_F(SetupTest, ContestQuestions) {
  SetupModel p = New('P');
  EXPECT_TRUE(p.control("groupZusatz").visible);
  EXPECT_EQ(p.control("rPR").caption, "DIGI");
  TypeNewLog(p, "Party");
  p.SetText("eJahre", "");
  EXPECT_EQ(p.Finish(), SetupResult::kOpen);  // P stops without an age
  EXPECT_EQ(port_.Messages().back(), "Sie haben keine Angabe \xFC" "ber Ihr Lebensalter get\xE4tigt.");
  p.SetText("eJahre", "XX");
  EXPECT_EQ(p.Finish(), SetupResult::kClosed);
  // Any non-empty text, even XX, passes the age check and is stored unchanged.
  EXPECT_EQ(c_->definition().SentValue1, "XX");

  SetupModel u = New('U');
  u.SetText("eDOK", "U12");
  EXPECT_TRUE(u.control("eHMja").checked);
  u.SetText("eDOK", "I38");
  EXPECT_TRUE(u.control("eHMnein").checked);
  u.SetText("eDOK", "Z44");
  EXPECT_TRUE(u.control("eHMja").checked);
}

// The displayed totals come from the per-band column totals in the catalogue record. QSOs,
// multipliers and points are each summed over the bands, 10+5, 3+2 and 40+30, and the score is
// points times multipliers, 70 x 5 = 350.
TEST_F(SetupTest, TotalsDisplay) {
  {
    SetupModel m = New();
    ASSERT_EQ(TypeNewLog(m, "Summen"), SetupResult::kClosed);
  }
  ASSERT_TRUE(c_->Select(1));
  Bytes kk = fm_->RecordBuffer(c_->qvkk());
  // Band indexes start at 1, and each list holds the QSOs, multipliers and points followed by two
  // more values left at zero.
  qvkk::PutColumnTotals(kk, 1, {10, 3, 40, 0, 0});
  qvkk::PutColumnTotals(kk, 2, {5, 2, 30, 0, 0});
  ASSERT_EQ(fm_->PutRecord(c_->qvkk()), 0);
  SetupModel m(ScriptedHost::Context(*c_), true, true);
  const SetupModel::Totals t = m.ComputeTotals();
  EXPECT_TRUE(t.columns[0].visible);
  EXPECT_EQ(t.columns[0].band_name, "2 m");
  EXPECT_EQ(t.columns[2].band_name, "23 cm");
  EXPECT_FALSE(t.columns[3].visible);
  EXPECT_EQ(t.qsos, "15 QSO");
  EXPECT_EQ(t.multipliers, "5 Multi x");
  EXPECT_EQ(t.points, "70 Punkte =");
  // The score is padded on the left to a fixed width before its unit.
  EXPECT_EQ(t.score, "      350 Pkt.");
}

}  // namespace
}  // namespace vek::testing

namespace vek::testing {
namespace {

// In contest Z the score is the sum over the bands of points times multipliers. Band 1 gives 10 x
// 2 = 20, and band 2, which has no multipliers, adds its bare 5 points, for 25. The displayed sums
// are 5 QSOs, 2 multipliers and 15 points.
TEST_F(SetupTest, TotalsOfPointSumAndBandProductContests) {
  // Z: totals in the contest-totals record, score = sum of band points x band multipliers.
  SetupModel z = New('Z');
  TypeNewLog(z, "IPARC");
  ASSERT_EQ(z.Finish(), SetupResult::kClosed);
  // The totals record is edited directly in the buffer of the totals file after the save and
  // written back with PutRecord.
  Bytes kz = fm_->RecordBuffer(c_->qvkz());
  PutI32(kz, qvkz::QsoOffset(1), 4), PutI32(kz, qvkz::MultiplierOffset(1), 2), PutI32(kz, qvkz::PointsOffset(1), 10);
  PutI32(kz, qvkz::QsoOffset(2), 1), PutI32(kz, qvkz::PointsOffset(2), 5);  // no multiplier: its points count
  ASSERT_EQ(fm_->PutRecord(c_->qvkz()), 0);
  SetupModel::Totals t = z.ComputeTotals();
  EXPECT_EQ(t.qsos, "5 QSO");
  EXPECT_EQ(t.multipliers, "2 Multi");
  EXPECT_EQ(t.points, "15 Punkte");
  EXPECT_FALSE(t.points_visible);
  EXPECT_EQ(t.score, "       25 Pkt.");

  // 5: a point sum with postcode areas; the score is hidden.
  SetupModel five = New('5');
  TypeNewLog(five, "Funkertag");
  ASSERT_EQ(five.Finish(), SetupResult::kClosed);
  t = five.ComputeTotals();
  EXPECT_FALSE(t.score_visible);
  EXPECT_EQ(t.first_multiplier_cell, "    0");
  EXPECT_EQ(t.points, "0 Punkte");
  EXPECT_FALSE(t.columns[0].multipliers_visible);  // counted once for the whole contest

  // 6: no multipliers at all.
  SetupModel six = New('6');
  TypeNewLog(six, "HSC");
  // The result of Finish is not checked here; only the empty multiplier and points texts of
  // contest 6 matter.
  six.Finish();
  t = six.ComputeTotals();
  EXPECT_EQ(t.multipliers, "");
  EXPECT_EQ(t.points, "");
}

// RowText lays out a catalogue line as columns split by semicolons. A zero date prints as 13
// blanks, the same width as a ten-character date followed by three blanks.
TEST(CatalogueRowTest, DatesAndEmptyDates) {
  std::vector<std::uint8_t> r(qvkk::kLength, 0);
  PutText(r, qvkk::kLogName, "Ohne Datum");
  EXPECT_EQ(CatalogueController::RowText(r, CatalogueOrder::kName), " Ohne Datum ;" + std::string(13, ' ') + ";" +
                                                                         std::string(13, ' '));
  // DayNumberFromDate returns an optional, and its value is stored as the 32-bit start date of the
  // row.
  PutI32(r, qvkk::kDateFrom.offset, *DayNumberFromDate(2026, 12, 9));
  EXPECT_EQ(CatalogueController::RowText(r, CatalogueOrder::kDate).substr(0, 13), "09.12.2026   ");
  // In date order the start date comes first, then the name, then the end date.
  EXPECT_EQ(CatalogueController::Header(CatalogueOrder::kDate, true), "Date (from)  ; Name                     ; Date (to)   ");
}

}  // namespace
}  // namespace vek::testing

namespace vek::testing {
namespace {

// The class change writes the record without a word. Cancel on a new log must still leave no
// catalogue row behind, and the model never enters edit mode.
TEST_F(SetupTest, PickingAClassAndCancellingCreatesNoLog) {
  SetupModel m = New();
  m.SetText("eName", "Nur angesehen");
  m.ChooseClass(1);  // the class change saves silently
  EXPECT_EQ(m.Cancel(), SetupResult::kClosed);
  EXPECT_FALSE(m.edit_mode());
  EXPECT_TRUE(c_->Rows(CatalogueOrder::kName).empty());
}

// Creating a log writes two records. A lock on the totals file makes the creation fail, and then
// neither record is left behind. Once the lock is lifted, the next Finish writes both and switches
// to edit mode.
TEST_F(SetupTest, AFailedCreationAddsNeitherRecordAndTheNextSaveAddsBoth) {
  SetupModel m = New();
  // Another program holds the totals file while the log is created.
  fs_.LockConflicts("QVKZ.DAT", -1);
  EXPECT_EQ(TypeNewLog(m, "Gesperrt"), SetupResult::kOpen);
  EXPECT_EQ(port_.Messages().back(), W("Fehler bei Dateneingabe. Datensatz evtl. schon vorhanden."));
  EXPECT_FALSE(m.edit_mode());
  fs_.LockConflicts("QVKZ.DAT", 0);
  EXPECT_TRUE(c_->Rows(CatalogueOrder::kName).empty());
  EXPECT_EQ(m.Finish(), SetupResult::kClosed);
  EXPECT_TRUE(m.edit_mode());
  ASSERT_EQ(c_->Rows(CatalogueOrder::kName).size(), 1u);
  // The new log's number is read from its catalogue row and used as the key of its totals record.
  const std::int32_t number = c_->Rows(CatalogueOrder::kName)[0].log_number;
  EXPECT_EQ(fm_->FindKey(c_->qvkz(), 1, store::LongToKey(number)), 0);
}

// With the catalogue file locked, the save made by ChooseClass reports nothing. The Finish that
// follows shows the store's error and keeps the dialog open.
TEST_F(SetupTest, ASilentSaveTheStoreRefusesSaysNothingAButtonSaveSaysIt) {
  SetupModel created = New();
  ASSERT_EQ(TypeNewLog(created, "Offen"), SetupResult::kClosed);
  ASSERT_TRUE(c_->Select(c_->Rows(CatalogueOrder::kName)[0].log_number));
  SetupModel m(ScriptedHost::Context(*c_), true, false);
  // The port is cleared first, so an empty message list afterwards shows that the silent save said
  // nothing.
  port_.Clear();
  fs_.LockConflicts("QVKK.DAT", -1);
  m.ChooseClass(1);  // silent
  EXPECT_TRUE(port_.Messages().empty());
  EXPECT_EQ(m.Finish(), SetupResult::kOpen);
  EXPECT_EQ(port_.Messages().back(), W("Fehler bei Dateneingabe. Datensatz evtl. schon vorhanden."));
  fs_.LockConflicts("QVKK.DAT", 0);
}

// The age check of contest P marks eJahre invalid and moves the focus to it, just as the fixed
// checks do for their fields.
TEST_F(SetupTest, TheStopsOfTheContestsQuestionColourTheirField) {
  SetupModel m = New('P');
  m.SetText("eJahre", "");
  EXPECT_EQ(TypeNewLog(m, "Party"), SetupResult::kOpen);
  EXPECT_EQ(port_.Messages().back(), W("Sie haben keine Angabe über Ihr Lebensalter getätigt."));
  EXPECT_TRUE(m.control("eJahre").invalid);
  EXPECT_EQ(m.focus(), "eJahre");
}

}  // namespace
}  // namespace vek::testing

namespace vek::testing {
namespace {

// Contest b saves the station description to its own file. When the rename of the new text onto
// that file fails, the old text stays, no .NEU file is left, the failure is reported, and the
// dialog still closes.
TEST_F(SetupTest, TheStationDescriptionIsReplacedInOneStepAndAFailureKeepsTheOldOne) {
  SetupModel m = New('b');
  m.SetText("memogroupzusatz3", "TX: Eigenbau");
  m.Check("checkboxgroupzusatz3", true);
  ASSERT_EQ(TypeNewLog(m, "OQRP"), SetupResult::kClosed) << (port_.Messages().empty() ? "" : port_.Messages().back());
  // The file name is the log name padded with blanks, then the log number, then the extension.
  const std::string file = "OQRP     1.STN";
  EXPECT_EQ(fs_.Text(file), "TX: Eigenbau");
  m.SetText("memogroupzusatz3", "TX: neu");
  // The next rename onto this file fails with an OS error.
  fs_.FailRename(file, store::kOsFailure);
  EXPECT_EQ(m.Finish(), SetupResult::kClosed);
  EXPECT_EQ(fs_.Text(file), "TX: Eigenbau");
  EXPECT_FALSE(fs_.Exists(file + ".NEU"));
  EXPECT_EQ(port_.Messages().back(), "Die Datei " + file + " konnte nicht geschrieben werden.");
}

}  // namespace
}  // namespace vek::testing

namespace vek::testing {
namespace {

// The period as typed: a start past an end nobody typed takes the end along,
// even when the save comes before the start field was left; an end typed
// before the start is refused, saying so.
TEST_F(SetupTest, AStartPastTheEndMovesItAndATypedEndBeforeTheStartIsRefused) {
  {
    SetupModel m = New();
    // Only the start is typed, past the default end, and the field is never left, so the end has
    // to be moved during the save itself.
    m.SetText("eDatumvon", "01.02.2010");
    EXPECT_EQ(TypeNewLog(m, "Moved"), SetupResult::kClosed);
    EXPECT_EQ(m.control("eDatumbis").text, "02.02.2010");  // the contest's two days kept
  }
  SetupModel m = New();
  m.SetText("eDatumvon", "01.02.2010");
  // The end is typed as well, one day before the start, so the save refuses it instead of moving
  // it.
  m.SetText("eDatumbis", "31.01.2010");
  EXPECT_EQ(TypeNewLog(m, "Refused"), SetupResult::kOpen);
  EXPECT_EQ(port_.Messages().back(), "Das Contest-Ende liegt vor dem Contest-Beginn.");
  // The focus goes to the end field, which is the one the operator has to correct.
  EXPECT_EQ(m.focus(), "eDatumbis");
  m.SetText("eDatumbis", "01.02.2010");
  EXPECT_EQ(m.Finish(), SetupResult::kClosed);
}

}  // namespace
}  // namespace vek::testing
