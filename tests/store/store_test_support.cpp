#include "store_test_support.h"

#include <cstdlib>

#include "core/settings.h"
#include "core/console.h"
#include "core/run_state.h"
#include "store/chunk_fence.h"
#include "store/zone_format.h"

#ifdef VORN_FENCE_CHUNKS
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

namespace {
// Sanitizer reports go to the real standard error even while a test
// captures it, so that a fault inside a captured call is not lost.
const bool kReportsKept = [] {
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(dup(2))));
  return true;
}();
}  // namespace
#endif

namespace vorn {

const std::vector<int> kFixtureZones = {1, 2, 5, 12, 13, 41, 168, 169};

const std::string& fixture_dir() {
  static TempDir dir;
  static bool written = false;
  if (!written) {
    write_zones(GenConfig{}, kFixtureZones, dir.path);
    written = true;
  }
  return dir.path;
}

void use_catalogue(StoreState& store, const std::string& dir) {
  store_reset(store);
  store.run->settings.run_flags = 0;
  store.run->settings.scan_scope = kScopeCatalogue;
  setenv("VORNroot", dir.c_str(), 1);
}

void write_zones(GenConfig cfg, const std::vector<int>& zones, const std::string& dir) {
  cfg.zones = zones;
  ASSERT_EQ(write_catalogue(cfg, dir), 0);
}

Printed capture(const std::function<void()>& what) {
  out_flush();
  bool failed_before = testing::Test::HasFailure();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  what();
  out_flush();
  fflush(stderr);
  Printed p;
  p.out = testing::internal::GetCapturedStdout();
  p.err = testing::internal::GetCapturedStderr();
  // A failed assertion inside `what` printed its text into the capture.
  if (!failed_before && testing::Test::HasFailure()) {
    fprintf(stdout, "%s", p.out.c_str());
    fprintf(stdout, "(standard error: %.2000s)\n", p.err.c_str());
  }
  return p;
}

std::vector<StarRecord> slot_stars(const std::vector<StarRecord>& zone, int slot) {
  std::vector<StarRecord> out;
  for (const StarRecord& s : zone) {
    if (slot < 0 || s.ra / kChunkWidth == slot) out.push_back(s);
  }
  return out;
}

testing::AssertionResult same_star(const StarRecord& got, const StarRecord& want) {
  std::string diff;
  auto field = [&](const char* name, long long g, long long w) {
    if (g != w) diff += std::string(" ") + name + "=" + std::to_string(g) + " (want " + std::to_string(w) + ")";
  };
  field("zone", got.zone, want.zone);
  field("number", got.number, want.number);
  field("ra", got.ra, want.ra);
  field("spd", got.spd, want.spd);
  field("epoch", got.epoch, want.epoch);
  field("sig_ra", got.sig_ra, want.sig_ra);
  field("sig_dec", got.sig_dec, want.sig_dec);
  field("mag", got.mag, want.mag);
  field("nobs", got.nobs, want.nobs);
  field("ncat", got.ncat, want.ncat);
  field("pm_ra", got.pm_ra, want.pm_ra);
  field("pm_dec", got.pm_dec, want.pm_dec);
  field("sig_pm_ra", got.sig_pm_ra, want.sig_pm_ra);
  field("sig_pm_dec", got.sig_pm_dec, want.sig_pm_dec);
  field("pm_total", got.pm_total, -1);
  field("dist", got.dist, -1);
  if (diff.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "star " << want.number << ":" << diff;
}

int32_t chunk_position(const std::string& bytes, int slot) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + kIndexAt + 4 * slot;
  return load_be32s(p);
}

}  // namespace vorn
