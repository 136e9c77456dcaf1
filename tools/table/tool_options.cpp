#include "tools/table/tool_options.h"

#include <cstring>
#include <string>

#include "tools/table/listing.h"

namespace {

int option_error(const char* what, const char* arg, const char* synopsis,
                 const OptionSpec* specs, int count) {
  std::fprintf(stderr, "****%s: %s: %s\n", listing_tool_name, what, arg);
  print_usage(stderr, synopsis, specs, count);
  return -1;
}

}  // namespace

void print_usage(FILE* stream, const char* synopsis, const OptionSpec* specs, int count) {
  std::fprintf(stream, "Usage: %s\n", synopsis);
  for (int i = 0; i < count; ++i) {
    std::string form = specs[i].short_name ? std::string(specs[i].short_name) + ", " : "    ";
    form += specs[i].name;
    if (specs[i].value_name) form += std::string(" ") + specs[i].value_name;
    std::fprintf(stream, "  %-30s %s\n", form.c_str(), specs[i].help);
  }
  std::fprintf(stream, "  %-30s %s\n", "-h, --help", "print this text and stop");
}

int next_option(ArgCursor& cursor, const OptionSpec* specs, int count, const char* synopsis,
                const char** value) {
  *value = nullptr;
  if (cursor.next >= cursor.argc) return kOptionsEnd;
  const char* arg = cursor.argv[cursor.next++];
  if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
    print_usage(stdout, synopsis, specs, count);
    return kOptionsHelp;
  }
  if (arg[0] != '-' || arg[1] == '\0') {
    return option_error("unexpected argument", arg, synopsis, specs, count);
  }
  const char* equals = std::strchr(arg, '=');
  size_t name_length = equals && arg[1] == '-' ? static_cast<size_t>(equals - arg) : std::strlen(arg);
  for (int i = 0; i < count; ++i) {
    bool long_match = std::strlen(specs[i].name) == name_length &&
                      std::strncmp(specs[i].name, arg, name_length) == 0;
    bool short_match = specs[i].short_name && std::strcmp(specs[i].short_name, arg) == 0;
    if (!long_match && !short_match) continue;
    bool attached = long_match && equals != nullptr && arg[1] == '-';
    if (!specs[i].value_name) {
      if (attached) return option_error("option takes no value", arg, synopsis, specs, count);
      return i;
    }
    if (attached) {
      *value = equals + 1;
    } else if (cursor.next < cursor.argc) {
      *value = cursor.argv[cursor.next++];
    } else {
      return option_error("option needs a value", arg, synopsis, specs, count);
    }
    return i;
  }
  return option_error("unknown option", arg, synopsis, specs, count);
}
