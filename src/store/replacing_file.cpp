/*
 * Writes a whole file into a sibling work file and renames it over the target only after a
 * successful sync, so an existing target survives any failed step. Open, Write and Commit run in
 * that order. The first error is kept in error_ and makes every later step fail. The destructor
 * abandons whatever was not committed.
 */
#include "store/replacing_file.h"

#include <cctype>

#include <span>

#include "store/store_errors.h"

namespace vek::store {

ReplacingFile::ReplacingFile(OsFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

ReplacingFile::~ReplacingFile() {
  if (!committed_) Abandon();
}

bool ReplacingFile::Open() {
  // A work file left by a crash of an earlier run holds nothing of value.
  fs_.Remove(work_path());
  // A null file with no error code still gets kOsFailure, so error() is never 0 after a failed
  // Open.
  file_ = fs_.Open(work_path(), true, error_);
  if (!file_ && error_ == 0) error_ = kOsFailure;
  return file_ != nullptr;
}

bool ReplacingFile::Write(std::string_view bytes) {
  if (!file_ || error_ != 0) return false;
  const auto data =
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  // Writing at size_ makes consecutive calls append; size_ grows by the bytes actually written,
  // even on a short write.
  const IoResult r = file_->WriteAt(size_, data);
  size_ += r.bytes;
  if (r.error != 0 || r.bytes != bytes.size()) {
    error_ = r.error != 0 ? r.error : kShortWrite;
    return false;
  }
  return true;
}

bool ReplacingFile::Commit() {
  if (!file_ || error_ != 0) {
    Abandon();
    return false;
  }
  // The sync precedes the rename so the name never points at unsynced data; the handle is closed
  // before renaming.
  const std::int32_t synced = file_->Sync();
  file_.reset();
  if (synced != 0) {
    // error_ is set before Abandon so that its existed test removes the work file without asking
    // Exists.
    error_ = synced;
    Abandon();
    return false;
  }
  const std::int32_t renamed = fs_.Rename(work_path(), path_);
  if (renamed != 0) {
    error_ = renamed;
    Abandon();
    return false;
  }
  // After the rename the work file is gone, and committed_ keeps the destructor from calling
  // Abandon.
  committed_ = true;
  return true;
}

void ReplacingFile::Abandon() {
  const bool existed = file_ != nullptr || error_ != 0;
  file_.reset();
  if (existed || fs_.Exists(work_path())) fs_.Remove(work_path());
}

std::int32_t ReplaceFileContents(OsFileSystem& fs, const std::string& path, std::string_view bytes) {
  ReplacingFile f(fs, path);
  // An early failure skips the later steps, and the destructor of f removes the work file.
  if (!f.Open() || !f.Write(bytes) || !f.Commit()) return f.error() != 0 ? f.error() : kOsFailure;
  return 0;
}

TargetCheck CheckReplaceTarget(OsFileSystem& fs, const std::string& path, const std::string& data_folder) {
  TargetCheck check{TargetProblem::kNone, path};
  const std::optional<PathFacts> facts = fs.Facts(path);
  if (!facts) return check;
  check.path = facts->resolved;
  if (facts->exists && !facts->regular) {
    check.problem = TargetProblem::kNotAFile;
    return check;
  }
  const std::optional<PathFacts> folder = fs.Facts(data_folder);
  // Only files directly in the data folder are compared by name, upper-cased: /data/kunden.dat
  // gives KUNDEN.DAT, extension DAT, which is refused.
  if (folder && facts->folder == folder->resolved) {
    const std::size_t slash = check.path.find_last_of('/');
    std::string name = check.path.substr(slash == std::string::npos ? 0 : slash + 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t dot = name.find_last_of('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    static const char* const kStoreExtensions[] = {"DAT", "IX", "LCK", "CNT", "VAR", "SAV", "ALT", "MSG", "BAK", "NEU"};
    for (const char* e : kStoreExtensions)
      if (ext == e) check.problem = TargetProblem::kStoreFile;
    // The later copies a repair keeps: .BA1 to .BA9.
    if (ext.size() == 3 && ext.compare(0, 2, "BA") == 0 && ext[2] >= '1' && ext[2] <= '9')
      check.problem = TargetProblem::kStoreFile;
    if (name == "MASTER.SCP" || name == "VEKCONTEST.INI") check.problem = TargetProblem::kStoreFile;
    if (check.problem != TargetProblem::kNone) return check;
  }
  // A path that does not exist yet is never read-only.
  if (facts->exists && !facts->writable) check.problem = TargetProblem::kReadOnly;
  return check;
}

}  // namespace vek::store
