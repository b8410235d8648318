// The coastline text: "longitude latitude" per line, a blank line between
// two lines of coast, comments, and lines that are no point.
#include <gtest/gtest.h>

#include "refdata/coastline.h"

namespace vek {
namespace {

TEST(CoastlineTest, LinesOfPointsSeparatedByBlankLines) {
  const Coastline c = ParseCoastline(
      "# the German Bight\r\n"
      "  4.20  51.29\r\n"
      "  6.44  52.92   # Den Helder\r\n"
      "\t8.42\t53.55\r\n"
      "\r\n"
      "\n"
      " 10.00  54.50\n"
      " 11.00  54.20");  // no line end after the last point
  ASSERT_EQ(c.lines.size(), 2u);
  ASSERT_EQ(c.lines[0].size(), 3u);
  EXPECT_DOUBLE_EQ(c.lines[0][1].lon, 6.44);
  EXPECT_DOUBLE_EQ(c.lines[0][1].lat, 52.92);
  EXPECT_DOUBLE_EQ(c.lines[0][2].lon, 8.42);
  ASSERT_EQ(c.lines[1].size(), 2u);
  EXPECT_DOUBLE_EQ(c.lines[1][1].lat, 54.2);
  EXPECT_EQ(c.bad_lines, 0u);
}

// A line that is no point breaks the coast there (no stroke across the gap)
// and is counted; a single point is no line; longitudes past 180 come west.
TEST(CoastlineTest, WhatIsNoPointBreaksTheLineAndIsCounted) {
  const Coastline c = ParseCoastline(
      "1 50\n2 51\nkaputt\n3 52\n4 53\n"
      "5 54 7\n"          // three numbers
      "nan 50\n"          // no number
      "6 95\n"            // beyond the pole
      "350 10\n355 11\n"  // east of 180: west of Greenwich
      "\n7 50\n");        // alone
  ASSERT_EQ(c.lines.size(), 3u);
  EXPECT_EQ(c.lines[0].size(), 2u);
  EXPECT_EQ(c.lines[1].size(), 2u);
  EXPECT_DOUBLE_EQ(c.lines[1][0].lon, 3);
  EXPECT_DOUBLE_EQ(c.lines[2][0].lon, -10);
  EXPECT_DOUBLE_EQ(c.lines[2][1].lon, -5);
  EXPECT_EQ(c.bad_lines, 4u);
  EXPECT_TRUE(ParseCoastline("").lines.empty());
  EXPECT_TRUE(ParseCoastline(std::string(1000, '\0')).lines.empty());
}

}  // namespace
}  // namespace vek
