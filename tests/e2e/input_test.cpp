// Target lines: comments, quit, line ends, long lines, the -f file.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "driver/query_loop.h"
#include "e2e/catalogue_fixture.h"

namespace vorn {

namespace {

// Collects the ident of each answer `split_targets` finds in `out`, in output order. A searched
// target's ident is `#Center: ` followed by its line, so an echoed or unread line adds nothing
// here.
std::vector<std::string> idents(const std::string& out) {
  std::vector<std::string> ids;
  for (const TargetAnswer& a : split_targets(out)) ids.push_back(a.ident);
  return ids;
}

// Each input runs with `-m 1`. Two things are compared: which lines became targets, and which were
// echoed untouched. Lines starting with `#`, `+`, `-` or `.` are echoed. A line starting with
// quit, in any case, ends the run. Carriage returns and tabs are dropped but trailing blanks are
// kept, so `"\t\r\n"` becomes the empty target `#Center: `.
TEST(TargetLines, CommentsQuitAndLineEnds) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> want_idents;
    std::vector<std::string> want_other;  // echoed lines
  } cases[] = {
      {"punctuation lines are echoed, not searched", "# a comment\n+plus\n-minus\n.5 -60\n", {},
       {"# a comment", "+plus", "-minus", ".5 -60"}},
      {"quit in any case ends the run", "10.5 -60\nQUIT\n11 -60\n", {"#Center: 10.5 -60"}, {}},
      {"a line beginning with quit ends it too", "Quitting now\n10.5 -60\n", {}, {}},
      {"carriage returns and tabs are removed, blanks kept", "10.5 -60\r\n10.5 -60 \t\r\n",
       {"#Center: 10.5 -60", "#Center: 10.5 -60 "}, {}},
      {"an empty line is a target", "\n", {"#Center: "}, {}},
      {"control characters alone make an empty target", "\t\r\n", {"#Center: "}, {}},
      {"a last line without its line end is a target", "10.5 -60", {"#Center: 10.5 -60"}, {}},
  };
  for (const Case& c : cases) {
    RunResult r = run_vorn({"-m", "1"}, c.input);
    EXPECT_EQ(r.status, 0) << c.name;
    std::vector<std::string> other;
    // `other` receives the lines that lie outside every target's answer, which here are the echoed
    // ones.
    std::vector<TargetAnswer> a = split_targets(r.out, &other);
    EXPECT_EQ(idents(r.out), c.want_idents) << c.name;
    EXPECT_EQ(other, c.want_other) << c.name;
  }
}

// A line of `c.length` characters is followed by one more centre line, so the expected answer
// count is `c.targets + 1`. For example, 16384 characters become pieces of 16383 and 1, giving 2
// targets and 3 answers. 32767 characters give 3 targets and 4 answers. The counts are the same
// for both line ends.
TEST(TargetLines, LongLinesAreTakenIn16383CharacterPieces) {
  const std::string centre = "10.5 -60";
  struct Case {
    size_t length;
    size_t targets;
  } cases[] = {{16383, 1}, {16384, 2}, {16383 * 2, 2}, {16383 * 2 + 1, 3}};
  for (const Case& c : cases) {
    // The centre is 8 characters, so the padding is `c.length - 8` blanks.
    std::string line = centre + std::string(c.length - centre.size(), ' ');
    for (const char* end : {"\n", "\r\n"}) {
      RunResult r = run_vorn({"-m", "1"}, line + end + centre + "\n");
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(split_targets(r.out).size(), c.targets + 1) << c.length << " characters";
    }
  }
}

// `-f` replaces standard input: the `12 -60` sent on stdin must not appear. The file run's output
// must match the stdin run byte for byte. The comment line is echoed, leaving two targets.
TEST(TargetLines, AnInputFileServesLikeStandardInput) {
  TempDir dir;
  const std::string input = "# field one\n10.5 -60\n187.5, -59.7\n";
  write_file(dir.path + "/targets.txt", input);
  RunResult from_file = run_vorn({"-m", "5", "-f", dir.path + "/targets.txt"}, "12 -60\n");
  RunResult from_stdin = run_vorn({"-m", "5"}, input);
  ASSERT_EQ(from_file.status, 0);
  EXPECT_EQ(from_file.out, from_stdin.out);
  EXPECT_EQ(idents(from_file.out).size(), 2u);
}

// The target and its radius come from the command line, so both stdin lines stay unread and
// exactly one answer appears.
TEST(TargetLines, ATargetOnTheCommandLineRunsOnceAndReadsNoInput) {
  RunResult r = run_vorn({"-e", "mi", "10.5-60", "3"}, "11 -60\n12 -60\n");
  ASSERT_EQ(r.status, 0);
  std::vector<TargetAnswer> a = split_targets(r.out);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].ident, "#Center: 10.5-60");
  // The second bare number is the radius in arcminutes.
  EXPECT_EQ(lines_by_number(a[0].records), reference_cone({"-e", "mi", "-r", "3"}, "10.5-60"));
}

// The first centre lies in a zone the fixture lacks. Its answer still appears, with nothing
// tested, and `z081.bin` is named on stderr. The second target is then answered up to the limit of
// 2. The status reports the catalogue fault.
TEST(TargetLines, AConeInAnAbsentZoneIsReportedAndTheNextTargetRuns) {
  RunResult r = run_vorn({"-m", "2"}, "10 -50\n10.5 -60\n");
  ASSERT_EQ(r.status, kExitCatalogueFault);
  std::vector<TargetAnswer> a = split_targets(r.out);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].summary, "#--- 0 matches (0 tested)");
  EXPECT_EQ(a[1].records.size(), 2u);
  EXPECT_NE(r.err.find("z081.bin"), std::string::npos) << r.err;
}

// A radius just over 45 degrees fails after the first ident is printed. The run exits 1 before the
// second target, and the message begins with a bell character.
TEST(TargetLines, ATargetWiderThan45DegreesEndsTheRun) {
  RunResult r = run_vorn({"-rd", "45.00001"}, "10 -60\n11 -60\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "****\aRadius [45.00001]deg or Box [0.00000x0.00000] too large\n");
  EXPECT_EQ(idents(r.out), std::vector<std::string>{"#Center: 10 -60"});
}

// Reads from fd until `text` has arrived or 20 seconds have passed.
std::string read_until(int fd, const std::string& text) {
  std::string got;
  char buf[4096];
  while (got.find(text) == std::string::npos) {
    pollfd p = {fd, POLLIN, 0};
    // The 20-second timeout restarts with each poll, so it bounds each wait, not the whole call. A
    // timeout or a poll error returns what has arrived so far.
    if (poll(&p, 1, 20000) <= 0) break;
    ssize_t n = read(fd, buf, sizeof buf);
    // A return of 0 means the writer's end is closed, which is end of file.
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

TEST(TargetLines, AProgramWaitingOnAPipeGetsEachAnswerBeforeItsNextTarget) {
  int to_vorn[2], from_vorn[2];
  ASSERT_EQ(pipe(to_vorn), 0);
  ASSERT_EQ(pipe(from_vorn), 0);
  const std::string root = fixture_root();  // written before the fork, not in the child
  pid_t pid = fork();
  // The child closes all four originals after `dup2`. If it kept a copy of `to_vorn[1]`, closing
  // the parent's copy later would never give vorn end of file.
  if (pid == 0) {
    dup2(to_vorn[0], 0);
    dup2(from_vorn[1], 1);
    for (int fd : {to_vorn[0], to_vorn[1], from_vorn[0], from_vorn[1]}) close(fd);
    exec_in_child({VORN_EXE, "-m", "2"}, {"VORNroot=" + root});
  }
  // The parent drops the ends it does not use. While the parent held `from_vorn[1]`, `read_until`
  // could never see end of file.
  close(to_vorn[0]);
  close(from_vorn[1]);
  // One target at a time, the pipe left open: each answer must come back
  // while vorn waits for the next line.
  for (const char* target : {"10.5 -60\n", "187.5, -59.7\n"}) {
    ASSERT_EQ(write(to_vorn[1], target, strlen(target)), static_cast<ssize_t>(strlen(target)));
    // Each wait ends at the summary line, which ends with ` tested)`. Both targets have 3 matches
    // truncated to 2.
    EXPECT_NE(read_until(from_vorn[0], " tested)\n").find("#+++Truncated to 2 out of 3 matches"), std::string::npos)
        << "no answer to " << target;
  }
  // Closing vorn's input gives it end of file. `"never"` is a text the output should not hold, so
  // this drains output until vorn closes it or a wait times out.
  close(to_vorn[1]);
  read_until(from_vorn[0], "never");
  close(from_vorn[0]);
  int status = 0;
  // Reaps the child. A clean end of input must give exit 0.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

}  // namespace vorn
