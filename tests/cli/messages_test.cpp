/*
 * Checks the wording the command line gives to list failures and to its usage text. The first two
 * tests build error values by hand and pass them straight to the message functions, so no real
 * file has to fail; the last runs the tool and looks for whole passages of its help.
 */
#include "cli/cli_messages.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/cli_run.h"

namespace tarvelo {
namespace {

// Every result the core can give has words of its own, never the fallback for a kind
// the table forgot.
TEST(CliMessages, EveryResultHasItsOwnWords) {
  std::vector<std::string> problems;
  // This list is written by hand, so a new FileReadFailure has to be added here to be covered,
  // unlike a new list format, which the loop over ListFormats() picks up by itself.
  for (FileReadFailure failure : {FileReadFailure::Missing, FileReadFailure::Folder, FileReadFailure::NotRegularFile,
                                  FileReadFailure::Unreadable, FileReadFailure::TooLarge}) {
    // The 0 means no system error code, which makes the function use its own words for the kind of
    // failure.
    problems.push_back(cli::FileReadProblem({failure, 0}, "P"));
  }
  problems.push_back(cli::ListReadProblem({ListReadFailure::UnknownFormat}, "P"));
  // Every format of the table, so a new one fails here until the CLI has its words.
  for (const ListFormatRule& rule : ListFormats()) {
    // A rule without a parse function is a format that is written but not read, so FormatNotRead
    // is the read failure to try for it; Empty, Damaged and NotAList need a parser to arise.
    if (rule.parse) {
      for (ListReadFailure failure : {ListReadFailure::Empty, ListReadFailure::Damaged, ListReadFailure::NotAList}) {
        problems.push_back(cli::ListReadProblem({failure, rule.format}, "P"));
      }
    } else {
      problems.push_back(cli::ListReadProblem({ListReadFailure::FormatNotRead, rule.format}, "P"));
    }
    for (ListWriteFailure failure :
         {ListWriteFailure::UnknownFormat, ListWriteFailure::TargetIsFolder, ListWriteFailure::NotEncodable,
          ListWriteFailure::FileNotWritten}) {
      problems.push_back(cli::ListWriteProblem({failure, rule.format}, "P"));
    }
  }
  for (const std::string& problem : problems) {
    // Each message must name its path, must not contain "cannot use", which marks the fallback
    // here and has to be kept in step with it, and must stay on one line, because ReportProblem
    // ends the line itself.
    EXPECT_NE(problem.find("P"), std::string::npos) << problem;
    EXPECT_EQ(problem.find("cannot use"), std::string::npos) << problem;
    EXPECT_EQ(problem.find_first_of("\r\n"), std::string::npos) << problem;
  }
}

TEST(CliMessages, TheSystemsReasonStandsInForTheTablesWords) {
  const ListReadError missing{ListReadFailure::FileNotRead, ListFormat::Xml, {FileReadFailure::Missing, 0}};
  EXPECT_EQ(cli::ListReadProblem(missing, "a.xml"), "cannot open a.xml: no such file");
#ifndef _WIN32
  // The kind is still Missing, yet the expected text is that of EACCES: a nonzero system code wins
  // over the words for the kind. The code and its text are POSIX ones, so Windows skips this case.
  const ListReadError denied{ListReadFailure::FileNotRead, ListFormat::Xml, {FileReadFailure::Missing, EACCES}};
  EXPECT_EQ(cli::ListReadProblem(denied, "a.xml"), "cannot open a.xml: Permission denied");
#endif
  std::ostringstream err;
  cli::ReportProblem(err, "check", "a.xml is not a list: it is empty");
  EXPECT_EQ(err.str(), "tarvelo-cli check: a.xml is not a list: it is empty\n");
}

// The texts that name the list formats, each with the lines around it, as --help and a
// usage error print them.
TEST(CliMessages, TheUsageNamesTheListFormats) {
  // Line breaks and column padding are part of the comparison, so rewrapping the help means
  // editing these passages too.
  const std::string passages[] = {
      "  show LIST                        print name, digest and size text, TAB-separated,\n"
      "                                   for each row of an XML or JSON list\n"
      "  convert IN OUT [--format F] [--template T]\n"
      "                                   read an XML or JSON list and write it as OUT's\n"
      "                                   extension says: xml, json, csv, or txt with lines\n"
      "                                   from T (default \"[MD5]|[SIZE]|[FILE_NAME]\")\n",
      "\n"
      "A LIST, IN, OLD or NEW of - is read from standard input (XML or JSON, told by its\n"
      "first character); an OUT of - is standard output, in XML unless --format names\n"
      "xml, json, csv or txt. A value may follow its option after '=' (--jobs=4).\n"
      "\n",
  };
  const testing::CliRun help = testing::RunTool({"--help"});
  const testing::CliRun none = testing::RunTool({});
  // Running without arguments prints the same text as --help, but on standard error, so the
  // passages need checking only once.
  EXPECT_EQ(none.err, help.out);
  for (const std::string& passage : passages) EXPECT_NE(help.out.find(passage), std::string::npos) << passage;
}

}  // namespace
}  // namespace tarvelo
