// EDI files come from other loggers and from anywhere: the robot's check
// must end on every input with figures that keep their promises.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "export/edi_check.h"

namespace {
void Require(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vek::EdiCheck c = vek::CheckEdiFile(text);
  const auto lines = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  Require(c.duplicates >= 0 && c.duplicates <= c.qso_lines && c.qso_lines <= lines);
  Require(c.points >= 0);
  for (const vek::EdiProblem& p : c.problems) Require(p.line >= 0 && p.line <= lines && !p.text.empty());
  // An empty file is no EDI file.
  Require(size > 0 || !c.ok());
  return 0;
}
