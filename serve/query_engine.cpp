// The engine in process: each worker owns two engine contexts, one kept
// for plain targets (cones, stars, ranges, zones), whose settings differ
// between requests only in the radius, the record limit and the epoch, so its open
// zones and caches serve request after request; and one for the page's
// queries with limits, boxes and sorting, put back to its start state
// before each such query.
#include <chrono>
#include <cmath>
#include <mutex>

#include "core/parse.h"
#include "query/engine.h"
#include "serve/query_adapter.h"

namespace vorn {

struct QueryWorker {
  QueryConfig config;
  vorn::Engine* plain = nullptr;
  vorn::Engine* narrowed = nullptr;
  QueryAnswer* answer = nullptr;
  std::chrono::steady_clock::time_point deadline;
  bool timed_out = false;
  std::string message;
};

namespace {

// The clock is read once per this many records: often enough to end a
// long walk promptly, seldom enough to cost nothing.
constexpr int kRecordsPerClockCheck = 4096;

int on_record(void* user, const vorn::StarRecord& rec) {
  QueryWorker* w = static_cast<QueryWorker*>(user);
  w->answer->records.push_back(rec);
  if (w->answer->records.size() % kRecordsPerClockCheck == 0 && std::chrono::steady_clock::now() > w->deadline) {
    w->timed_out = true;
    return -1;
  }
  return 0;
}

void on_message(void* user, vorn::MessageChannel channel, const char* text, size_t length) {
  QueryWorker* w = static_cast<QueryWorker*>(user);
  if (channel != vorn::MessageChannel::kDiagnostic || !w->message.empty()) return;
  std::string_view m(text, length);
  while (!m.empty() && (m.back() == '\n' || m.back() == '\r')) m.remove_suffix(1);
  while (!m.empty() && (m.front() == '*' || m.front() == '+')) m.remove_prefix(1);
  w->message = std::string(m);
}

vorn::Target target_of(const ServeRequest& rq) {
  switch (rq.kind) {
    case RequestKind::cone:
    case RequestKind::box: return vorn::center_target(rq.ra_deg, rq.dec_deg);
    case RequestKind::number:
      return rq.first == rq.last ? vorn::number_target(rq.first) : vorn::range_target(rq.first, rq.last);
    case RequestKind::zone: return vorn::zone_target(rq.zone);
  }
  return vorn::whole_sky_target();
}

bool needs_narrowing(const ServeRequest& rq) { return rq.kind == RequestKind::box || rq.has_mag || rq.sort != 0; }

std::mutex position_mutex;  // the position reader keeps its unit scale in shared state

}  // namespace

QueryWorker* query_worker_new(const QueryConfig& config) {
  QueryWorker* w = new QueryWorker;
  w->config = config;
  w->plain = vorn::engine_create(config.root.c_str());
  w->narrowed = vorn::engine_create(config.root.c_str());
  if (w->plain == nullptr || w->narrowed == nullptr) {
    query_worker_free(w);
    return nullptr;
  }
  return w;
}

void query_worker_free(QueryWorker* w) {
  if (w == nullptr) return;
  vorn::engine_destroy(w->plain);
  vorn::engine_destroy(w->narrowed);
  delete w;
}

int read_position_text(const std::string& text, SkyFrame frame, double* ra_deg, double* dec_deg) {
  {
    std::lock_guard<std::mutex> lock(position_mutex);
    vorn::parse_sky_position(text.c_str(), sky_frame_has_ra(frame), ra_deg, dec_deg);
  }
  if (!std::isfinite(*ra_deg) || !std::isfinite(*dec_deg)) return -1;
  if (*ra_deg < 0.0 || *ra_deg >= 360.0 || *dec_deg < -90.0 || *dec_deg > 90.0) return -1;
  return 0;
}

int run_query(QueryWorker* w, const ServeRequest& rq, QueryAnswer* answer) {
  answer->records.clear();
  answer->matches = answer->tested = 0;
  answer->truncated = false;
  answer->message.clear();
  if (rq.metadata_only) return 0;
  if (w == nullptr) {
    answer->message = "the catalogue could not be opened";
    return -1;
  }
  vorn::Engine* e = w->plain;
  if (needs_narrowing(rq)) {
    e = w->narrowed;
    vorn::engine_reset(*e);
    if (rq.kind == RequestKind::box) vorn::engine_set_box(*e, rq.box_w_deg, rq.box_h_deg);
    if (rq.has_mag) vorn::engine_set_limits(*e, 'm', rq.mag_min, rq.mag_max);
    if (rq.sort != 0) {
      const char keys[3] = {rq.sort_desc ? '-' : '+', rq.sort, '\0'};
      vorn::engine_set_sort(*e, keys);
    }
  }
  if (rq.kind == RequestKind::cone) vorn::engine_set_radius(*e, 0.0, rq.radius_deg);
  vorn::engine_set_max_records(*e, rq.max_records);
  // The plain context keeps its settings between requests: the epoch is set
  // for every one. A value read by parse_epoch is always in range.
  vorn::engine_set_epoch(*e, rq.at_epoch, rq.epoch / 1000.0);
  w->answer = answer;
  w->message.clear();
  w->timed_out = false;
  w->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(w->config.time_limit_ms);
  vorn::Sink sink;
  sink.user = w;
  sink.record = on_record;
  sink.message = on_message;
  vorn::TargetSummary summary;
  const vorn::Status status = vorn::run_target(*e, target_of(rq), sink, &summary);
  answer->matches = summary.matches;
  answer->tested = summary.tested;
  answer->truncated = summary.truncated;
  if (status == vorn::Status::kOk) return 0;
  if (w->timed_out) {
    answer->message = "the query ran past the time limit of " + std::to_string(w->config.time_limit_ms) + " ms";
    return -2;
  }
  answer->message = w->message.empty() ? "the query failed" : "catalogue fault: " + w->message;
  return -1;
}

}  // namespace vorn
