// Taking the QSO lines of an EDI file (REG1TEST) into the open contest log:
// another logger's file, or one band of a station that logged on several
// computers. Every line goes through the entry session exactly as a typed
// contact; a line it cannot take is named with its number and the reason.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "logging/entry_session.h"

namespace vek {

struct EdiImportRefusal {
  std::int64_t line = 0;
  Text reason;
};

struct EdiImportResult {
  Text error;  // the file as a whole cannot be taken (no QSO section, no band)
  std::int64_t lines = 0, imported = 0;
  std::vector<EdiImportRefusal> refused;
  // A contact the checks took that the store could not save: the import
  // stops there.
  bool stopped = false;
};

// The band of a PBand value ("144 MHz", "432 MHz", "1,3 GHz", ...), 0 for none.
char BandOfEdiName(std::string_view pband);

// The sent numbers are the log's own, given as each contact is saved.
EdiImportResult ImportEdiFile(EntrySession& session, std::string_view bytes);

}  // namespace vek
