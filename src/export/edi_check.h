// The check a contest robot makes of an EDI file (REG1TEST) before it takes
// it: the header's fields present and well formed, every QSO line, and the
// claimed totals against what the lines give. Each problem names its line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace vek {

struct EdiProblem {
  std::int64_t line = 0;  // 1-based; 0 for the file as a whole
  Text text;              // German, for the operator
};

struct EdiCheck {
  std::vector<EdiProblem> problems;
  std::int64_t qso_lines = 0, duplicates = 0;
  std::int64_t points = 0;  // the sum of the distances of the lines not marked duplicate
  bool ok() const { return problems.empty(); }
};

// Larger files are not read: an EDI file of one band is far smaller.
inline constexpr std::size_t kEdiFileLimit = 32u * 1024 * 1024;

// The fields of a line between ";" (n separators give n + 1 fields).
std::vector<std::string_view> EdiFields(std::string_view line);

// `bytes` is the file as it lies on the disk.
EdiCheck CheckEdiFile(std::string_view bytes);

}  // namespace vek
