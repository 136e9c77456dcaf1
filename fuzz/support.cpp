#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/parse.h"
#include "core/record.h"
#include "core/settings.h"
#include "core/console.h"
#include "core/run_state.h"

namespace vorn {

void fuzz_fail(const char* file, int line, const char* what) {
  fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  abort();
}

const std::string& fuzz_temp_dir() {
  static const std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorn-fuzz-XXXXXX").string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) fuzz_fail(__FILE__, __LINE__, "mkdtemp");
    return std::string(name.data());
  }();
  return dir;
}

void reset_run_state() {
  settings = RunSettings{};
  reset_field_table();
  unit_scale = 1.0;
  out_take_buffered();
}

std::vector<std::string> split_at_nul(const uint8_t* data, size_t size) {
  std::vector<std::string> texts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\0') {
      texts.emplace_back();
    } else {
      texts.back().push_back(static_cast<char>(data[i]));
    }
  }
  return texts;
}

}  // namespace vorn
