/*
 * Implements the file interfaces on the machine's POSIX calls. PosixFileSystem opens names into
 * PosixFile objects, and each PosixFile owns one descriptor that it closes when destroyed. Every
 * failing call turns errno into a store error number through ErrorOf, so callers never see errno.
 * Reads and writes are positional and loop until they are done, retrying interrupted calls. Locks
 * are open-file-description locks taken without waiting, so a conflict comes back at once as
 * kLocked, and RealFileSystem hands out one shared instance.
 */
#include "store/os_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "store/store_errors.h"

namespace vek::store {
namespace {

// The folder part of a name: "x" gives ".", "/x" gives "/", and "a/b/c" gives "a/b".
std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// ENOENT is split by looking at the folder. For "a/b/c", an existing "a/b" means only the file is
// missing (kFileNotFound); otherwise the result is kPathNotFound. Any error not listed becomes
// kOsFailure.
std::int32_t ErrorOf(int e, const std::string& path) {
  switch (e) {
    case ENOENT: {
      struct stat st;
      return ::stat(ParentOf(path).c_str(), &st) == 0 ? kFileNotFound : kPathNotFound;
    }
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EBADF: return kInvalidHandle;
    case ENOSPC:
    case EDQUOT: return kShortWrite;
    case EAGAIN:
    case EBUSY: return kLocked;
    case ENOMEDIUM:
    case ENXIO: return kDriveNotReady;
    default: return kOsFailure;  // EACCES, EPERM, EROFS, EIO ...
  }
}

class PosixFile final : public OsFile {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override { ::close(fd_); }

  // Loops because pread may return fewer bytes than asked. A zero return is the end of the file,
  // so r.bytes falls short of out.size() only there, or on an error, where it counts the bytes
  // read before the error.
  IoResult ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    IoResult r;
    while (r.bytes < out.size()) {
      const ssize_t n = ::pread(fd_, out.data() + r.bytes, out.size() - r.bytes, static_cast<off_t>(offset + r.bytes));
      if (n < 0) {
        if (errno == EINTR) continue;
        r.error = ErrorOf(errno, path_);
        return r;
      }
      if (n == 0) break;
      r.bytes += static_cast<std::size_t>(n);
    }
    return r;
  }

  // A zero-byte pwrite would loop for ever, so it ends the call as kShortWrite. On any error
  // r.bytes still tells how much of data reached the file.
  IoResult WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    IoResult r;
    while (r.bytes < data.size()) {
      const ssize_t n =
          ::pwrite(fd_, data.data() + r.bytes, data.size() - r.bytes, static_cast<off_t>(offset + r.bytes));
      if (n < 0) {
        if (errno == EINTR) continue;
        r.error = ErrorOf(errno, path_);
        return r;
      }
      if (n == 0) {
        r.error = kShortWrite;
        return r;
      }
      r.bytes += static_cast<std::size_t>(n);
    }
    return r;
  }

  std::int32_t Size(std::uint64_t& size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return ErrorOf(errno, path_);
    size = static_cast<std::uint64_t>(st.st_size);
    return 0;
  }

  // Interrupted calls are retried; any other failure is mapped and returned.
  std::int32_t Truncate(std::uint64_t size) override {
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
      if (errno != EINTR) return ErrorOf(errno, path_);
    return 0;
  }

  std::int32_t Sync() override {
    if (::fdatasync(fd_) != 0) return ErrorOf(errno, path_);
    return 0;
  }

  // Open-file-description locks: they belong to this open file, not to the
  // process, so a second open of the same file (another program, or another
  // fileblock in this one) conflicts as it should.
  std::int32_t Lock() override {
    // Zeroed l_start and l_len cover the whole file, whatever its length. F_OFD_SETLK does not
    // wait, so a holder elsewhere gives EAGAIN or EACCES, and both are reported as kLocked.
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
      return (errno == EAGAIN || errno == EACCES) ? kLocked : ErrorOf(errno, path_);
    }
    return 0;
  }

  void Unlock() override {
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    ::fcntl(fd_, F_OFD_SETLK, &fl);
  }

  // An l_len of 1 locks only the byte at offset. Taking it again through the same descriptor
  // replaces the kind of lock already held there.
  std::int32_t LockRange(std::uint64_t offset, bool exclusive) override {
    struct flock fl = {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = 1;
    if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
      return (errno == EAGAIN || errno == EACCES) ? kLocked : ErrorOf(errno, path_);
    }
    return 0;
  }

  void UnlockRange(std::uint64_t offset) override {
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = 1;
    ::fcntl(fd_, F_OFD_SETLK, &fl);
  }

 private:
  int fd_;
  std::string path_;
};

class PosixFileSystem final : public OsFileSystem {
 public:
  // The kernel's file locks keep stores on separate threads apart.
  bool UsableFromAnyThread() const override { return true; }
  std::unique_ptr<OsFile> Open(const std::string& path, bool create, std::int32_t& error) override {
    // O_CLOEXEC keeps the descriptor out of child programs; mode 0644 matters only when the file
    // is created.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0) {
      error = ErrorOf(errno, path);
      return nullptr;
    }
    error = 0;
    return std::make_unique<PosixFile>(fd, path);
  }

  bool Exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }

  std::optional<PathFacts> Facts(const std::string& path) override {
    const auto real = [](const std::string& p) -> std::string {
      char* r = ::realpath(p.c_str(), nullptr);
      if (!r) return {};
      std::string out(r);
      std::free(r);
      return out;
    };
    // A name whose folder exists but which does not: the real folder and the name.
    const auto in_real_folder = [&](const std::string& p) {
      // Splits the name like ParentOf. For example, "d/new" whose folder resolves to "/home/d"
      // gives "/home/d/new", and a name in the root gives "/new" rather than "//new". A folder
      // that cannot be resolved is kept as written.
      const std::size_t slash = p.find_last_of('/');
      const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
      const std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
      std::string folder = real(dir);
      if (folder.empty()) folder = dir;
      return (folder == "/" ? std::string() : folder) + "/" + base;
    };
    PathFacts f;
    struct stat st;
    f.exists = ::stat(path.c_str(), &st) == 0;
    if (f.exists) {
      f.regular = S_ISREG(st.st_mode);
      // Root may write anything; a file nobody may write is still meant to stay as it is.
      f.writable = (st.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
      f.resolved = real(path);
    } else {
      // A link that names no file yet names the file it would create.
      std::string name = path;
      // readlink does not end the text with a zero, so one byte is kept spare and the length n
      // builds the string. A relative target counts from the link's folder, so "d/link" pointing
      // to "t" gives "d/t".
      char target[4096];
      if (const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1); n > 0) {
        const std::string t(target, static_cast<std::size_t>(n));
        const std::size_t slash = path.find_last_of('/');
        name = t[0] == '/' || slash == std::string::npos ? t : path.substr(0, slash + 1) + t;
      }
      f.resolved = in_real_folder(name);
    }
    // When realpath fails on an existing name, the name stays as given. The folder is then cut
    // from the resolved name the same way ParentOf does it.
    if (f.resolved.empty()) f.resolved = path;
    const std::size_t last = f.resolved.find_last_of('/');
    f.folder = last == std::string::npos ? "." : (last == 0 ? "/" : f.resolved.substr(0, last));
    return f;
  }

  std::vector<std::string> FileNames() override {
    std::vector<std::string> names;
    // Names starting with '.' are skipped, which drops "." and ".." along with hidden files. A
    // folder that cannot be opened gives an empty list.
    if (DIR* dir = ::opendir(".")) {
      while (const dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.') names.emplace_back(e->d_name);
      ::closedir(dir);
    }
    return names;
  }

  std::optional<FileStamp> Stamp(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    const auto ns = [](const timespec& t) {
      return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    // The device is shifted above bit 40 before mixing, so the same inode number on another device
    // mostly gives another identity.
    return FileStamp{static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim),
                     static_cast<std::uint64_t>(st.st_ino) ^ (static_cast<std::uint64_t>(st.st_dev) << 40)};
  }

  std::int32_t Remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return ErrorOf(errno, path);
    return 0;
  }

  std::int32_t Rename(const std::string& from, const std::string& to) override {
    // The error is mapped against from, so a missing folder of the source shows as kPathNotFound.
    // The directory sync afterwards does not change the result.
    if (::rename(from.c_str(), to.c_str()) != 0) return ErrorOf(errno, from);
    SyncDirectoryOf(to);
    return 0;
  }

  std::int32_t Append(const std::string& path, const std::string& text) override {
    // O_APPEND puts each write at the current end, even when another program appends meanwhile.
    // The loop carries on after partial writes and turns a zero-byte write into kShortWrite.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return ErrorOf(errno, path);
    std::size_t done = 0;
    std::int32_t error = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n < 0 ? ErrorOf(errno, path) : kShortWrite;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return error;
  }

 private:
  // A rename is only durable once the folder that holds the name is.
  static void SyncDirectoryOf(const std::string& path) {
    // A folder that cannot be opened is passed over quietly, because the rename has already
    // happened either way.
    const int fd = ::open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
  }
};

}  // namespace

OsFileSystem& RealFileSystem() {
  // A function-local static is built once, thread-safely, on the first call and lives until the
  // program exits.
  static PosixFileSystem fs;
  return fs;
}

// Every failure gives an empty string, the same as an empty file. A read that stops early, for
// example because the file shrank between Size and ReadAt, returns only the got.bytes bytes
// actually read.
std::string ReadWholeFile(OsFileSystem& fs, const std::string& path) {
  std::int32_t error = 0;
  auto f = fs.Open(path, false, error);
  if (!f) return {};
  std::uint64_t size = 0;
  if (f->Size(size) != 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  const IoResult got = f->ReadAt(0, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
  out.resize(got.bytes);
  return out;
}

}  // namespace vek::store
