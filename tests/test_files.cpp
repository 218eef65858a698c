/*
 * Gives tests a folder of their own under the system's temporary directory and fills it with
 * files, folders, pipes, sockets and links. Names and returned paths are UTF-8 strings, converted
 * to std::filesystem paths at the edges. The constructor creates the folder, the Write and Make
 * methods put entries below it, and the destructor removes the whole tree, so returned paths are
 * good only while the TempFolder lives.
 */
#include "tests/test_files.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

namespace tarvelo::testing {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  // A char8_t string makes the path constructor read UTF-8; a plain char string would be read in
  // the native narrow encoding, which on Windows need not be UTF-8.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  std::random_device random;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("tarvelo-test-" + std::to_string(random()) + "-" + std::to_string(counter++));
    std::error_code error;
    // True only when this call made the folder. A name that already exists gives false, and the
    // loop draws another, so two test processes do not share a folder.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
}

TempFolder::~TempFolder() {
  std::error_code error;
  // A test may have taken rights away from the folder, which would block its removal. Both calls
  // take an error code because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(path_, error);
}

std::string TempFolder::Path(std::string_view name) const {
  if (name.empty()) return PathToUtf8(path_);
  return PathToUtf8((path_ / PathFromUtf8(name)).make_preferred());
}

std::string TempFolder::Write(std::string_view name, std::string_view bytes) const {
  auto full = (path_ / PathFromUtf8(name)).make_preferred();
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return PathToUtf8(full);
}

std::string TempFolder::WriteRepeated(std::string_view name, char byte, uint64_t count) const {
  auto full = (path_ / PathFromUtf8(name)).make_preferred();
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  std::vector<char> chunk(1 << 20, byte);
  while (count > 0) {
    // The last piece may be short: 2621440 bytes go out as 1048576, 1048576 and 524288. A count of
    // 0 leaves an empty file.
    auto piece = count < chunk.size() ? count : chunk.size();
    out.write(chunk.data(), static_cast<std::streamsize>(piece));
    count -= piece;
  }
  return PathToUtf8(full);
}

std::string TempFolder::MakeFolder(std::string_view name) const {
  auto full = (path_ / PathFromUtf8(name)).make_preferred();
  std::filesystem::create_directories(full);
  return PathToUtf8(full);
}

std::string ReadBytes(const std::string& utf8Path) {
  std::ifstream in(PathFromUtf8(utf8Path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& utf8Path, std::string_view bytes) {
  std::ofstream out(PathFromUtf8(utf8Path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool WaitForChangeTimePast(const TempFolder& temp, int64_t after) {
  for (int tries = 0; tries < 5000; ++tries) {
    FileStamp probe;
    if (GetFileStamp(temp.Write("clock.probe", ""), probe) && probe.changed > after) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

#ifndef _WIN32
std::string TempFolder::MakeFifo(std::string_view name) const {
  std::string path = Path(name);
  if (mkfifo(path.c_str(), 0600) != 0) return {};
  return path;
}

std::string TempFolder::MakeSocket(std::string_view name) const {
  std::string path = Path(name);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating zero has to fit as well, so a path exactly as long as sun_path is refused with
  // an empty string.
  if (path.size() >= sizeof address.sun_path) return {};
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  // Closing the descriptor does not remove the bound name, so the socket file stays for the test.
  if (fd >= 0) close(fd);
  return bound ? path : std::string();
}

std::string TempFolder::MakeLink(std::string_view name, const std::string& target) const {
  std::string path = Path(name);
  return symlink(target.c_str(), path.c_str()) == 0 ? path : std::string();
}
#endif

}  // namespace tarvelo::testing
