/*
 * Checks the command-line reader of vorn by running it in-process on argument vectors and
 * inspecting what it leaves behind: the run settings, the field table, the sort keys, the target
 * text, the input stream and the VORNroot environment entry. Each call goes through the fixture's
 * read helper, which resets all state, builds a null-ended argv and captures standard error.
 * Table-driven cases cover accepted options, errors and help. Separate tests cover the center
 * buffer limit, box overflow, input files, the catalogue root and a failing environment.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/cli.h"
#include "core/parse.h"
#include "core/record.h"
#include "core/run_state.h"
#include "driver/sort_key_text.h"
#include "core/settings.h"
#include "support/test_engine.h"
#include "support/test_support.h"

namespace vorn {

namespace {

// Runs read_command_line in-process on fresh settings, field table and
// command-line state. The argument strings live as long as the fixture, since
// the target text may point into them.
class CommandLineTest : public ::testing::Test, public TestEngine {
 public:
  // Settings and tables start clean. VORNroot is saved because several tests set or unset it, and
  // the process environment outlives each test.
  void SetUp() override {
    reset_state();
    const char* root = getenv("VORNroot");
    // A null pointer records that the variable was unset, which is not the same as set but empty,
    // so TearDown can bring back either state exactly.
    saved_root_ = root != nullptr ? std::make_unique<std::string>(root) : nullptr;
  }
  void TearDown() override {
    // Only the last stream opened by -f is closed here; standard input must stay open for later
    // tests.
    if (cl_->input != nullptr && cl_->input != stdin) fclose(cl_->input);
    reset_state();
    if (saved_root_ != nullptr) {
      setenv("VORNroot", saved_root_->c_str(), 1);
    } else {
      unsetenv("VORNroot");
    }
  }

  void reset_state() { reset(); }

  // The status read_command_line returns for "vorn <args>"; its messages are
  // captured into err_.
  int read(const std::vector<std::string>& args) {
    // State is reset on every call, so a test may call read several times, and each result
    // reflects only its own arguments.
    reset_state();
    args_ = {"vorn"};
    args_.insert(args_.end(), args.begin(), args.end());
    argv_.clear();
    // argv_ points into the strings of args_, which are not resized until the next call. This lets
    // target() keep pointing into them after the reader returns.
    for (std::string& a : args_) argv_.push_back(a.data());
    // The vector is null-ended like a real argv, although argc is passed as well.
    argv_.push_back(nullptr);
    testing::internal::CaptureStderr();
    // The count includes the program name "vorn" as argv[0].
    int status = read_command_line(static_cast<int>(args_.size()), argv_.data(), run, *cl_);
    err_ = testing::internal::GetCapturedStderr();
    return status;
  }

  const char* target() const { return cl_->target; }
  const FieldEntry& row(FieldRow r) const { return field_table[r]; }
  // This is pointer identity, not text equality: the target is read from input when it aliases the
  // line buffer.
  bool target_from_input() const { return cl_->target == cl_->line; }

  std::unique_ptr<CommandLine> cl_ = std::make_unique<CommandLine>();
  std::vector<std::string> args_;
  std::vector<char*> argv_;
  std::string err_;
  std::unique_ptr<std::string> saved_root_;
};

TEST_F(CommandLineTest, OptionsFillTheSettingsAndTheFieldTable) {
  struct Case {
    std::vector<std::string> args;
    void (*check)(const CommandLineTest& t);
  } cases[] = {
      {{"-m", "0"}, [](const CommandLineTest& t) { EXPECT_EQ(t.settings.max_records, 1); }},
      {{"-m", "abc"}, [](const CommandLineTest& t) { EXPECT_EQ(t.settings.max_records, 1); }},
      {{"-m", "-5"}, [](const CommandLineTest& t) { EXPECT_EQ(t.settings.max_records, 1); }},
      {{"-m", "50x"}, [](const CommandLineTest& t) { EXPECT_EQ(t.settings.max_records, 50); }},
      {{"-whole", "-m", "50"},
       [](const CommandLineTest& t) {
         // A -m given after -whole overrides the 999999999 limit that -whole sets, as the next
         // case shows.
         EXPECT_EQ(t.settings.whole_sky, 1);
         EXPECT_EQ(t.settings.max_records, 50);
       }},
      {{"-m", "50", "-whole"}, [](const CommandLineTest& t) { EXPECT_EQ(t.settings.max_records, 999999999); }},
      {{"-v"}, [](const CommandLineTest& t) { EXPECT_EQ(t.settings.run_flags, 0x01); }},
      {{"-s", "m-r"}, [](const CommandLineTest& t) { EXPECT_EQ(sort_key_text(t.engine.run_state), "+m-r"); }},
      {{"-s", "mr", "-s", "a"}, [](const CommandLineTest& t) { EXPECT_EQ(sort_key_text(t.engine.run_state), "+a+r"); }},
      {{"-s-p"}, [](const CommandLineTest& t) { EXPECT_EQ(sort_key_text(t.engine.run_state), "-p"); }},
      {{"-r", "2,5"},
       [](const CommandLineTest& t) {
         // Radii given with -r are in arcminutes, stored in degrees, and the field rows count
         // thousandths of an arcsecond. So 2,5 gives 2*60000 = 120000 and 5*60000 = 300000. The
         // row stays inactive.
         EXPECT_DOUBLE_EQ(t.settings.search_radius, 5.0 / 60);
         EXPECT_EQ(t.row(kRowR).min, 120000);
         EXPECT_EQ(t.row(kRowR).max, 300000);
         EXPECT_EQ(t.row(kRowR).active, 0);
       }},
      {{"-r", "5"},
       [](const CommandLineTest& t) {
         // A single value is only the maximum; the minimum stays at 0.
         EXPECT_EQ(t.row(kRowR).min, 0);
         EXPECT_EQ(t.row(kRowR).max, 300000);
       }},
      {{"-rs", "30"},
       [](const CommandLineTest& t) {
         // With -rs the value is in arcseconds: 30 gives 30/3600 degrees and 30*1000 = 30000.
         EXPECT_DOUBLE_EQ(t.settings.search_radius, 30.0 / 3600);
         EXPECT_EQ(t.row(kRowR).max, 30000);
       }},
      {{"-rd", "1"},
       [](const CommandLineTest& t) {
         EXPECT_DOUBLE_EQ(t.settings.search_radius, 1.0);
         EXPECT_EQ(t.row(kRowR).max, 3600000);
       }},
      {{"-b", "10"},
       [](const CommandLineTest& t) {
         // The box side is halved: 10 arcminutes gives a half side of 5/60 degrees on both axes. A
         // box leaves the search radius at 0 and activates the X and Y rows.
         EXPECT_DOUBLE_EQ(t.settings.box_x, 5.0 / 60);
         EXPECT_DOUBLE_EQ(t.settings.box_y, 5.0 / 60);
         for (FieldRow r : {kRowX, kRowY}) {
           EXPECT_EQ(t.row(r).min, -300000);
           EXPECT_EQ(t.row(r).max, 300000);
           EXPECT_EQ(t.row(r).active, 1);
         }
         EXPECT_EQ(t.settings.search_radius, 0.0);
       }},
      {{"-b", "10,20"},
       [](const CommandLineTest& t) {
         EXPECT_DOUBLE_EQ(t.settings.box_y, 10.0 / 60);
         EXPECT_EQ(t.row(kRowX).max, 300000);
         // Here 10 arcminutes gives 600001 rather than 600000, while 5 gives exactly 300000, so
         // the row limit is not a plain linear scale of the half side.
         EXPECT_EQ(t.row(kRowY).min, -600001);
         EXPECT_EQ(t.row(kRowY).max, 600001);
       }},
      {{"-bd", "1", "-r", "3"},
       [](const CommandLineTest& t) {
         // With -bd the side is in degrees, so 1 gives a half side of 0.5.
         EXPECT_DOUBLE_EQ(t.settings.box_x, 0.5);
         EXPECT_DOUBLE_EQ(t.settings.search_radius, 3.0 / 60);
       }},
      {{"12.5-30", "3"},
       [](const CommandLineTest& t) {
         // A bare position followed by a number is taken as target and radius in arcminutes, with
         // no field row switched on.
         EXPECT_STREQ(t.target(), "12.5-30");
         EXPECT_DOUBLE_EQ(t.settings.search_radius, 3.0 / 60);
         EXPECT_EQ(t.settings.query_mode, kModeCenter);
         for (int i = 0; i < kFieldRows; ++i) EXPECT_EQ(t.field_table[i].active, 0);
       }},
      {{"-c", "12", "30", "00", "-45", "30", "00"},
       [](const CommandLineTest& t) {
         EXPECT_EQ(t.target(), t.cl_->center);
         // Following words are joined with single blanks into the center buffer, and the target
         // points at that buffer.
         EXPECT_STREQ(t.target(), "12 30 00 -45 30 00");
         EXPECT_EQ(t.settings.query_mode, kModeCenter);
       }},
      {{"-c", "185.25+12.5", "-v", "3"},
       [](const CommandLineTest& t) {
         // Option-like words after the position are still read as options; 3 then becomes the
         // radius.
         EXPECT_STREQ(t.target(), "185.25+12.5");
         EXPECT_DOUBLE_EQ(t.settings.search_radius, 3.0 / 60);
       }},
      {{"-c", "-m", "10", "-m", "7"},
       [](const CommandLineTest& t) {
         // The word right after -c is taken even when it looks like an option, and "10" joins it.
         // The second -m is then read as an option.
         EXPECT_STREQ(t.target(), "-m 10");
         EXPECT_EQ(t.settings.max_records, 7);
       }},
      {{"-i"},
       [](const CommandLineTest& t) {
         EXPECT_EQ(t.settings.query_mode, kModeNumber);
         EXPECT_EQ(t.row(kRowI).active, 1);
         // A bare -i reads numbers from input and leaves overrun_verdict at 0, whereas -id sets it
         // to -1.
         EXPECT_EQ(t.settings.overrun_verdict, 0);
         EXPECT_TRUE(t.target_from_input());
       }},
      {{"-id", "12345"},
       [](const CommandLineTest& t) {
         EXPECT_EQ(t.settings.query_mode, kModeNumber);
         EXPECT_EQ(t.settings.overrun_verdict, -1);
         EXPECT_STREQ(t.target(), "12345");
       }},
      {{"-i", "-v"},
       [](const CommandLineTest& t) {
         // The word after -i is the target even when it looks like an option, so -v is not applied
         // here.
         EXPECT_STREQ(t.target(), "-v");
         EXPECT_EQ(t.settings.run_flags, 0);
       }},
      {{"-z"},
       [](const CommandLineTest& t) {
         EXPECT_EQ(t.settings.query_mode, kModeZone);
         // Without a number, -z scans the whole catalogue; with one, it scans just that zone.
         EXPECT_EQ(t.settings.scan_scope, kScopeCatalogue);
         EXPECT_TRUE(t.target_from_input());
       }},
      {{"-z", "12"},
       [](const CommandLineTest& t) {
         EXPECT_EQ(t.settings.scan_scope, kScopeZone);
         EXPECT_STREQ(t.target(), "12");
       }},
      {{"-e", "24"}, [](const CommandLineTest& t) { EXPECT_EQ(t.settings.edit_flags, 24); }},
      {{"-e", "d"}, [](const CommandLineTest& t) { EXPECT_EQ(t.settings.edit_flags, 0); }},
      {{"-e", ""}, [](const CommandLineTest& t) { EXPECT_EQ(t.settings.edit_flags, 0); }},
      {{"-e", "s.i x"}, [](const CommandLineTest& t) { EXPECT_EQ(t.settings.edit_flags, 0x0b); }},
      {{"-eme"}, [](const CommandLineTest& t) { EXPECT_EQ(t.settings.edit_flags, 0x14); }},
      {{"-lm", "10,12.5"},
       [](const CommandLineTest& t) {
         EXPECT_EQ(t.row(kRowM).active, 1);
         // Limits from -lm are kept in hundredths: 12.5 becomes 1250.
         EXPECT_EQ(t.row(kRowM).min, 1000);
         EXPECT_EQ(t.row(kRowM).max, 1250);
       }},
      {{"-ld", ""},
       [](const CommandLineTest& t) {
         // An empty value sets the minimum and the maximum to the same value.
         EXPECT_EQ(t.row(kRowD).min, 324000000);
         EXPECT_EQ(t.row(kRowD).max, 324000000);
       }},
  };
  for (const Case& c : cases) {
    std::string text;
    // Each argument is bracketed so that an empty argument still shows in the trace.
    for (const std::string& a : c.args) text += " [" + a + "]";
    SCOPED_TRACE(text);
    // ASSERT ends the whole test at the first case whose status is wrong, with the captured
    // messages shown.
    ASSERT_EQ(read(c.args), kRunGoesOn) << err_;
    EXPECT_EQ(err_, "");
    c.check(*this);
  }
}

TEST_F(CommandLineTest, ErrorsAndHelpEndTheRunWithTheirStatus) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message_start;
  } cases[] = {
      {{"-5"}, 1, "****Unknown argument: -5\n"},
      {{"-x"}, 1, "****Unknown argument: -x\n"},
      {{"-"}, 1, "****Unknown argument: -\n"},
      {{"+5"}, 1, "****Unknown argument: +5\n"},
      {{"abc"}, 1, "****Unknown argument: abc\n"},
      {{""}, 1, "****Unknown argument: \n"},
      {{"-wholesky"}, 1, "****Unknown argument: -wholesky\n"},
      {{"-whol"}, 1, "****Unknown argument: -whol\n"},
      {{"1", "2", "3"}, 1, "****Unknown argument: 3\n"},
      {{"1", "-v", "2", "3"}, 1, "****Unknown argument: 3\n"},
      {{"-lq", "3"}, 1, "****Unknown field in -lq\n"},
      {{"-ls", "3"}, 1, "****Unknown field in -ls\n"},
      {{"-lz", "3"}, 1, "****Unknown field in -lz\n"},
      {{"-l", "3"}, 1, "****Unknown field in -l\n"},
      {{"-s", "q"}, 1, "****Unknown field in -s q\n"},
      {{"-sq"}, 1, "****Unknown field in -s -sq\n"},
      {{"-s", "m-"}, 1, "****Unknown field in -s m-\n"},
      {{"-s", "s"}, 1, "****Unknown field in -s s\n"},
      {{"-e", "xq"}, 1, "****Bad argument: -e 'q'\n"},
      {{"-esqx"}, 1, "****Bad argument: -e 'qx'\n"},
      {{"-c"}, 1, "****Unspecified center in -c argument\n"},
      {{"-f", dir.path + "/missing"}, 1, "No such file or directory"},
      {{"-f", dir.path}, 1, "Is a directory"},
      {{"-h"}, 0, "Usage: vorn"},
      {{"-help", "-x"}, 0, "Usage: vorn"},
      {{"-x", "-h"}, 1, "****Unknown argument: -x\n"},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const std::string& a : c.args) text += " [" + a + "]";
    SCOPED_TRACE(text);
    EXPECT_EQ(read(c.args), c.status);
    // A plain find is used because messages for -f carry the path before the system's error text.
    EXPECT_NE(err_.find(c.message_start), std::string::npos) << err_;
  }
}

// An option that needs a value may not stand last: nothing sensible follows
// from guessing one.
TEST_F(CommandLineTest, OptionWithoutItsValueIsAnError) {
  for (const char* option : {"-b", "-r", "-l", "-lm", "-m", "-f", "-e", "-s", "-R", "-rs"}) {
    EXPECT_EQ(read({"-v", option}), 1) << option;
    // rfind with position 0 checks that the message begins the captured output.
    EXPECT_EQ(err_.rfind(std::string("****Missing value after ") + option + "\n", 0), 0u) << err_;
  }
  // Attached text is the value of -e, -s and -R, so those need nothing after them.
  EXPECT_EQ(read({"-es"}), kRunGoesOn);
  EXPECT_EQ(read({"-sm"}), kRunGoesOn);
}

TEST_F(CommandLineTest, CenterLongerThanItsBufferIsRefused) {
  // Each piece is 8191 characters long.
  const std::string piece(8191, '1');
  // 8191 + blank + 8191 is exactly the 16383 characters the buffer holds.
  ASSERT_EQ(read({"-c", piece, piece}), kRunGoesOn);
  // The buffer holds exactly the 16383 characters of two pieces joined by one blank.
  EXPECT_EQ(strlen(target()), 16383u);
  EXPECT_EQ(read({"-c", piece, piece, "2"}), 1);
  EXPECT_EQ(err_.rfind("****Center too long in -c argument", 0), 0u) << err_;
  // A single word longer than the buffer is refused too.
  EXPECT_EQ(read({"-c", std::string(16384, '5')}), 1);
}

// -bd 180 makes the half side tan(90 degrees), far beyond 32 bits; the
// minimum must not come from negating the out-of-range mark.
TEST_F(CommandLineTest, BoxBeyondThe32BitRangeDoesNotNegateTheOutOfRangeMark) {
  ASSERT_EQ(read({"-bd", "180"}), kRunGoesOn);
  // Both bounds carry the INT32_MIN mark; negating INT32_MIN would overflow.
  EXPECT_EQ(row(kRowX).min, INT32_MIN);
  EXPECT_EQ(row(kRowX).max, INT32_MIN);
}

TEST_F(CommandLineTest, InputFileBecomesTheInputStream) {
  TempDir dir;
  write_file(dir.path + "/a", "1\n");
  write_file(dir.path + "/b", "2\n");
  ASSERT_EQ(read({"-f", dir.path + "/a"}), kRunGoesOn);
  ASSERT_NE(cl_->input, stdin);
  EXPECT_EQ(fgetc(cl_->input), '1');
  fclose(cl_->input);
  // A later -f replaces the stream; the earlier file stays open, as the run expects.
  ASSERT_EQ(read({"-f", dir.path + "/a", "-f", dir.path + "/b"}), kRunGoesOn);
  // Only this second stream is left for TearDown to close.
  EXPECT_EQ(fgetc(cl_->input), '2');
}

TEST_F(CommandLineTest, RootOptionSetsTheEnvironmentAndStopsTheDerivation) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-R", "/data/cat"}, std::vector<std::string>{"-R/data/cat"}}) {
    unsetenv("VORNroot");
    ASSERT_EQ(read(args), kRunGoesOn);
    ASSERT_NE(getenv("VORNroot"), nullptr);
    EXPECT_STREQ(getenv("VORNroot"), "/data/cat");
    // Clearing program_path keeps derive_catalogue_root from replacing the given root.
    EXPECT_EQ(cl_->program_path, nullptr);
  }
}

TEST_F(CommandLineTest, CatalogueRootComesFromABinFolderOnly) {
  struct Case {
    const char* program_path;
    const char* env_before;  // nullptr: VORNroot unset
    bool root_option;        // -R /given follows the program path
    const char* env_after;   // nullptr: still unset
  } cases[] = {
      {"/opt/cat/bin/vorn", nullptr, false, "/opt/cat/bindat"},
      {"/bin/vorn", nullptr, false, "/bindat"},
      {"/opt/cat/bin/", nullptr, false, "/opt/cat/bindat"},
      {"vorn", nullptr, false, nullptr},
      {"./vorn", nullptr, false, nullptr},
      {"bin/vorn", nullptr, false, nullptr},
      {"/vorn", nullptr, false, nullptr},
      {"/opt/bin/x/vorn", nullptr, false, nullptr},
      {"/opt/binx/vorn", nullptr, false, nullptr},
      {"/opt/cat/bin/vorn", "", false, ""},
      {"/opt/cat/bin/vorn", "/mine", false, "/mine"},
      {"/opt/cat/bin/vorn", nullptr, true, "/given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program_path);
    if (c.env_before != nullptr) {
      setenv("VORNroot", c.env_before, 1);
    } else {
      unsetenv("VORNroot");
    }
    std::string path = c.program_path, option = "-R", given = "/given";
    char* argv[] = {path.data(), option.data(), given.data(), nullptr};
    // Passing argc 1 hides -R, so the program path alone decides.
    ASSERT_EQ(read_command_line(c.root_option ? 3 : 1, argv, run, *cl_), kRunGoesOn);
    derive_catalogue_root(*cl_);
    const char* now = getenv("VORNroot");
    if (c.env_after == nullptr) {
      EXPECT_EQ(now, nullptr);
    } else {
      ASSERT_NE(now, nullptr);
      EXPECT_STREQ(now, c.env_after);
    }
  }
}

// With the environment unable to take the entry, -R was ignored and the run
// went on to the default root.
TEST_F(CommandLineTest, RootThatTheEnvironmentCannotTakeIsAnError) {
#ifdef VORN_TEST_UNDER_ASAN
  // The sanitizer needs its own memory reservations, so the limit cannot be applied under it.
  GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
#else
  // A long value, so that no memory left over from earlier requests holds it.
  std::string program = "vorn", option = "-R", root = "/" + std::string(100000, 'r');
  char* argv[] = {program.data(), option.data(), root.data(), nullptr};
  // The child process refuses memory so that setenv fails, and its exit status and message are
  // checked without touching this process.
  EXPECT_EXIT(
      {
        refuse_further_memory();
        _exit(read_command_line(3, argv, run, *cl_));
      },
      ::testing::ExitedWithCode(1), "\\*\\*\\*\\*Can't put VORNroot into the environment: Cannot allocate memory");
#endif
}

}  // namespace

}  // namespace vorn
