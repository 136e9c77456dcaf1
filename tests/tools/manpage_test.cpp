// The manual page: it renders cleanly and documents every option of vorn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/test_support.h"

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
    options.insert("-" + (*it)[1].str());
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

}  // namespace
