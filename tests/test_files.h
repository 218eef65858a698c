// Files and folders made by tests, removed when the test ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvelo::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // UTF-8 path of a name inside the folder ('/' separated names allowed).
  std::string Path(std::string_view name = {}) const;
  // Writes bytes, creating folders on the way; returns the UTF-8 path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  std::string WriteRepeated(std::string_view name, char byte, uint64_t count) const;
  std::string MakeFolder(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

std::string ReadBytes(const std::string& utf8Path);
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace tarvelo::testing
