/*
 * Reads and edits one JSON tree through text paths such as a.b[2]. SplitPath turns a path into
 * steps, and Resolve follows them for the readers, giving nullptr where nothing exists; ValueText
 * and TypeCode turn that into an empty text or kTypeNone. The path writers ask CanWrite first,
 * then build the new value, and let ResolveForWrite create missing parts last, so a refused path
 * or malformed JSON leaves the tree as it was. The tree hangs from root_, whose value the methods
 * change in place.
 */
#include "listfile/json_document.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace tarvelo {
namespace {

using Json = nlohmann::ordered_json;

// One step of a path, either a member name or an array index. The name is a view into the path
// text, which must outlive the steps.
struct PathStep {
  bool isIndex = false;
  std::string_view name;
  size_t index = 0;
};

// Splits at '.' outside brackets; each piece is a name (possibly empty) followed by
// [index] parts. False for a malformed path, which names nothing.
bool SplitPath(std::string_view path, std::vector<PathStep>& steps) {
  // The path a.b[2] gives the name a, the name b and the index 2. An empty path gives no steps and
  // so means the root. Empty pieces add no step: a..b acts as a.b. There is no escape, so a member
  // whose name contains '.' or '[' cannot be reached.
  steps.clear();
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t nameEnd = path.find_first_of(".[", pos);
    if (nameEnd == std::string_view::npos) nameEnd = path.size();
    if (nameEnd > pos) steps.push_back({false, path.substr(pos, nameEnd - pos), 0});
    pos = nameEnd;
    while (pos < path.size() && path[pos] == '[') {
      size_t close = path.find(']', pos);
      if (close == std::string_view::npos || close == pos + 1) return false;
      size_t index = 0;
      for (size_t i = pos + 1; i < close; ++i) {
        char c = path[i];
        // Tested before multiplying: up to this bound, ten times the index plus a digit of 9 still
        // fits size_t.
        if (c < '0' || c > '9' || index > (SIZE_MAX - 9) / 10) return false;
        index = index * 10 + static_cast<size_t>(c - '0');
      }
      steps.push_back({true, {}, index});
      pos = close + 1;
    }
    if (pos == path.size()) break;
    // After a closing bracket must come another '[', a '.' or the end, so a[0]b is malformed.
    if (path[pos] != '.') return false;
    ++pos;
  }
  return true;
}

// The result points into the tree, so it must be used before the tree changes. A JSON null that
// exists gives a pointer to it, unlike a missing value, which gives nullptr.
const Json* Resolve(const Json& root, std::string_view path) {
  std::vector<PathStep> steps;
  if (!SplitPath(path, steps)) return nullptr;
  const Json* value = &root;
  for (const PathStep& step : steps) {
    if (step.isIndex) {
      if (!value->is_array() || step.index >= value->size()) return nullptr;
      value = &(*value)[step.index];
    } else {
      if (!value->is_object()) return nullptr;
      auto found = value->find(step.name);
      if (found == value->end()) return nullptr;
      value = &*found;
    }
  }
  return value;
}

// Walks the steps, creating what is missing; nullptr when a value of another kind is
// in the way. Callers check the whole walk can succeed before it changes anything.
Json* ResolveForWrite(Json& root, const std::vector<PathStep>& steps) {
  Json* value = &root;
  for (const PathStep& step : steps) {
    if (step.isIndex) {
      // A null counts as not yet made and becomes the container this step needs.
      if (value->is_null()) *value = Json::array();
      if (!value->is_array() || step.index > value->size()) return nullptr;
      // An index equal to the size appends. The push comes before the address is taken, because it
      // may move the elements.
      if (step.index == value->size()) value->push_back(nullptr);
      value = &(*value)[step.index];
    } else {
      if (value->is_null()) *value = Json::object();
      if (!value->is_object()) return nullptr;
      // A missing member is inserted as null, which the next step or the caller then replaces.
      value = &(*value)[std::string(step.name)];
    }
  }
  return value;
}

// Takes the same route as ResolveForWrite without changing anything. In an existing array of two
// elements, [2] is accepted because it appends, while [3] is refused.
bool CanWrite(const Json& root, const std::vector<PathStep>& steps) {
  const Json* value = &root;
  for (const PathStep& step : steps) {
    if (value == nullptr || value->is_null()) return true;  // the rest gets created
    if (step.isIndex) {
      if (!value->is_array() || step.index > value->size()) return false;
      value = step.index < value->size() ? &(*value)[step.index] : nullptr;
    } else {
      if (!value->is_object()) return false;
      auto found = value->find(step.name);
      value = found == value->end() ? nullptr : &*found;
    }
  }
  return true;
}

// Counts open brackets outside strings: with a limit of 2, [[[ fails at the third. Pairs are not
// matched here, since the parser refuses malformed text itself.
bool NestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so that \" does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

std::optional<Json> ParseJson(std::string_view text) {
  // The engine takes a NUL for the end of the text and would ignore whatever follows;
  // JSON allows no raw NUL anywhere.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  // Checked first, so text nested too deeply does not reach the parser.
  if (!NestingWithin(text, JsonDocument::kMaxNestingDepth)) return std::nullopt;
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error shows up as a discarded value. The text null is valid and
  // gives a null value, not nullopt.
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// Without asJson any text is stored as a string, so 12 becomes "12". With asJson an empty text
// stands for an empty object.
std::optional<Json> ValueFromText(std::string_view text, bool asJson) {
  if (!asJson) return Json(std::string(text));
  if (text.empty()) return Json::object();
  return ParseJson(text);
}

std::string Dump(const Json& value) {
  // Compact output with non-ASCII characters left as they are. Bytes that are not valid UTF-8 are
  // replaced, where the default handler would throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Whole floats lose their fraction and exponent: 1e3 gives 1000, where Dump would give 1000.0.
// Others, such as 2.5, go through Dump.
std::string NumberText(const Json& value) {
  if (value.is_number_float()) {
    double number = value.get<double>();
    if (std::isfinite(number) && number == std::trunc(number)) {
      // The largest double has 309 digits, so the sign and the terminator fit too.
      char buffer[400];
      std::snprintf(buffer, sizeof buffer, "%.0f", number);
      return buffer;
    }
  }
  return Dump(value);
}

// A missing value gives an empty text in both modes. A null gives an empty text, or the word null
// with asJson; a string keeps its quotes and escapes only with asJson.
std::string ValueText(const Json* value, bool asJson) {
  if (value == nullptr) return {};
  if (asJson) return Dump(*value);
  if (value->is_string()) return value->get_ref<const std::string&>();
  if (value->is_number()) return NumberText(*value);
  if (value->is_null()) return {};
  return Dump(*value);
}

int TypeCode(const Json* value) {
  if (value == nullptr) return JsonDocument::kTypeNone;
  switch (value->type()) {
    case Json::value_t::null: return JsonDocument::kTypeNone;
    case Json::value_t::boolean: return JsonDocument::kTypeBoolean;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return JsonDocument::kTypeNumber;
    case Json::value_t::object: return JsonDocument::kTypeObject;
    case Json::value_t::array: return JsonDocument::kTypeArray;
    case Json::value_t::string: return JsonDocument::kTypeString;
    default: return JsonDocument::kTypeOther;
  }
}

const Json* ElementOf(const Json& root, int index, std::string_view path) {
  const Json* array = Resolve(root, path);
  if (array == nullptr || !array->is_array() || index < 0 ||
      static_cast<size_t>(index) >= array->size()) {
    return nullptr;
  }
  return &(*array)[static_cast<size_t>(index)];
}

}  // namespace

JsonDocument::JsonDocument() : root_(std::make_shared<Json>(Json::object())) {}

// Takes over a tree of its own, so a document made by GetMember or GetElement is a copy whose
// edits do not reach the source.
JsonDocument::JsonDocument(Json root) : root_(std::make_shared<Json>(std::move(root))) {}

bool JsonDocument::Parse(std::string_view text) {
  *root_ = nullptr;
  // The old tree is already gone here, so a failure leaves a null root. SetRoot, by contrast,
  // keeps the old tree when the text is malformed.
  std::optional<Json> value = ParseJson(text);
  if (!value || value->is_null()) return false;
  *root_ = std::move(*value);
  return true;
}

int JsonDocument::GetCount(std::string_view path) const {
  const Json* value = Resolve(*root_, path);
  if (value == nullptr || !(value->is_array() || value->is_object())) return 0;
  return static_cast<int>(value->size());
}

std::string JsonDocument::GetText(std::string_view path, bool asJson) const {
  return ValueText(Resolve(*root_, path), asJson);
}

std::string JsonDocument::ToText() const { return Dump(*root_); }

std::string JsonDocument::GetJson(std::string_view path) const { return GetText(path, true); }

double JsonDocument::GetNumber(std::string_view path) const {
  const Json* value = Resolve(*root_, path);
  // Strings are not converted: "12" gives 0.0, the same as a missing value.
  return value != nullptr && value->is_number() ? value->get<double>() : 0.0;
}

int JsonDocument::GetType(std::string_view path) const { return TypeCode(Resolve(*root_, path)); }

bool JsonDocument::Exists(std::string_view path) const {
  const Json* value = Resolve(*root_, path);
  return value != nullptr && !value->is_null();
}

// An array yields its indexes as text, "0", "1" and so on; a scalar yields no names.
int JsonDocument::MemberNames(std::vector<std::string>& names, std::string_view path) const {
  names.clear();
  const Json* value = Resolve(*root_, path);
  if (value == nullptr) return 0;
  if (value->is_object()) {
    for (const auto& member : value->items()) names.push_back(member.key());
  } else if (value->is_array()) {
    for (size_t i = 0; i < value->size(); ++i) names.push_back(std::to_string(i));
  }
  return static_cast<int>(names.size());
}

JsonDocument JsonDocument::GetMember(std::string_view path) const {
  const Json* value = Resolve(*root_, path);
  return JsonDocument(value != nullptr ? *value : Json());
}

JsonDocument JsonDocument::GetElement(int index, std::string_view path) const {
  const Json* value = ElementOf(*root_, index, path);
  return JsonDocument(value != nullptr ? *value : Json());
}

std::string JsonDocument::GetElementText(int index, std::string_view path, bool asJson) const {
  return ValueText(ElementOf(*root_, index, path), asJson);
}

// An empty path replaces the root. The value is built before ResolveForWrite runs, so malformed
// JSON creates no members along the path.
bool JsonDocument::SetText(std::string_view path, std::string_view text, bool asJson) {
  std::vector<PathStep> steps;
  if (!SplitPath(path, steps) || !CanWrite(*root_, steps)) return false;
  std::optional<Json> value = ValueFromText(text, asJson);
  if (!value) return false;
  *ResolveForWrite(*root_, steps) = std::move(*value);
  return true;
}

bool JsonDocument::SetJson(std::string_view path, std::string_view json) {
  return SetText(path, json, true);
}

bool JsonDocument::SetNumber(std::string_view path, double number) {
  std::vector<PathStep> steps;
  if (!SplitPath(path, steps) || !CanWrite(*root_, steps)) return false;
  Json value = number;
  // Integral values stay integers so that GetText gives their plain digits.
  if (number == std::trunc(number) && std::fabs(number) < 9.0e15) {
    // Below this bound a whole double converts to int64_t exactly: 3.0 is stored as 3. NaN and the
    // infinities fail the test and stay floats.
    value = static_cast<int64_t>(number);
  }
  *ResolveForWrite(*root_, steps) = std::move(value);
  return true;
}

bool JsonDocument::SetRoot(std::string_view text, bool asJson) {
  std::optional<Json> value = ValueFromText(text, asJson);
  if (!value) return false;
  *root_ = std::move(*value);
  return true;
}

bool JsonDocument::Append(std::string_view text, std::string_view path, bool asJson) {
  std::vector<PathStep> steps;
  if (!SplitPath(path, steps) || !CanWrite(*root_, steps)) return false;
  std::optional<Json> value = ValueFromText(text, asJson);
  if (!value) return false;
  Json* target = ResolveForWrite(*root_, steps);
  // A value of another kind is replaced, not wrapped: appending x to a in {"a":1} gives
  // {"a":["x"]}.
  if (!target->is_array()) *target = Json::array();
  target->push_back(std::move(*value));
  return true;
}

// Works on a root array and replaces an existing element; unlike SetText with an index path, it
// does not append.
bool JsonDocument::SetElement(int index, std::string_view text, bool asJson) {
  if (!root_->is_array() || index < 0 || static_cast<size_t>(index) >= root_->size()) return false;
  std::optional<Json> value = ValueFromText(text, asJson);
  if (!value) return false;
  (*root_)[static_cast<size_t>(index)] = std::move(*value);
  return true;
}

bool JsonDocument::RemoveAt(int index) {
  if (!root_->is_array() || index < 0 || static_cast<size_t>(index) >= root_->size()) return false;
  // Later elements move down by one, so indexes held by a caller shift.
  root_->erase(static_cast<size_t>(index));
  return true;
}

bool JsonDocument::RemovePathElement(std::string_view path) {
  std::vector<PathStep> steps;
  // The path must end in an index: a[1] is accepted, while a is refused even if it exists.
  if (!SplitPath(path, steps) || steps.empty() || !steps.back().isIndex) return false;
  return Delete(path);
}

bool JsonDocument::Delete(std::string_view path) {
  std::vector<PathStep> steps;
  // The root has no parent to be removed from, so an empty path is refused.
  if (!SplitPath(path, steps) || steps.empty()) return false;
  // Copied because pop_back destroys the original; the steps left over lead to the parent.
  const PathStep last = steps.back();
  steps.pop_back();
  // The parent exists when the whole path does; resolve it without creating anything.
  if (Resolve(*root_, path) == nullptr) return false;
  Json* parent = root_.get();
  for (const PathStep& step : steps) {
    // Needs no checks, as Resolve has just followed these same steps.
    parent = step.isIndex ? &(*parent)[step.index] : &*parent->find(step.name);
  }
  if (last.isIndex) {
    parent->erase(last.index);
  } else {
    parent->erase(parent->find(last.name));
  }
  return true;
}

void JsonDocument::Reset(int kind) {
  // A kind other than these three leaves the document unchanged.
  if (kind == kTypeNone || kind == kTypeObject) {
    *root_ = Json::object();
  } else if (kind == kTypeArray) {
    *root_ = Json::array();
  }
}

void JsonDocument::Clear() { *root_ = Json::object(); }

}  // namespace tarvelo
