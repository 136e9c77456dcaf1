// The collecting sink of the Python module: records go straight into one
// growing array per field, in the record's own integer units, so that no text
// is written or read between the engine and numpy.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "query/engine.h"

namespace vorn::python {

// The columns of a table, already in their units and types: the walk that
// gathers them does the conversion, so that a reader in another thread (the
// whole-sky stream) only wraps the arrays. Every float is one integer of the
// record divided once by its unit, so it is the correctly rounded value.
struct Columns {
  std::vector<int32_t> target;  // the index of the target each row answers
  std::vector<int32_t> number;
  std::vector<double> ra;       // degrees
  std::vector<double> dec;      // degrees
  std::vector<int32_t> sig_ra;  // mas
  std::vector<int32_t> sig_dec;
  std::vector<double> mag;      // mag
  std::vector<int32_t> nobs;
  std::vector<double> epoch;    // Julian years
  std::vector<double> pm_ra;    // mas/yr
  std::vector<double> pm_dec;
  std::vector<double> sig_pm_ra;
  std::vector<double> sig_pm_dec;
  std::vector<int32_t> ncat;
  std::vector<double> dist;     // arcsec; -0.001 when the target has no centre
  std::vector<double> x;        // arcsec; NaN when the star has no projection
  std::vector<double> y;
};

size_t column_rows(const Columns& c);
// Room for n more rows, so that a known answer size grows the arrays once.
void reserve_rows(Columns& c, size_t n);

// The figures of one target and how it ended.
struct TargetResult {
  TargetSummary summary;
  Status status = Status::kOk;
};

// What the sink gathers. `target` is the index written into the target
// column for the records that follow. When `row_limit` > 0, the sink calls
// `full(owner)` each time that many rows are held; `full` takes the rows
// away, and a negative return from it stops the target.
struct Collector {
  Columns columns;
  int32_t target = 0;
  size_t row_limit = 0;
  int (*full)(void* owner) = nullptr;
  void* owner = nullptr;
  // When set, the next record stops the target: the reader has gone.
  const std::atomic<bool>* cancel = nullptr;
  TargetSummary last_summary;
  // Every diagnostic message of the run, each ending with a newline.
  std::string messages;
  // The target of the first "****" message (a zone file missing or damaged,
  // a chunk passed over): its answer may lack stars. -1: none yet.
  int32_t fault_target = -1;
};

// A sink whose user pointer is `collector`.
Sink collecting_sink(Collector* collector);

}  // namespace vorn::python
