// The EDI file (REG1TEST) of VHF/UHF contests: a preamble, the station and
// claim header completed in the dialog "VHF/UHF-Contest", "[Remarks]" and
// one line of 15 fields per contact.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/export_inputs.h"
#include "export/line_sink.h"

namespace vek {

// The dialog's fields by control name, with their group and caption.
struct EdiHeaderField {
  EdiHeaderField(std::string name_, Text group_, Text caption_, Text value_, bool multi_line_ = false,
                 std::vector<Text> choices_ = {})
      : name(std::move(name_)),
        group(std::move(group_)),
        caption(std::move(caption_)),
        value(std::move(value_)),
        multi_line(multi_line_),
        choices(std::move(choices_)) {}
  std::string name;  // pcall, ploc, ... rremarks
  Text group, caption;
  Text value;
  bool multi_line = false;    // rremarks: lines separated by "\n"
  std::vector<Text> choices;  // pband
};

class EdiHeader {
 public:
  // The fields pre-filled from the log, the station and its class.
  static EdiHeader For(const ExportInputs& in);
  std::vector<EdiHeaderField>& fields() { return fields_; }
  const std::vector<EdiHeaderField>& fields() const { return fields_; }
  const Text& Value(std::string_view name) const;
  // False for a name that is not a field of the dialog.
  bool Set(std::string_view name, std::string_view value);
  // A header written into a file per band must be 7-bit ASCII after the
  // umlauts are spelt out; the dialog refuses to close on anything else.
  bool ascii_only() const { return ascii_only_; }
  // Empty when every field can be written as ASCII; else a message naming
  // the first field that cannot (its name into `field`).
  Text AsciiProblem(std::string* field = nullptr) const;

 private:
  std::vector<EdiHeaderField> fields_;
  bool ascii_only_ = false;
};

// What one walk of the log in time order gives the header.
struct EdiCounts {
  std::int64_t qsos = 0, countries = 0, squares = 0;
  Text odx;  // call;locator;points of the first contact with the most points
};
EdiCounts CountEdiValues(const ExportInputs& in, store::FileBlock* log);

// Mode code of a QSO line: SSB 1, CW 2, AM 5, FM 6, RTTY 7, else 0.
char EdiModeCode(std::string_view mode);

bool WriteEdiFile(const ExportInputs& in, store::FileBlock* log, const EdiHeader& header,
                  const EdiCounts& counts, LineSink& out);

// --- one file per band, for the contests whose exchange holds a locator ---
// Their robots take one REG1TEST file per band, each QSO line built from the
// contact's own items (serial, DOK, locator) and its distance in km as the
// points. Contest 8 keeps its file above.
bool UsesBandEdi(const ContestDefinition& d, char contest_code);
// "144 MHz", "432 MHz", "1,3 GHz", ...; empty for a band EDI has no name for.
Text EdiBandName(char band);
// The bands with at least one contact, in the contest's order.
std::vector<char> BandsWorked(const ExportInputs& in, store::FileBlock* log);
// A text as 7-bit ASCII (ä to ae, ß to ss, é to e, ...); nullopt when a
// character has no such form.
std::optional<Text> EdiAscii(std::string_view cp1252);
// The file of `in.edi_band`; false (and `error` says why, naming the header
// field) when the header holds a text that cannot be made ASCII.
bool WriteBandEdiFile(const ExportInputs& in, store::FileBlock* log, const EdiHeader& header, LineSink& out,
                      Text& error);

}  // namespace vek
