/*
 * Drives JsonDocument through text: parse or set something, then compare what the paths and ToText
 * give back. A path is a chain of member names and [n] indexes, and the empty path stands for the
 * root. A missing part, a malformed path and a JSON null read alike as kTypeNone with empty text,
 * and a setter that cannot reach its place returns false.
 */
#include "listfile/json_document.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

constexpr char kList[] =
    R"({"data":[{"file_name":"a\\b\/c","md5":"X","size":"12"},{"size":34,"flag":true}],)"
    R"("meta":{"n":1.5,"big":1e20,"neg":-7,"none":null,"s":"\u4e2d"}})";

TEST(JsonDocumentTest, ParseAcceptsValuesAndRefusesTheRest) {
  // Scalars may be a root, but a lone null is refused although it is valid JSON. [1e999] is
  // refused because no double can hold the number.
  const std::pair<const char*, bool> cases[] = {
      {"{}", true},       {" [1, 2] ", true}, {"12", true},        {"true", true},
      {"\"text\"", true}, {"", false},        {"null", false},     {"{", false},
      {"[1,]", false},    {"{'a':1}", false}, {"// c\n{}", false}, {"{} {}", false},
      {"\"\xFF\"", false},  // not UTF-8
      {"\"\xC3\"", false},  // truncated character
      {"[1e999]", false},
  };
  for (const auto& [text, expected] : cases) {
    JsonDocument document;
    EXPECT_EQ(document.Parse(text), expected) << text;
    if (!expected) {
      EXPECT_EQ(document.GetType(""), JsonDocument::kTypeNone) << text;
      EXPECT_FALSE(document.Exists("")) << text;
    }
  }
}

TEST(JsonDocumentTest, DeepNestingIsRefusedWithoutRecursion) {
  JsonDocument document;
  EXPECT_FALSE(document.Parse(std::string(100000, '[') + std::string(100000, ']')));
  // Exactly kMaxNestingDepth open brackets must still parse, so the limit itself is inside the
  // allowed range.
  std::string depth(JsonDocument::kMaxNestingDepth, '[');
  EXPECT_TRUE(document.Parse(depth + std::string(depth.size(), ']')));
  // Brackets inside strings do not count.
  EXPECT_TRUE(document.Parse("[\"" + std::string(5000, '[') + "\\\"\"]"));
}

TEST(JsonDocumentTest, PathsNameParts) {
  JsonDocument document;
  ASSERT_TRUE(document.Parse(kList));
  struct Case {
    const char* path;
    const char* text;
    int type;
  };
  const Case cases[] = {
      {"data[0].file_name", "a\\b/c", JsonDocument::kTypeString},
      {"data[0].size", "12", JsonDocument::kTypeString},
      {"data[1].size", "34", JsonDocument::kTypeNumber},
      {"data[1].flag", "true", JsonDocument::kTypeBoolean},
      {"data[1].file_name", "", JsonDocument::kTypeNone},
      {"data[5].md5", "", JsonDocument::kTypeNone},
      {"data", R"([{"file_name":"a\\b/c","md5":"X","size":"12"},{"size":34,"flag":true}])",
       JsonDocument::kTypeArray},
      {"meta.n", "1.5", JsonDocument::kTypeNumber},
      {"meta.big", "100000000000000000000", JsonDocument::kTypeNumber},
      {"meta.neg", "-7", JsonDocument::kTypeNumber},
      {"meta.none", "", JsonDocument::kTypeNone},
      {"meta.s", "中", JsonDocument::kTypeString},
      {"meta.S", "", JsonDocument::kTypeNone},  // names are case-sensitive
      {"meta[0]", "", JsonDocument::kTypeNone},  // an object has no elements
      {"data.size", "", JsonDocument::kTypeNone},
      {"data[x]", "", JsonDocument::kTypeNone},
      {"data[0", "", JsonDocument::kTypeNone},
      {"data[]", "", JsonDocument::kTypeNone},
      {"data[0]x", "", JsonDocument::kTypeNone},
      {"data[99999999999999999999999]", "", JsonDocument::kTypeNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(document.GetText(c.path), c.text) << c.path;
    EXPECT_EQ(document.GetType(c.path), c.type) << c.path;
  }
  EXPECT_EQ(document.GetCount("data"), 2);
  // The five are n, big, neg, none and s: the null member counts here, although Exists and GetType
  // treat it as absent.
  EXPECT_EQ(document.GetCount("meta"), 5);
  EXPECT_EQ(document.GetCount("data[0].md5"), 0);
  EXPECT_EQ(document.GetCount(""), 2);
  // Container text is written anew from the values, so the source's \/ comes back as a plain /.
  EXPECT_EQ(document.GetText("data[0]", true), R"({"file_name":"a\\b/c","md5":"X","size":"12"})");
  EXPECT_EQ(document.GetJson("meta.s"), "\"中\"");
  EXPECT_DOUBLE_EQ(document.GetNumber("meta.n"), 1.5);
  // The size is the string "12", and GetNumber does not convert strings.
  EXPECT_DOUBLE_EQ(document.GetNumber("data[0].size"), 0.0);
  EXPECT_TRUE(document.Exists("data[1].flag"));
  EXPECT_FALSE(document.Exists("meta.none"));
}

TEST(JsonDocumentTest, RootArrayPathsAndEmptyObject) {
  JsonDocument document;
  ASSERT_TRUE(document.Parse(R"([{"md5":"A"},[7]])"));
  EXPECT_EQ(document.GetText("[0].md5"), "A");
  EXPECT_EQ(document.GetText("[1][0]"), "7");
  EXPECT_EQ(document.GetElementText(1), "[7]");
  EXPECT_EQ(document.GetElementText(0, "", true), R"({"md5":"A"})");
  EXPECT_EQ(document.GetElementText(2), "");
  ASSERT_TRUE(document.Parse("{}"));
  EXPECT_EQ(document.GetCount("data"), 0);
  EXPECT_EQ(document.GetText("data[0].md5"), "");
}

TEST(JsonDocumentTest, MemberNamesKeepTheTextsOrder) {
  JsonDocument document;
  ASSERT_TRUE(document.Parse(R"({"z":1,"a":[5,6,7],"m":2})"));
  std::vector<std::string> names;
  EXPECT_EQ(document.MemberNames(names), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"z", "a", "m"}));
  // For an array the names are its indexes as text. Each call must replace the vector's contents,
  // so the scalar z below leaves it empty instead of with the old names.
  EXPECT_EQ(document.MemberNames(names, "a"), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(document.MemberNames(names, "z"), 0);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(document.ToText(), R"({"z":1,"a":[5,6,7],"m":2})");
}

TEST(JsonDocumentTest, SettersCreateWhatIsMissing) {
  JsonDocument document;
  // On an empty document this creates the member data, its array and the first element. An index
  // equal to the count appends, as data[1] does below, while data[3] on two elements would leave a
  // gap and is refused.
  EXPECT_TRUE(document.SetText("data[0].file_name", "a/b"));
  EXPECT_TRUE(document.SetNumber("data[0].size", 1536));
  EXPECT_TRUE(document.SetNumber("ratio", 0.25));
  EXPECT_TRUE(document.SetJson("data[1]", R"({"md5":"M"})"));
  // With true the text is taken as JSON, and empty JSON text becomes an empty object.
  EXPECT_TRUE(document.SetText("empty", "", true));
  EXPECT_EQ(document.ToText(),
            R"({"data":[{"file_name":"a/b","size":1536},{"md5":"M"}],"ratio":0.25,"empty":{}})");
  EXPECT_FALSE(document.SetText("data[3]", "x"));       // past the end
  EXPECT_FALSE(document.SetText("ratio.x", "x"));       // a number has no members
  EXPECT_FALSE(document.SetText("data.x", "x"));        // an array has no members
  EXPECT_FALSE(document.SetJson("data[0].size", "{"));  // not JSON
  EXPECT_EQ(document.GetText("data[0].size"), "1536");
  EXPECT_EQ(document.GetText("data[0].file_name"), "a/b");
}

TEST(JsonDocumentTest, ArrayOperations) {
  JsonDocument document;
  EXPECT_TRUE(document.Append("x", "list"));
  EXPECT_TRUE(document.Append("[1]", "list", true));
  EXPECT_TRUE(document.SetText("scalar", "s"));
  EXPECT_TRUE(document.Append("y", "scalar"));  // a non-array becomes an array first
  EXPECT_EQ(document.ToText(), R"({"list":["x",[1]],"scalar":["y"]})");
  EXPECT_TRUE(document.RemovePathElement("list[0]"));
  // RemovePathElement needs a path that ends in the index of an existing element; a whole member
  // is removed with Delete.
  EXPECT_FALSE(document.RemovePathElement("list"));
  EXPECT_FALSE(document.RemovePathElement("list[4]"));
  EXPECT_TRUE(document.Delete("scalar"));
  EXPECT_FALSE(document.Delete("scalar"));
  EXPECT_EQ(document.ToText(), R"({"list":[[1]]})");

  EXPECT_TRUE(document.SetRoot("[1,2,3]", true));
  EXPECT_TRUE(document.SetElement(1, "two"));
  EXPECT_FALSE(document.SetElement(3, "x"));
  EXPECT_TRUE(document.RemoveAt(0));
  EXPECT_FALSE(document.RemoveAt(2));
  EXPECT_EQ(document.ToText(), R"(["two",3])");
  EXPECT_TRUE(document.Append("4", "", true));
  EXPECT_EQ(document.GetCount(), 3);
  // Unlike a failed Parse, a failed SetRoot keeps the old document with its three elements.
  EXPECT_FALSE(document.SetRoot("[", true));
  EXPECT_EQ(document.GetCount(), 3);
}

TEST(JsonDocumentTest, ResetClearAndCopies) {
  JsonDocument document;
  ASSERT_TRUE(document.Parse(R"({"a":{"b":[1,2]}})"));
  JsonDocument member = document.GetMember("a.b");
  JsonDocument element = document.GetElement(1, "a.b");
  JsonDocument handle = document;
  EXPECT_TRUE(member.RemoveAt(0));
  EXPECT_EQ(document.GetCount("a.b"), 2);  // GetMember made an independent copy
  EXPECT_EQ(element.GetText(), "2");
  EXPECT_EQ(document.GetMember("missing").GetType(""), JsonDocument::kTypeNone);

  handle.SetText("c", "seen");
  EXPECT_EQ(document.GetText("c"), "seen");  // a copy is a handle on the same document
  // The resets below must show through handle as well, which holds only while Reset and Clear
  // change the shared document in place instead of starting a new one.
  document.Reset(JsonDocument::kTypeArray);
  EXPECT_EQ(handle.ToText(), "[]");
  // Resetting to the string type is ignored and the array stays, while kTypeNone below gives an
  // empty object.
  document.Reset(JsonDocument::kTypeString);
  EXPECT_EQ(handle.ToText(), "[]");
  document.Reset(JsonDocument::kTypeNone);
  EXPECT_EQ(handle.ToText(), "{}");
  document.Append("x", "k");
  document.Clear();
  EXPECT_EQ(handle.ToText(), "{}");
  EXPECT_EQ(JsonDocument().ToText(), "{}");
}

TEST(JsonDocumentTest, ParseStartsFromACleanState) {
  JsonDocument document;
  ASSERT_TRUE(document.Parse(R"({"data":[1]})"));
  // A failed Parse empties the document, so the array from the earlier text must be gone.
  EXPECT_FALSE(document.Parse("{\"data\":"));
  EXPECT_EQ(document.GetCount("data"), 0);
}

}  // namespace
}  // namespace tarvelo
