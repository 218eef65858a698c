#include "listfile/list_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarvelo {
namespace {

// What a new row has to give for the texts made from the table to come out whole: its
// extension finds it, the dialogs have a name for it, and the save dialog a place.
TEST(ListFormats, EveryRowIsFoundByItsExtensionAndNamedInTheDialogs) {
  std::vector<int> positions;
  for (const ListFormatRule& rule : ListFormats()) {
    const std::string extension(rule.extension);
    EXPECT_EQ(FindListFormat("list." + extension), &rule) << extension;
    EXPECT_FALSE(rule.name.empty()) << extension;
    EXPECT_FALSE(rule.saveFilterName.empty()) << extension;
    EXPECT_EQ(rule.openFilterName.empty(), rule.parse == nullptr) << extension;
    positions.push_back(rule.saveFilterPosition);
  }
  std::sort(positions.begin(), positions.end());
  for (size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(positions[i], static_cast<int>(i) + 1);
}

}  // namespace
}  // namespace tarvelo
