/*
 * Every UserPort call becomes an Event that Record appends to events_ and passes to the echo
 * callback. Questions and choices take the front of their queue, or the default once it is empty,
 * and count such unscripted answers. The query methods filter events_ by kind.
 */
#include "base/recording_port.h"

namespace vek {

void RecordingPort::Record(Event e) {
  events_.push_back(std::move(e));
  // The echo gets the element already stored, so it sees exactly what events_ keeps.
  if (echo_) echo_(events_.back());
}

void RecordingPort::Inform(std::string_view message, std::string_view caption) {
  Record({Kind::kInform, Text(message), Text(caption)});
}

bool RecordingPort::AskYesNo(std::string_view question, std::string_view caption) {
  bool answer = default_answer_;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  } else {
    // Only answers taken from the default are counted as unscripted.
    ++unscripted_;
  }
  Record({Kind::kQuestion, Text(question), Text(caption), answer ? 1 : 0});
  return answer;
}

void RecordingPort::Beep() { Record({Kind::kBeep, {}, {}}); }

int RecordingPort::Choose(std::string_view caption, const std::vector<Text>& entries, int preselected) {
  int choice = default_choice_;
  if (!choices_.empty()) {
    choice = choices_.front();
    choices_.pop_front();
  } else {
    ++unscripted_;
    // kTakePreselected (-2) becomes the preselected index only for a default answer, never for a
    // queued choice.
    if (choice == kTakePreselected) choice = preselected;
  }
  // An out-of-range index becomes -1: with 3 entries, 5 gives -1, and a queued -2 also gives -1.
  if (choice < -1 || choice >= static_cast<int>(entries.size())) choice = -1;
  Text listing;
  // Each entry is followed by a newline, so the recorded text lists the entries one per line.
  for (const Text& e : entries) listing += e + "\n";
  Record({Kind::kChoice, listing, Text(caption), choice});
  return choice;
}

void RecordingPort::ProgressBegin(std::string_view caption, int total) {
  Record({Kind::kProgressBegin, {}, Text(caption), total});
}
void RecordingPort::ProgressStep(int done) { Record({Kind::kProgressStep, {}, {}, done}); }
void RecordingPort::ProgressEnd() { Record({Kind::kProgressEnd, {}, {}}); }

std::vector<Text> RecordingPort::Messages() const {
  std::vector<Text> out;
  for (const Event& e : events_)
    if (e.kind == Kind::kInform) out.push_back(e.text);
  return out;
}

std::vector<Text> RecordingPort::Questions() const {
  std::vector<Text> out;
  for (const Event& e : events_)
    if (e.kind == Kind::kQuestion) out.push_back(e.text);
  return out;
}

int RecordingPort::BeepCount() const {
  int n = 0;
  for (const Event& e : events_) n += e.kind == Kind::kBeep;
  return n;
}

void RecordingPort::Clear() {
  events_.clear();
  // The queued answers and the defaults are kept; only the record and the unscripted count are
  // reset.
  unscripted_ = 0;
}

}  // namespace vek
