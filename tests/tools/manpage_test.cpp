// The manual page: it renders cleanly and documents every option of vorn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace vorn {

namespace {

const std::string kManPage =
    (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "docs" / "vorn.1")
        .string();

// The options the page lists as items: ".TP" followed by a line naming the option.
std::set<std::string> documented_options(const std::string& page) {
  std::set<std::string> options;
  std::regex item(R"(\.TP[^\n]*\n\.B[IR]? \\-([A-Za-z]+))");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), item); it != std::sregex_iterator();
       ++it) {
    options.insert(std::string("-").append((*it)[1].str()));
  }
  return options;
}

TEST(ManPage, RendersWithoutWarnings) {
  if (access("/usr/bin/groff", X_OK) != 0) GTEST_SKIP() << "groff is not installed";
  RunResult r = run_program({"/usr/bin/groff", "-ww", "-z", "-man", kManPage});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(ManPage, DocumentsEveryOptionAndTheSectionsUsersLookFor) {
  std::string page = read_file(kManPage);
  std::set<std::string> options = documented_options(page);
  for (const char* option : {"-HELP", "-h", "-R", "-b", "-r", "-c", "-e", "-f", "-i", "-l", "-m",
                             "-s", "-v", "-whole", "-z"}) {
    EXPECT_EQ(options.count(option), 1u) << option;
  }
  for (const char* section : {".SH TARGETS", ".SH OUTPUT", ".SH FIELDS", ".SH ENVIRONMENT",
                              ".SH EXIT STATUS", ".SH EXAMPLES", ".B VORNroot"}) {
    EXPECT_NE(page.find(section), std::string::npos) << section;
  }
}

// The option summary that vorn prints with -h names one option per line
// before its colon ("  -HELP:", "    -id:", "    -l!:"); each must be on the page.
TEST(ManPage, AgreesWithTheOptionSummaryOfVorn) {
  RunResult r = run_program({VORN_EXE, "-h"});
  if (r.status != 0 || r.err.find("-whole:") == std::string::npos) {
    GTEST_SKIP() << "vorn -h gives no option summary in this build";
  }
  std::set<std::string> options = documented_options(read_file(kManPage));
  std::regex entry(R"(^ *(-[A-Za-z!]+):)", std::regex::multiline);
  int seen = 0;
  for (auto it = std::sregex_iterator(r.err.begin(), r.err.end(), entry);
       it != std::sregex_iterator(); ++it) {
    std::string name = (*it)[1];
    if (name != "-HELP" && name != "-whole") name = name.substr(0, 2);
    EXPECT_EQ(options.count(name), 1u) << name;
    ++seen;
  }
  EXPECT_GE(seen, 13);
}

// The page quotes the messages of the command-line errors that users meet
// most; each quote must be what vorn prints.
TEST(ManPage, QuotesTheOptionErrorsAsVornPrintsThem) {
  if (access("/usr/bin/groff", X_OK) != 0) GTEST_SKIP() << "groff is not installed";
  // One line per paragraph, no hyphenation, no emphasis: plain text to search.
  RunResult page = run_program({"/usr/bin/groff", "-man", "-Tascii", "-P-cbou", "-rLL=2000n", "-rHY=0", kManPage});
  ASSERT_EQ(page.status, 0);
  struct Case {
    std::vector<std::string> args;
    std::string quoted;   // the message as the page writes it
  } cases[] = {
      {{"-c", "10", "-30", "-m"}, "****Missing value after "},
      {{"-lm"}, "****Missing value after "},
      {{"-c"}, "****Unspecified center in -c argument"},
      {{"-c", std::string(16384, '1')}, "****Center too long in -c argument (at most 16383 characters)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {VORN_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RunResult r = run_program(argv);
    EXPECT_EQ(r.status, 1) << c.quoted;
    EXPECT_EQ(r.err.rfind(c.quoted, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\nUsage: vorn"), std::string::npos) << r.err;
    EXPECT_NE(page.out.find(c.quoted), std::string::npos) << c.quoted;
  }
}

}  // namespace

}  // namespace vorn
