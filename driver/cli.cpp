// Reading the command line: the option table, the values each option takes,
// bare arguments, and the catalogue root derived from the program path.
#include "driver/cli.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/cli_options.h"
#include "core/console.h"

namespace vorn {

namespace {

// How an option takes its value.
enum class ValueForm : uint8_t {
  kNone,            // no value
  kNext,            // the next argument, whatever it looks like
  kAttachedOrNext,  // the text after the letter; the next argument when there is none
  kNextIfAny,       // the next argument when one follows; none at the end
  kCenter,          // the next argument, then every further one that reads as a number
};

struct OptionSpec {
  char letter;          // the argument's second character chooses the option
  const char* exact;    // when set, the whole argument must equal it
  ValueForm form;
  OptionHandler apply;  // returns kRunGoesOn or the exit status
};

// Every option of the tool. The text after the letter is ignored unless the
// value form or the handler reads it (-R, -e, -s attached; the unit of -b
// and -r; the field letter of -l).
constexpr OptionSpec kOptions[] = {
    {'H', nullptr, ValueForm::kNone, show_columns},
    {'h', nullptr, ValueForm::kNone, show_usage},
    {'R', nullptr, ValueForm::kAttachedOrNext, set_root},
    {'b', nullptr, ValueForm::kNext, set_box},
    {'r', nullptr, ValueForm::kNext, set_radius},
    {'c', nullptr, ValueForm::kCenter, set_center},
    {'e', nullptr, ValueForm::kAttachedOrNext, set_edit_flags},
    {'f', nullptr, ValueForm::kNext, open_input},
    {'i', nullptr, ValueForm::kNextIfAny, set_number_mode},
    {'l', nullptr, ValueForm::kNext, set_limits},
    {'m', nullptr, ValueForm::kNext, set_max_records},
    {'s', nullptr, ValueForm::kAttachedOrNext, set_sort},
    {'v', nullptr, ValueForm::kNone, set_verbose},
    {'w', "-whole", ValueForm::kNone, set_whole_sky},
    {'z', nullptr, ValueForm::kNextIfAny, set_zone_mode},
    // Long options, only as written in full.
    {'-', "--help", ValueForm::kNone, show_help},
    {'-', "--version", ValueForm::kNone, show_version},
    {'-', "--epoch", ValueForm::kNext, set_epoch},
    {'-', "--frame", ValueForm::kNext, set_frame},
    {'-', "--jobs", ValueForm::kNext, set_jobs},
};

constexpr int kMaxBareArguments = 2;

const OptionSpec* find_option(const char* arg) {
  for (const OptionSpec& option : kOptions) {
    if (option.letter != arg[1]) continue;
    // Several long options share the letter '-'; each must match whole.
    if (option.exact != nullptr && strcmp(arg, option.exact) != 0) continue;
    return &option;
  }
  return nullptr;
}

// Takes the value of `option` from `arg` or the arguments that follow. Returns
// false when the option needs a value and the command line ends.
bool take_value(const OptionSpec& option, const char* arg, ArgCursor& args, const char** value) {
  *value = nullptr;
  switch (option.form) {
    case ValueForm::kNone:
      return true;
    case ValueForm::kNextIfAny:
      if (args.next < args.argc) *value = args.argv[args.next++];
      return true;
    case ValueForm::kAttachedOrNext:
      if (arg[2] != '\0') {
        *value = arg + 2;
        return true;
      }
      break;
    case ValueForm::kNext:
    case ValueForm::kCenter:
      break;
  }
  if (args.next >= args.argc) return false;
  *value = args.argv[args.next++];
  return true;
}

int take_option(const char* arg, ArgCursor& args, RunState& run, CommandLine& cl) {
  const OptionSpec* option = find_option(arg);
  if (option == nullptr) return argument_error(arg);
  const char* value = nullptr;
  if (!take_value(*option, arg, args, &value)) {
    if (option->form == ValueForm::kCenter) {
      err_printf("****Unspecified center in -c argument\n%s", kUsageText);
      return kExitOptionError;
    }
    err_printf("****Missing value after %s\n%s", arg, kUsageText);
    return kExitOptionError;
  }
  return option->apply(arg, value, args, run, cl);
}

// The first bare number is the target unless an option gave one; the second
// is a radius in arcminutes.
int take_bare_argument(const char* arg, RunState& run, CommandLine& cl) {
  if (arg[0] < '0' || arg[0] > '9' || cl.bare_count >= kMaxBareArguments) return argument_error(arg);
  ++cl.bare_count;
  if (cl.target == cl.line) {
    cl.target = arg;
    return kRunGoesOn;
  }
  return set_bare_radius(run, arg);
}

}  // namespace

int read_command_line(int argc, char** argv, RunState& run, CommandLine& cl) {
  cl.line[0] = '\0';
  cl.center[0] = '\0';
  cl.target = cl.line;
  cl.input = stdin;
  cl.input_name = "standard input";
  cl.bare_count = 0;
  cl.program_path = argc > 0 ? argv[0] : nullptr;
  cl.root_given = false;
  cl.frame_given = false;
  cl.frame = 0;
  cl.jobs = 0;
  ArgCursor args{argc, argv, 1};
  while (args.next < args.argc) {
    const char* arg = args.argv[args.next++];
    int status = arg[0] == '-' ? take_option(arg, args, run, cl) : take_bare_argument(arg, run, cl);
    if (status != kRunGoesOn) return status;
  }
  return kRunGoesOn;
}

int derive_catalogue_root(const CommandLine& cl) {
  // An entry with an empty value counts as present: the user chose it.
  if (cl.root_given || cl.program_path == nullptr || getenv("VORNroot") != nullptr) return 0;
  // A program installed as <prefix>/bin/vorn finds its catalogue in
  // <prefix>/bindat; any other path sets nothing and the store's default holds.
  const char* path = cl.program_path;
  const char* last = strrchr(path, '/');
  if (last == nullptr) return 0;
  const char* earlier = last;
  while (earlier > path && earlier[-1] != '/') --earlier;
  if (earlier == path) return 0;
  --earlier;
  if (strncmp(earlier, "/bin/", 5) != 0) return 0;
  std::string root(path, static_cast<size_t>(earlier - path));
  root += "/bindat";
  if (setenv("VORNroot", root.c_str(), 1) != 0) {
    err_printf("****Can't put VORNroot into the environment: %s\n", strerror(errno));
    return -1;
  }
  return 0;
}

}  // namespace vorn
