/*
 * Parses the command line one argument at a time against a table of option rows. next_option
 * returns the index of the matching row and hands out its value, which is either attached with "="
 * to a long name or taken from the next argument. It answers --help and --version itself and
 * returns a special code for each. Every error prints a message and the usage to stderr and
 * returns -1.
 */
#include "tools/table/tool_options.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "tools/table/listing.h"

namespace vorn {

namespace {

int option_error(const char* what, const char* arg, const char* synopsis,
                 const OptionSpec* option_rows, int count) {
  std::fprintf(stderr, "****%s: %s: %s\n", listing_tool_name, what, arg);
  print_usage(stderr, synopsis, option_rows, count);
  return -1;
}

// The text asked for could not be written: a script must not take it as given.
int help_unwritten() {
  // errno still holds the reason from the failed fflush.
  std::fprintf(stderr, "****%s: cannot write the output: %s\n", listing_tool_name, std::strerror(errno));
  return kOptionsHelpUnwritten;
}

}  // namespace

// A row without a short name is indented by four blanks, so its long name lines up under those
// that have one, as in "-f, --format csv|tsv|votable".
void print_usage(FILE* stream, const char* synopsis, const OptionSpec* option_rows, int count) {
  std::fprintf(stream, "Usage: %s\n", synopsis);
  for (int i = 0; i < count; ++i) {
    std::string form = option_rows[i].short_name ? std::string(option_rows[i].short_name) + ", " : "    ";
    form += option_rows[i].name;
    if (option_rows[i].value_name) form += std::string(" ") + option_rows[i].value_name;
    std::fprintf(stream, "  %-30s %s\n", form.c_str(), option_rows[i].help);
  }
  std::fprintf(stream, "  %-30s %s\n", "-h, --help", "print this text and stop");
  std::fprintf(stream, "  %-30s %s\n", "    --version", "print the version and stop");
}

int next_option(ArgCursor& cursor, const OptionSpec* option_rows, int count, const char* synopsis,
                const char** value) {
  *value = nullptr;
  if (cursor.next >= cursor.argc) return kOptionsEnd;
  const char* arg = cursor.argv[cursor.next++];
  // Help and version are recognised before the table is searched, wherever they appear, and end
  // the parsing. The returned code depends on whether stdout could be flushed.
  const bool help = std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
  const bool version = std::strcmp(arg, "--version") == 0;
  if (help || version) {
    if (help) {
      print_usage(stdout, synopsis, option_rows, count);
    } else {
      std::printf("%s %s\n", listing_tool_name, VORN_VERSION);
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kOptionsHelp : help_unwritten();
  }
  // An argument that does not begin with '-', or a lone "-", is refused.
  if (arg[0] != '-' || arg[1] == '\0') {
    return option_error("unexpected argument", arg, synopsis, option_rows, count);
  }
  const char* equals = std::strchr(arg, '=');
  // Only a name that begins with "--" is split at '=', so "--format=csv" compares "--format" (8
  // characters). A short form such as "-f=csv" is compared whole and matches no row.
  size_t name_length = equals && arg[1] == '-' ? static_cast<size_t>(equals - arg) : std::strlen(arg);
  for (int i = 0; i < count; ++i) {
    bool long_match = std::strlen(option_rows[i].name) == name_length &&
                      std::strncmp(option_rows[i].name, arg, name_length) == 0;
    bool short_match = option_rows[i].short_name && std::strcmp(option_rows[i].short_name, arg) == 0;
    if (!long_match && !short_match) continue;
    bool attached = long_match && equals != nullptr && arg[1] == '-';
    if (!option_rows[i].value_name) {
      if (attached) return option_error("option takes no value", arg, synopsis, option_rows, count);
      return i;
    }
    // Without '=', the next argument is taken as the value even when it begins with '-', so "-f
    // -c" sets the format to "-c".
    if (attached) {
      *value = equals + 1;
    } else if (cursor.next < cursor.argc) {
      *value = cursor.argv[cursor.next++];
    } else {
      return option_error("option needs a value", arg, synopsis, option_rows, count);
    }
    return i;
  }
  // No row matched the argument.
  return option_error("unknown option", arg, synopsis, option_rows, count);
}

}  // namespace vorn
