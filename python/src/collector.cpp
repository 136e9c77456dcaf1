/*
 * Implements the Python module's collecting sink. on_record converts each record's integer fields
 * once into the units of Columns and appends one row to every column, on_target_end keeps the last
 * summary, and on_message keeps diagnostic text and notes the first target with a "****" message.
 * All shared state lives in the Collector given as the user pointer, whose target index the caller
 * sets before each target. column_rows counts the number column, which matches every column
 * because on_record pushes to all of them each time.
 */
#include "python/src/collector.h"

#include <cstring>
#include <limits>

namespace vorn::python {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int on_record(void* user, const StarRecord& rec) {
  auto* c = static_cast<Collector*>(user);
  // Cancellation is tested before anything is appended, so a record that arrives after the reader
  // has gone adds no row.
  if (c->cancel != nullptr && c->cancel->load(std::memory_order_relaxed)) return -1;
  Columns& col = c->columns;
  col.target.push_back(c->target);
  col.number.push_back(rec.number);
  col.ra.push_back(rec.ra / kMasPerDegree);
  // Declination is the south polar distance less kSpdOfEquator, turned from mas into degrees.
  col.dec.push_back((rec.spd - kSpdOfEquator) / kMasPerDegree);
  col.sig_ra.push_back(rec.sig_ra);
  col.sig_dec.push_back(rec.sig_dec);
  col.mag.push_back(rec.mag / 100.0);
  col.nobs.push_back(rec.nobs);
  col.epoch.push_back(rec.epoch / 1000.0);
  col.pm_ra.push_back(rec.pm_ra / 10.0);
  col.pm_dec.push_back(rec.pm_dec / 10.0);
  col.sig_pm_ra.push_back(rec.sig_pm_ra / 10.0);
  col.sig_pm_dec.push_back(rec.sig_pm_dec / 10.0);
  col.ncat.push_back(rec.ncat);
  col.dist.push_back(rec.dist / 1000.0);
  // An unprojected star becomes NaN rather than its marker value divided by 1000.
  col.x.push_back(rec.x == kNotProjected ? kNaN : rec.x / 1000.0);
  col.y.push_back(rec.y == kNotProjected ? kNaN : rec.y / 1000.0);
  // Tested after the row is complete. With row_limit 1000, full is called when the 1000th row is
  // held; its return passes straight back, so a negative one stops the target.
  if (c->row_limit > 0 && col.number.size() >= c->row_limit) return c->full(c->owner);
  return 0;
}

int on_target_end(void* user, const TargetSummary& summary) {
  static_cast<Collector*>(user)->last_summary = summary;
  return 0;
}

void on_message(void* user, MessageChannel channel, const char* text, size_t length) {
  // Trace lines are never asked for; only what goes to standard error on the
  // command line (a damaged chunk passed over, a star number out of range)
  // is kept for the caller.
  if (channel != MessageChannel::kDiagnostic) return;
  auto* c = static_cast<Collector*>(user);
  c->messages.append(text, length);
  // Only the first fault is kept; the length test keeps memcmp within the text.
  if (c->fault_target < 0 && length >= 4 && memcmp(text, "****", 4) == 0) c->fault_target = c->target;
}

template <typename F>
void each_column(Columns& c, F f) {
  // The comma operator calls f on each column in order; a column left out of this list would miss
  // reserve_rows.
  f(c.target), f(c.number), f(c.ra), f(c.dec), f(c.sig_ra), f(c.sig_dec), f(c.mag), f(c.nobs), f(c.epoch);
  f(c.pm_ra), f(c.pm_dec), f(c.sig_pm_ra), f(c.sig_pm_dec), f(c.ncat), f(c.dist), f(c.x), f(c.y);
}

}  // namespace

size_t column_rows(const Columns& c) { return c.number.size(); }

void reserve_rows(Columns& c, size_t n) {
  const size_t want = column_rows(c) + n;
  // With 500 rows held and n 1000, every column reserves 1500.
  each_column(c, [want](auto& v) { v.reserve(want); });
}

Sink collecting_sink(Collector* collector) {
  Sink sink;
  sink.user = collector;
  sink.record = on_record;
  sink.target_end = on_target_end;
  sink.message = on_message;
  return sink;
}

}  // namespace vorn::python
