// What the catalogue does to a log's QSO data set. The data set's layout
// belongs to the logging layer, which implements this.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vek {

// The name of log `number`'s data set: "QVLK" and four digits.
inline std::string LogDataSetName(std::int32_t number) {
  char name[16];
  std::snprintf(name, sizeof name, "QVLK%04d", static_cast<int>(number));
  return name;
}

class CatalogueController;
class Clock;

class LogFiles {
 public:
  virtual ~LogFiles() = default;
  // Deletes the log's QSO data set (files gone; a later open starts empty);
  // false when the store could not do it.
  virtual bool EmptyLog(std::int32_t log_number) = 0;
  // Takes over the older program family's log of the same number.
  virtual void ConvertOlderLog(std::int32_t log_number, bool english) = 0;
  // Finishes work on a log that a crash cut short (a renumbering between its
  // two passes), so that nothing reads the log half done; the catalogue
  // calls it as it starts.
  virtual void FinishCutShortWork(CatalogueController& catalogue, const Clock& clock) {
    (void)catalogue;
    (void)clock;
  }
};

}  // namespace vek
