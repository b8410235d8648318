// A coarse coastline for the locator map: polylines of longitude/latitude
// points from a plain text file (one "longitude latitude" pair in degrees
// per line, a blank line between two lines of coast, "#" starting a
// comment), as Debian's gnuplot examples carry the world's coasts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// The file in the data folder, and where `prepare` takes it from.
inline constexpr const char* kCoastlineFile = "KUESTE.DAT";
inline constexpr const char* kCoastlineSource = "/usr/share/doc/gnuplot/examples/world.dat";
// Larger files are not read: a coastline for orientation is far smaller.
inline constexpr std::size_t kCoastlineLimit = 8u * 1024 * 1024;

struct GeoPoint {
  double lon = 0, lat = 0;  // east and north positive
};

struct Coastline {
  std::vector<std::vector<GeoPoint>> lines;
  std::size_t bad_lines = 0;  // lines that were no point; each ends the line of coast it was in
};

Coastline ParseCoastline(std::string_view text);

}  // namespace vek
