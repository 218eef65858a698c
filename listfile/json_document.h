// One JSON value whose parts are named by paths such as data[3].md5: member names
// joined by '.', 0-based array indices in brackets, "[0]" for an element of the root,
// the empty path for the root. A path that runs into nothing names nothing, which is
// never an error. Texts in and out are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarvelo {

class JsonDocument {
 public:
  // Type codes of GetType.
  static constexpr int kTypeNone = 0;  // missing or null
  static constexpr int kTypeBoolean = 1;
  static constexpr int kTypeNumber = 2;
  static constexpr int kTypeObject = 4;
  static constexpr int kTypeArray = 5;
  static constexpr int kTypeString = 6;
  static constexpr int kTypeOther = -1;

  // Deeper texts are refused: copying and writing a value recurse once per level.
  static constexpr int kMaxNestingDepth = 1000;

  // The root is an empty object. Copies are further handles on the same document.
  JsonDocument();

  // Replaces the root by the value the whole text denotes. False for the empty text,
  // invalid JSON (also invalid UTF-8), null and nesting beyond kMaxNestingDepth; the
  // document then names nothing.
  bool Parse(std::string_view text);

  // Elements of an array or members of an object; 0 for anything else.
  int GetCount(std::string_view path = {}) const;
  // A string as its characters, an integral number as plain digits, booleans as
  // true/false, objects and arrays as compact JSON; empty for nothing or null. With
  // asJson the value as compact JSON text.
  std::string GetText(std::string_view path = {}, bool asJson = false) const;
  std::string ToText() const;
  std::string GetJson(std::string_view path) const;
  double GetNumber(std::string_view path) const;
  int GetType(std::string_view path) const;
  bool Exists(std::string_view path) const;
  // Member names of an object, or indices of an array, as texts; returns their number.
  int MemberNames(std::vector<std::string>& names, std::string_view path = {}) const;
  // New, independent documents holding a copy of a part (null when it names nothing).
  JsonDocument GetMember(std::string_view path) const;
  JsonDocument GetElement(int index, std::string_view path = {}) const;
  std::string GetElementText(int index, std::string_view path = {}, bool asJson = false) const;

  // Setters create missing members on the way (a null becomes an object or array as
  // the path asks); an index may name an element or the one just past the end. They
  // return false, changing nothing, when the path runs into a value of another kind or
  // the JSON text does not parse. A text with asJson is JSON, where empty means {}.
  bool SetText(std::string_view path, std::string_view text, bool asJson = false);
  bool SetJson(std::string_view path, std::string_view json);
  bool SetNumber(std::string_view path, double number);
  bool SetRoot(std::string_view text, bool asJson = false);
  // Makes the value at the path an array unless it is one, then appends.
  bool Append(std::string_view text, std::string_view path = {}, bool asJson = false);
  bool SetElement(int index, std::string_view text, bool asJson = false);
  bool RemoveAt(int index);
  // For a path ending in [index]: removes that element from its array.
  bool RemovePathElement(std::string_view path);
  // Removes the member or element the path names.
  bool Delete(std::string_view path);
  // Kinds 0 and 4 give an empty object, 5 an empty array; others change nothing.
  void Reset(int kind);
  void Clear();

 private:
  using Json = nlohmann::ordered_json;
  explicit JsonDocument(Json root);

  std::shared_ptr<Json> root_;
};

}  // namespace tarvelo
