/*
 * Writes the bytes to a new, randomly named file, flushes it and renames it over the target,
 * removing it if a step fails.
 */
#include "signing/private_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace tarvelo::signing {

bool WritePrivateFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  std::random_device random;
  std::string temporary = path + ".tarvelo-" + std::to_string(random()) + ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    // write may take fewer bytes than asked, so the loop goes on from done.
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) ok = false;
    else done += static_cast<size_t>(put);
  }
  // Flushed before the rename, so that a crash does not leave the target's name on data that never
  // reached the disk.
  if (ok && fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace tarvelo::signing
