/*
 * Turns coastline text into polylines. Each line holds one longitude and latitude pair. A blank
 * line, or a line that is not a valid point, ends the current polyline, and invalid lines are also
 * counted.
 */
#include "refdata/coastline.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace vek {

namespace {

// A number that fills the word, nothing after it.
bool Number(std::string_view word, double& out) {
  // Words longer than 32 characters are refused before copying. strtod must consume the whole word
  // and give a finite value, so "12x", "inf" and "nan" fail.
  if (word.empty() || word.size() > 32) return false;
  const std::string w(word);
  char* end = nullptr;
  out = std::strtod(w.c_str(), &end);
  return end == w.c_str() + w.size() && std::isfinite(out);
}

}  // namespace

Coastline ParseCoastline(std::string_view text) {
  Coastline c;
  std::vector<GeoPoint> line;
  const auto close = [&] {
    // Runs of fewer than two points are dropped, since they draw no line.
    if (line.size() >= 2) c.lines.push_back(std::move(line));
    line.clear();
  };
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view row = text.substr(from, end - from);
    from = end + 1;
    if (const auto hash = row.find('#'); hash != std::string_view::npos) row = row.substr(0, hash);
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < row.size();) {
      while (at < row.size() && (row[at] == ' ' || row[at] == '\t' || row[at] == '\r')) ++at;
      std::size_t stop = at;
      while (stop < row.size() && row[stop] != ' ' && row[stop] != '\t' && row[stop] != '\r') ++stop;
      if (stop > at) words.push_back(row.substr(at, stop - at));
      at = stop;
    }
    if (words.empty()) {
      close();
      continue;
    }
    GeoPoint p;
    if (words.size() != 2 || !Number(words[0], p.lon) || !Number(words[1], p.lat) || p.lon < -180 ||
        p.lon > 360 || p.lat < -90 || p.lat > 90) {
      ++c.bad_lines;
      close();
      continue;
    }
    // Longitudes from 180 to 360 are folded into the western half: 350 becomes -10.
    if (p.lon > 180) p.lon -= 360;
    line.push_back(p);
    if (end == text.size()) break;
  }
  close();
  return c;
}

}  // namespace vek
