/*
 * Reads a program's command line one option at a time, in either of two styles chosen by the
 * table. next_option sends kWords tables to next_words_option, which takes each argument whole.
 * For kLetters it first scans the whole line once for --help or --version, then walks the
 * arguments with cursor.letters holding the unread rest of a letter group, and next_letter
 * consumes one letter per call. Errors print a message and the usage text to standard error and
 * return -1. The help path returns kOptionsHelp, or kOptionsHelpUnwritten when standard output
 * refused the text.
 */
#include "tools/common/options.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace vorn::tools {

namespace {

bool is(const char* arg, const char* text) { return std::strcmp(arg, text) == 0; }

// The text asked for could not be written: a script must not take it as given.
int help_unwritten(const OptionTable& table) {
  std::fprintf(stderr, "****%s: cannot write the output: %s\n", table.program, std::strerror(errno));
  return kOptionsHelpUnwritten;
}

int print_help_or_version(const OptionTable& table, bool help) {
  if (help) {
    print_usage(stdout, table);
  } else {
    std::printf("%s %s\n", table.program, VORN_VERSION);
  }
  // Both the flush and the error flag are checked because buffered text can fail only when it is
  // flushed, for example on a closed pipe or a full disk.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kOptionsHelp : help_unwritten(table);
}

// kLetters: the first --help or --version before "--" answers at once,
// whatever stands around it.
int help_anywhere(const ArgCursor& cursor, const OptionTable& table) {
  // This starts at 1 to skip the program name and reads argv without moving the cursor. A bad
  // option earlier on the line, as in "-x --help", therefore still gives help.
  for (int i = 1; i < cursor.argc; ++i) {
    const char* arg = cursor.argv[i];
    if (is(arg, "--")) break;
    if (is(arg, "--help") || is(arg, "--version")) return print_help_or_version(table, is(arg, "--help"));
  }
  return 0;
}

// A letter error as getopt words it, naming the program as it was called.
int letter_error(const ArgCursor& cursor, const OptionTable& table, const char* what, char letter) {
  std::fprintf(stderr, "%s: %s -- '%c'\n", cursor.argv[0], what, letter);
  print_usage(stderr, table);
  return -1;
}

int next_letter(ArgCursor& cursor, const OptionTable& table, const char** value) {
  // This takes one letter and advances the group: for "-qz1", reading 'q' leaves letters at "z1".
  const char letter = *cursor.letters++;
  // 'h' needs no row, because every program answers -h.
  if (letter == 'h') return print_help_or_version(table, true);
  for (int i = 0; i < table.count; ++i) {
    const char* short_name = table.rows[i].short_name;
    // short_name has the form "-x", so character 1 is its letter. Rows without a short form are
    // skipped.
    if (!short_name || short_name[1] != letter) continue;
    // A switch leaves cursor.letters on the rest of its group, so the next call reads the
    // following letter.
    if (!table.rows[i].value_name) return i;
    // "-z1" takes "1" from the group. For "-z 1" the next argument is taken whole, even when it
    // begins with '-'.
    if (*cursor.letters != '\0') {
      *value = cursor.letters;
    } else if (cursor.next < cursor.argc) {
      *value = cursor.argv[cursor.next++];
    } else {
      return letter_error(cursor, table, "option requires an argument", letter);
    }
    // The value used up the group, so the next call starts on a new argument.
    cursor.letters = nullptr;
    return i;
  }
  return letter_error(cursor, table, "invalid option", letter);
}

// kLetters: the next option or operand.
int next_letters_option(ArgCursor& cursor, const OptionTable& table, const char** value) {
  while (!cursor.letters || *cursor.letters == '\0') {
    cursor.letters = nullptr;
    if (cursor.next >= cursor.argc) return kOptionsEnd;
    const char* arg = cursor.argv[cursor.next++];
    // Only the first "--" changes the mode. Any later "--" is an operand.
    if (!cursor.operands_only && is(arg, "--")) {
      cursor.operands_only = true;
      continue;
    }
    // A lone "-" is an operand, as getopt treats it.
    if (cursor.operands_only || arg[0] != '-' || arg[1] == '\0') {
      *value = arg;
      return kOptionsOperand;
    }
    // Long names match only their whole text, so "--name=value" finds no row here.
    if (arg[1] == '-') {
      for (int i = 0; i < table.count; ++i) {
        if (table.rows[i].name && is(table.rows[i].name, arg)) return i;
      }
      // getopt reads "--name" as the letter '-' and then the name's letters.
      return letter_error(cursor, table, "invalid option", '-');
    }
    // Skipping the '-' leaves "qz" of "-qz" for next_letter.
    cursor.letters = arg + 1;
  }
  return next_letter(cursor, table, value);
}

// kWords: the next option.
int next_words_option(ArgCursor& cursor, const OptionTable& table, const char** value) {
  if (cursor.next >= cursor.argc) return kOptionsEnd;
  const char* arg = cursor.argv[cursor.next++];
  if (is(arg, "--help") || is(arg, "-h")) return print_help_or_version(table, true);
  if (is(arg, "--version")) return print_help_or_version(table, false);
  // The lone "-" is rejected here too.
  if (arg[0] != '-' || arg[1] == '\0') return option_error(table, "unexpected argument", arg);
  const char* equals = std::strchr(arg, '=');
  // For "--format=svg" the length is 8, so only "--format" is compared. A short form such as
  // "-f=x" is compared whole, because short forms take no attached value.
  size_t name_length = equals && arg[1] == '-' ? static_cast<size_t>(equals - arg) : std::strlen(arg);
  for (int i = 0; i < table.count; ++i) {
    const OptionSpec& row = table.rows[i];
    bool long_match = row.name && std::strlen(row.name) == name_length && std::strncmp(row.name, arg, name_length) == 0;
    bool short_match = row.short_name && is(row.short_name, arg);
    if (!long_match && !short_match) continue;
    // Only a long form given as "--name=value" carries its value in the same argument.
    bool attached = long_match && equals != nullptr && arg[1] == '-';
    if (!row.value_name) {
      if (attached) return option_error(table, "option takes no value", arg);
      return i;
    }
    if (attached) {
      *value = equals + 1;
    } else if (cursor.next < cursor.argc) {
      *value = cursor.argv[cursor.next++];
    } else {
      return option_error(table, "option needs a value", arg);
    }
    return i;
  }
  return option_error(table, "unknown option", arg);
}

}  // namespace

void print_usage(FILE* stream, const OptionTable& table) {
  if (table.usage) {
    std::fputs(table.usage, stream);
    return;
  }
  std::fprintf(stream, "Usage: %s\n", table.synopsis);
  for (int i = 0; i < table.count; ++i) {
    const OptionSpec& row = table.rows[i];
    // Four spaces keep rows without a letter aligned under the "-f, " rows.
    std::string form = row.short_name ? std::string(row.short_name) + ", " : "    ";
    if (row.name) form += row.name;
    if (row.value_name) form += std::string(" ") + row.value_name;
    std::fprintf(stream, "  %-30s %s\n", form.c_str(), row.help);
  }
  // These lines are written by hand because no row holds --help or --version.
  std::fprintf(stream, "  %-30s %s\n", "-h, --help", "print this text and stop");
  std::fprintf(stream, "  %-30s %s\n", "    --version", "print the version and stop");
}

int option_error(const OptionTable& table, const char* what, const char* arg) {
  std::fprintf(stderr, "****%s: %s: %s\n", table.program, what, arg);
  print_usage(stderr, table);
  return -1;
}

int next_option(ArgCursor& cursor, const OptionTable& table, const char** value) {
  *value = nullptr;
  if (table.style == OptionStyle::kWords) return next_words_option(cursor, table, value);
  // The help scan runs once per cursor, before the first option is read.
  if (!cursor.started) {
    cursor.started = true;
    const int help = help_anywhere(cursor, table);
    if (help != 0) return help;
  }
  return next_letters_option(cursor, table, value);
}

}  // namespace vorn::tools
