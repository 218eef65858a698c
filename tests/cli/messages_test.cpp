#include "cli/cli_messages.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarvelo {
namespace {

// Every result the core can give has words of its own, never the fallback for a kind
// the table forgot.
TEST(CliMessages, EveryResultHasItsOwnWords) {
  constexpr ListFormat kFormats[] = {ListFormat::Xml, ListFormat::Json, ListFormat::Csv, ListFormat::Text};
  std::vector<std::string> problems;
  for (FileReadFailure failure : {FileReadFailure::Missing, FileReadFailure::Folder, FileReadFailure::NotRegularFile,
                                  FileReadFailure::Unreadable, FileReadFailure::TooLarge}) {
    problems.push_back(cli::FileReadProblem({failure, 0}, "P"));
  }
  for (ListFormat format : {ListFormat::Xml, ListFormat::Json}) {
    for (ListReadFailure failure : {ListReadFailure::Empty, ListReadFailure::Damaged, ListReadFailure::NotAList}) {
      problems.push_back(cli::ListReadProblem({failure, format}, "P"));
    }
  }
  for (ListFormat format : {ListFormat::Csv, ListFormat::Text}) {
    problems.push_back(cli::ListReadProblem({ListReadFailure::FormatNotRead, format}, "P"));
  }
  problems.push_back(cli::ListReadProblem({ListReadFailure::UnknownFormat}, "P"));
  for (ListFormat format : kFormats) {
    for (ListWriteFailure failure :
         {ListWriteFailure::UnknownFormat, ListWriteFailure::TargetIsFolder, ListWriteFailure::NotEncodable,
          ListWriteFailure::FileNotWritten}) {
      problems.push_back(cli::ListWriteProblem({failure, format}, "P"));
    }
  }
  for (const std::string& problem : problems) {
    EXPECT_NE(problem.find("P"), std::string::npos) << problem;
    EXPECT_EQ(problem.find("cannot use"), std::string::npos) << problem;
    EXPECT_EQ(problem.find_first_of("\r\n"), std::string::npos) << problem;
  }
}

TEST(CliMessages, TheSystemsReasonStandsInForTheTablesWords) {
  const ListReadError missing{ListReadFailure::FileNotRead, ListFormat::Xml, {FileReadFailure::Missing, 0}};
  EXPECT_EQ(cli::ListReadProblem(missing, "a.xml"), "cannot open a.xml: no such file");
#ifndef _WIN32
  const ListReadError denied{ListReadFailure::FileNotRead, ListFormat::Xml, {FileReadFailure::Missing, EACCES}};
  EXPECT_EQ(cli::ListReadProblem(denied, "a.xml"), "cannot open a.xml: Permission denied");
#endif
  std::ostringstream err;
  cli::ReportProblem(err, "check", "a.xml is not a list: it is empty");
  EXPECT_EQ(err.str(), "tarvelo-cli check: a.xml is not a list: it is empty\n");
}

}  // namespace
}  // namespace tarvelo
