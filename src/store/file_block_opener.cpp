/*
 * Lets several owners share one fileblock by counting its further users. The first Open creates
 * and configures the fileblock and gives it a count of 0. Each later Open or OpenAgain adds one,
 * and each Close takes one off. A Close at count 0 really closes the fileblock in the FileManager.
 */
#include "store/file_block_opener.h"

namespace vek::store {

bool FileBlockOpener::OpenAgain(FileBlock* fb) {
  auto it = uses_.find(fb);
  if (it == uses_.end()) return false;
  ++it->second;
  return true;
}

FileBlock* FileBlockOpener::Open(const FileBlockSpec& spec) {
  FileBlock* fb = fm_.FindOpenFileBlock(spec.file_name);
  // A fileblock open under this name that this opener did not make is not shared: the code below
  // opens a separate one.
  if (fb && uses_.count(fb)) {
    ++uses_[fb];
    return fb;
  }
  const int buffer_length = spec.buffer_length > 0 ? spec.buffer_length : spec.record_length;
  fb = fm_.OpenFileBlock(spec.file_name, spec.file_name, spec.record_length, buffer_length, nullptr,
                         static_cast<int>(spec.keys.size()), spec.builder, 32, true, spec.variable_length);
  if (!fb) return nullptr;
  for (std::size_t k = 0; k < spec.keys.size() && fm_.Status() == 0; ++k) {
    fm_.DefineKey(fb, static_cast<int>(k) + 1, spec.keys[k].length, spec.keys[k].duplicates);
    if (!spec.keys[k].checked_on_read) fm_.UncheckedOnRead(fb, static_cast<int>(k) + 1);
  }
  if (fm_.Status() == 0 && spec.auto_number_key > 0)
    fm_.SetAutoNumber(fb, spec.auto_number_key, spec.auto_number_offset);
  // A key or auto-number definition that was refused leaves no half-configured fileblock open.
  if (fm_.Status() != 0) {
    fm_.CloseFileBlock(fb);
    return nullptr;
  }
  fm_.SetFlushAfterWrite(fb, spec.flush_after_write);
  fm_.SetWaitsForDisk(fb, spec.waits_for_disk);
  // 0 counts no further users: one Close closes it, while two Opens need two Closes.
  uses_[fb] = 0;
  return fb;
}

void FileBlockOpener::Close(FileBlock* fb) {
  auto it = uses_.find(fb);
  if (it == uses_.end()) return;
  if (it->second > 0) {
    --it->second;
    return;
  }
  uses_.erase(it);
  fm_.CloseFileBlock(fb);
}

int FileBlockOpener::UseCount(FileBlock* fb) const {
  auto it = uses_.find(fb);
  return it == uses_.end() ? -1 : it->second;
}

}  // namespace vek::store
