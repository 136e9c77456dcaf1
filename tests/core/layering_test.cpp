// The floors of the engine include only their own headers and those of the
// floors below: core -> store -> search -> output -> query -> driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vorn {
namespace {

const char* const kFloors[] = {"core", "store", "search", "output", "query", "driver"};

int floor_of(const std::string& folder) {
  for (int i = 0; i < static_cast<int>(std::size(kFloors)); ++i) {
    if (folder == kFloors[i]) return i;
  }
  return -1;
}

TEST(Layering, NoFloorIncludesAHeaderOfAHigherFloor) {
  int files = 0;
  for (const char* floor : kFloors) {
    const std::filesystem::path dir = std::filesystem::path(VORN_SOURCE_DIR) / floor;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        if (line.rfind("#include \"", 0) != 0) continue;
        const std::string target = line.substr(10, line.find('/', 10) - 10);
        const int above = floor_of(target);
        EXPECT_LE(above, floor_of(floor)) << entry.path() << ": " << line;
      }
    }
  }
  EXPECT_GT(files, 50) << "the source folders were not found";
}

}  // namespace
}  // namespace vorn
