// The entry session following the rig: the band, also with a call typed,
// the contest's mode for the rig's, and the frequency of the saved contact.
#include "entry_session_fixture.h"

namespace vek {
namespace {

TEST_F(EntrySessionTest, TheRigMovesTheEntryToItsBandAndModeWithWhatWasTyped) {
  EntrySession& s = Open(Context());
  ASSERT_EQ(s.band(), 'k');
  // 432.2 MHz on 70 cm: the empty entry follows, as F8 would take it.
  EXPECT_TRUE(s.FollowRig(432.2e6, "USB"));
  EXPECT_EQ(s.band(), 'l');
  EXPECT_EQ(s.mode(), "SSB");
  EXPECT_FALSE(s.FollowRig(432.2e6, "USB"));  // nothing new
  // With a call typed, the rig moving to 2 m CW takes the contact along.
  s.Type(F::eCall, "DL2XYZ");
  EXPECT_TRUE(s.FollowRig(144.3e6, "CW"));
  EXPECT_EQ(s.band(), 'k');
  EXPECT_EQ(s.mode(), "CW");
  EXPECT_EQ(s.field(F::eCall).text, "DL2XYZ");
  s.Escape();
  EXPECT_TRUE(s.FollowRig(432.2e6, "USB"));
  // A band the contest does not have (10 m) and a mode it does not have (FM)
  // are never forced on the log.
  EXPECT_FALSE(s.FollowRig(28.4e6, "FM"));
  EXPECT_EQ(s.band(), 'l');
  EXPECT_EQ(s.mode(), "SSB");
  EXPECT_TRUE(s.FollowRig(1296.2e6, "CWR"));
  EXPECT_EQ(s.band(), 'm');
  EXPECT_EQ(s.mode(), "CW");
}

TEST_F(EntrySessionTest, TheSavedContactCarriesTheRigsFrequencyUnlessOneWasTyped) {
  EntrySession& s = Open(Context());
  s.FollowRig(144.3055e6, "CW");
  Contact("DL2XYZ", "001", "JO42AB", "F11");
  ASSERT_EQ(s.saves(), 1);
  EXPECT_FLOAT_EQ(GetF32(s.last_saved(), qso::kFreqMHz.offset), 144.3055f);
  // Typed: the operator's frequency counts.
  s.Type(F::eFreq, "144.390");
  Contact("DL3AAA", "002", "JO42AC", "F12");
  ASSERT_EQ(s.saves(), 2);
  EXPECT_FLOAT_EQ(GetF32(s.last_saved(), qso::kFreqMHz.offset), 144.39f);
  // The call and number typed on 2 m, then the rig tuned to 23 cm CW (a
  // QSY): the contact is saved where the rig is, with what was typed.
  s.Type(F::eCall, "DL4BBB");
  s.Enter();
  s.Type(F::eRSTr2, "003");
  s.Enter();
  s.FollowRig(1296.2e6, "CW");
  EXPECT_EQ(s.band(), 'm');
  EXPECT_EQ(s.field(F::eRSTr2).text, "003");
  Fields({{F::eRSTr3, "JO42AD"}, {F::eRSTr4, "F13"}});
  ASSERT_EQ(s.saves(), 3);
  EXPECT_EQ(GetU8(s.last_saved(), qso::kBand.offset), 'm');
  EXPECT_EQ(GetText(s.last_saved(), qso::kMode), "CW");
  EXPECT_EQ(GetText(s.last_saved(), qso::kCall), "DL4BBB");
  EXPECT_FLOAT_EQ(GetF32(s.last_saved(), qso::kFreqMHz.offset), 1296.2f);
  // A frequency typed for the contact in hand outranks the rig.
  s.Type(F::eCall, "DL5CCC");
  s.Type(F::eFreq, "1296.150");
  EXPECT_FALSE(s.FollowRig(432.2e6, "USB"));
  EXPECT_EQ(s.band(), 'm');
}

TEST(RigModeTest, TheRigsModesMapToTheContestsModes) {
  const std::vector<Text> g = {"CW", "SSB"};
  EXPECT_EQ(ContestModeOfRig("USB", g), "SSB");
  EXPECT_EQ(ContestModeOfRig("LSB", g), "SSB");
  EXPECT_EQ(ContestModeOfRig("CWR", g), "CW");
  EXPECT_EQ(ContestModeOfRig("FM", g), "");
  EXPECT_EQ(ContestModeOfRig("PKTUSB", g), "");
  const std::vector<Text> wide = {"CW", "SSB", "FM", "DIGI"};
  EXPECT_EQ(ContestModeOfRig("FM", wide), "FM");
  EXPECT_EQ(ContestModeOfRig("PKTUSB", wide), "DIGI");
  EXPECT_EQ(ContestModeOfRig("RTTY", wide), "DIGI");
  EXPECT_EQ(ContestModeOfRig("", wide), "");
}

}  // namespace
}  // namespace vek
