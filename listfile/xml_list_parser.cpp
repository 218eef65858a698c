// The XML list reader: a small, non-recursive parser that checks what a list file
// needs (proper nesting, well-formed tags and attributes) and skips everything else.
#include "common/gbk.h"
#include "common/text.h"
#include "common/utf8.h"
#include "listfile/xml_list.h"
#include "model/size_text.h"

namespace tarvelo {
namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A name ends at white space or a markup character. Any other byte counts as part of it, including
// the bytes of non-ASCII UTF-8 characters.
bool IsNameChar(char c) {
  switch (c) {
    case ' ': case '\t': case '\r': case '\n': case '/': case '>': case '<':
    case '=': case '"': case '\'': case '&': case '?': case '!':
      return false;
    default:
      return true;
  }
}

bool DecodeCharacterReference(std::string_view digits, std::string& out) {
  bool hex = !digits.empty() && digits[0] == 'x';
  if (hex) digits.remove_prefix(1);
  if (digits.empty()) return false;
  char32_t value = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    // The range check after each digit keeps value at 0x10FFFF or less before the next
    // multiplication, so the largest result, 0x10FFFF * 16 + 15 = 0x10FFFFF, fits in 32 bits
    // however many digits follow. "x41" gives 4 * 16 + 1 = 65, an 'A'.
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    if (value > 0x10FFFF) return false;
  }
  // Surrogates are not characters and have no valid UTF-8 form.
  if (value >= 0xD800 && value <= 0xDFFF) return false;
  AppendUtf8(out, value);
  return true;
}

// Decodes the five entities and character references; raw TAB, CR and LF become a
// space as XML's attribute normalisation asks.
bool DecodeAttributeValue(std::string_view raw, std::string& out) {
  out.clear();
  // A value with none of these bytes decodes to itself and is copied in one go.
  if (raw.find_first_of("&<\t\r\n") == std::string_view::npos) {
    out.assign(raw);
    return true;
  }
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '<') return false;
    if (c == '\t' || c == '\n') {
      out += ' ';
    } else if (c == '\r') {
      out += ' ';
      // CR LF is one line break and gives one space, not two.
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else if (c != '&') {
      out += c;
    } else {
      size_t end = raw.find(';', i + 1);
      if (end == std::string_view::npos) return false;
      std::string_view name = raw.substr(i + 1, end - i - 1);
      if (name == "amp") {
        out += '&';
      } else if (name == "lt") {
        out += '<';
      } else if (name == "gt") {
        out += '>';
      } else if (name == "quot") {
        out += '"';
      } else if (name == "apos") {
        out += '\'';
      } else if (name.empty() || name[0] != '#' || !DecodeCharacterReference(name.substr(1), out)) {
        return false;  // declared entities are never expanded
      }
      // The loop goes on behind the ';', so decoded text is not decoded again: "&amp;lt;" gives
      // "&lt;", not '<'.
      i = end;
    }
  }
  return true;
}

// Walks the text with one position and a stack of open element names, which stands in for
// recursion. Parse looks at the markup found at the position and calls the method that moves past
// it or fails. Names are views into the text, so the text must outlive the parser and whatever
// RootName returned.
class ListParser {
 public:
  explicit ListParser(std::string_view text) : text_(text) {}

  // After a successful Parse.
  std::string_view RootName() const { return rootName_; }

  bool Parse(std::vector<FileEntry>& rows) {
    bool rootSeen = false;
    while (true) {
      if (open_.empty()) {
        SkipSpace();
        if (AtEnd()) break;
        if (text_[pos_] != '<') return false;  // text outside the root
      } else {
        pos_ = text_.find('<', pos_);  // text content is not part of a list
        if (pos_ == std::string_view::npos) return false;
      }
      // The special openers are tested first because the last branch takes any '<' that is left.
      // An unknown "<!" fails there: '!' is no name character, so the element name comes out
      // empty.
      if (StartsWith("<?")) {
        if (!SkipPast("<?", "?>")) return false;
      } else if (StartsWith("<!--")) {
        if (!SkipPast("<!--", "-->")) return false;
      } else if (StartsWith("<![CDATA[")) {
        // CDATA is character data, so it may stand only inside an element.
        if (open_.empty() || !SkipPast("<![CDATA[", "]]>")) return false;
      } else if (StartsWith("<!DOCTYPE")) {
        if (!open_.empty() || rootSeen || !SkipDoctype()) return false;
      } else if (StartsWith("</")) {
        if (!ParseEndTag()) return false;
      } else {
        if (open_.empty() && rootSeen) return false;  // a second top-level element
        // Read before the call, which pushes the element unless it closes itself.
        const bool atTop = open_.empty();
        rootSeen = true;
        if (!ParseStartTag(rows)) return false;
        if (atTop) rootName_ = lastName_;
      }
    }
    return rootSeen && open_.empty();
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  bool StartsWith(std::string_view prefix) const { return text_.substr(pos_).starts_with(prefix); }

  void SkipSpace() {
    while (!AtEnd() && IsXmlSpace(text_[pos_])) ++pos_;
  }

  // Skips from an opener such as "<!--" at pos_ past its terminator.
  bool SkipPast(std::string_view opener, std::string_view terminator) {
    // The search starts behind the opener so that the two cannot share characters: "<!-->" is not
    // a complete comment.
    size_t end = text_.find(terminator, pos_ + opener.size());
    if (end == std::string_view::npos) return false;
    pos_ = end + terminator.size();
    return true;
  }

  // The internal subset may hold '>' inside declarations, quotes, comments and PIs.
  bool SkipDoctype() {
    int brackets = 0;
    char quote = 0;
    // 9 is the length of "<!DOCTYPE".
    for (pos_ += 9; !AtEnd(); ++pos_) {
      char c = text_[pos_];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        // Until the same quote character returns, brackets, '>' and comment openers are plain
        // text.
        quote = c;
      } else if (StartsWith("<!--")) {
        if (!SkipPast("<!--", "-->")) return false;
        // SkipPast stops just behind the terminator and the loop adds one more, so without this
        // step a character would be missed.
        --pos_;
      } else if (StartsWith("<?")) {
        if (!SkipPast("<?", "?>")) return false;
        --pos_;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        if (--brackets < 0) return false;
      } else if (c == '>' && brackets == 0) {
        ++pos_;
        return true;
      }
    }
    return false;
  }

  std::string_view ParseName() {
    size_t start = pos_;
    while (!AtEnd() && IsNameChar(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  bool ParseEndTag() {
    pos_ += 2;
    std::string_view name = ParseName();
    SkipSpace();
    if (AtEnd() || text_[pos_] != '>') return false;
    ++pos_;
    // Only the innermost open element may be closed: in "<a><b></a>" the top of the stack is "b",
    // so "</a>" fails.
    if (open_.empty() || open_.back() != name) return false;
    open_.pop_back();
    return true;
  }

  // Reads one start tag from its '<' to behind its '>'. The name goes onto open_ unless the tag
  // ends in "/>", in which case no end tag is expected.
  bool ParseStartTag(std::vector<FileEntry>& rows) {
    ++pos_;
    std::string_view name = ParseName();
    if (name.empty()) return false;
    lastName_ = name;
    // Tested before this tag is pushed: one open element means that the root is the parent. The
    // root itself and deeper elements are checked for form but add no row.
    const bool isRow = open_.size() == 1;
    std::string fileName, md5, size;
    bool haveFileName = false, haveMd5 = false, haveSize = false;
    while (true) {
      size_t before = pos_;
      SkipSpace();
      if (AtEnd()) return false;
      if (text_[pos_] == '/' || text_[pos_] == '>') break;
      if (pos_ == before) return false;  // attributes are separated by white space
      std::string_view attribute = ParseName();
      if (attribute.empty()) return false;
      SkipSpace();
      if (AtEnd() || text_[pos_] != '=') return false;
      ++pos_;
      SkipSpace();
      if (AtEnd() || (text_[pos_] != '"' && text_[pos_] != '\'')) return false;
      size_t end = text_.find(text_[pos_], pos_ + 1);
      if (end == std::string_view::npos) return false;
      std::string_view raw = text_.substr(pos_ + 1, end - pos_ - 1);
      pos_ = end + 1;
      // Attributes that no row needs, and repeats of one already taken, are decoded into scratch_.
      // The first value therefore wins, while a malformed reference in any attribute still fails
      // the document.
      std::string* target = &scratch_;
      if (isRow && attribute == "FileName" && !haveFileName) {
        target = &fileName;
        haveFileName = true;
      } else if (isRow && attribute == "MD5" && !haveMd5) {
        target = &md5;
        haveMd5 = true;
      } else if (isRow && attribute == "Size" && !haveSize) {
        target = &size;
        haveSize = true;
      }
      if (!DecodeAttributeValue(raw, *target)) return false;
    }
    bool empty = text_[pos_] == '/';
    if (empty) {
      ++pos_;
      if (AtEnd() || text_[pos_] != '>') return false;
    }
    ++pos_;
    if (!empty) open_.push_back(name);
    if (isRow) {
      int64_t bytes = ParseInteger(size);
      // The size text is made from the parsed number, not copied from the attribute.
      rows.push_back({std::move(fileName), std::move(md5), bytes, FormatSize(bytes)});
    }
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::string_view lastName_;  // of the latest start tag
  std::string_view rootName_;
  std::vector<std::string_view> open_;  // names of the open elements, innermost last
  std::string scratch_;
};

}  // namespace

ListParse ParseXmlList(std::string_view bytes, std::vector<FileEntry>& rows) {
  rows.clear();
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // NUL is no character of any XML document; in a name it would cut the file's name short.
  if (bytes.find('\0') != std::string_view::npos) return ListParse::Damaged;
  // An ASCII list, the usual kind, is its own UTF-8: a list of a million rows is not copied.
  std::optional<std::string> converted;
  if (!IsAscii(bytes) && !(converted = GbkToUtf8(bytes))) return ListParse::Damaged;
  std::vector<FileEntry> found;
  ListParser parser(converted ? std::string_view(*converted) : bytes);
  if (!parser.Parse(found)) return ListParse::Damaged;
  rows = std::move(found);
  return parser.RootName() == "UpdateList" ? ListParse::UpdateList : ListParse::OtherDocument;
}

}  // namespace tarvelo
