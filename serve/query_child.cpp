// The engine reached through the vorn program: each query runs one vorn
// child with a fixed argument list built from checked numbers (never from
// request text, and never through a shell), and its listing is read back
// into records. A child that runs past the time limit is killed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "driver/parse.h"
#include "serve/query_adapter.h"
#include "tools/table/listing.h"

// Declared so that posix_spawn can hand the server's own environment to each vorn child.
extern char** environ;

namespace vorn {

// Holds one worker's settings and its two capture buffers; run_query clears both buffers before
// each child, so nothing from one query reaches the next.
struct QueryWorker {
  QueryConfig config;
  std::string out;  // the child's standard output, kept between queries
  // The child's standard error. run_query scans it for the four-star fault mark once the child has
  // exited.
  std::string err;
};

namespace {

constexpr int kMasPerArcsecFromCentiArcsec = 10;  // distances are printed in 0.01"
constexpr int32_t kMasPerZone = 1800000;

// Writes one number as plain decimal text so that the child reads a literal value. With "%.9f",
// 10.5 becomes "10.500000000".
std::string format_number(const char* format, double v) {
  char text[64];
  snprintf(text, sizeof text, format, v);
  return text;
}

// Builds the child's argv. The vorn path comes first, and run_query uses it both as argv[0] and as
// the program to spawn. Every option is built from numbers and single letters in the checked
// request. A descending sort on 'm' gives "-s" "-m". Magnitude limits 10 and 12.5 give "-lm"
// "10.00,12.50". The centre travels as one argument, such as "10.000000000 -60.000000000".
std::vector<std::string> child_arguments(const QueryWorker& w, const ServeRequest& rq) {
  std::vector<std::string> args = {w.config.vorn_path, "-R", w.config.root, "-e", "18", "-m",
                                   std::to_string(rq.max_records)};
  if (rq.sort != 0) args.insert(args.end(), {"-s", std::string(rq.sort_desc ? "-" : "") + rq.sort});
  if (rq.has_mag) {
    args.insert(args.end(), {"-lm", format_number("%.2f", rq.mag_min) + "," + format_number("%.2f", rq.mag_max)});
  }
  const std::string centre = format_number("%.9f", rq.ra_deg) + " " + format_number("%.9f", rq.dec_deg);
  switch (rq.kind) {
    case RequestKind::cone:
      args.insert(args.end(), {"-rd", format_number("%.9f", rq.radius_deg), "-c", centre});
      break;
    case RequestKind::box:
      args.insert(args.end(), {"-bd", format_number("%.9f", rq.box_w_deg) + "," + format_number("%.9f", rq.box_h_deg),
                               "-c", centre});
      break;
    case RequestKind::number:
      args.insert(args.end(), {"-i", std::to_string(rq.first) + "," + std::to_string(rq.last)});
      break;
    case RequestKind::zone:
      args.insert(args.end(), {"-z", std::to_string(rq.zone)});
      break;
  }
  return args;
}

int32_t fixed_units(const Fixed& f) { return static_cast<int32_t>(f.units); }

// Copies a parsed listing row into a StarRecord field by field. The zone is derived from the south
// polar distance: 3,600,000 mas / 1,800,000 + 1 gives zone 3.
StarRecord to_star(const ListingRecord& r) {
  StarRecord s{};
  s.number = static_cast<int32_t>(r.number);
  s.ra = fixed_units(r.ra_mas);
  s.spd = fixed_units(r.spd_mas);
  s.zone = static_cast<int16_t>(s.spd / kMasPerZone + 1);
  s.sig_ra = static_cast<int16_t>(r.sig_ra.units);
  s.sig_dec = static_cast<int16_t>(r.sig_dec.units);
  s.mag = static_cast<int16_t>(r.mag.units);
  s.nobs = static_cast<uint8_t>(r.nobs.units);
  s.epoch = fixed_units(r.epoch);
  s.pm_ra = fixed_units(r.pm_ra);
  s.pm_dec = fixed_units(r.pm_dec);
  s.sig_pm_ra = static_cast<int16_t>(r.sig_pm_ra.units);
  s.sig_pm_dec = static_cast<int16_t>(r.sig_pm_dec.units);
  s.ncat = static_cast<uint8_t>(r.ncat.units);
  // The listing carries no total proper motion, so -1 marks it as absent.
  s.pm_total = -1;
  // Listed distances are in units of 0.01", and one such unit is 10 mas. A listed 150 therefore
  // becomes 1500 mas. Rows without a distance get -1.
  s.dist = r.has_distance ? static_cast<int32_t>(r.dist.units * kMasPerArcsecFromCentiArcsec) : -1;
  s.x = kNotProjected;
  s.y = kNotProjected;
  return s;
}

// Walks the output one line at a time, and a final line without a newline is still read.
// classify_line updates the layout as header lines pass, so each record is parsed with the most
// recent layout. A record that fails to parse is dropped without a message.
void read_listing(const std::string& text, QueryAnswer* answer) {
  ListingLayout layout;
  TargetInfo target;
  long line_number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = strip_line(std::string_view(text).substr(start, end - start));
    start = end + 1;
    ++line_number;
    const LineKind kind = classify_line(line, &layout, &target);
    if (kind == LineKind::record) {
      ListingRecord rec;
      if (parse_record(line, layout, line_number, &rec) == 0) answer->records.push_back(to_star(rec));
    } else if (kind == LineKind::summary) {
      long a = 0, b = 0, c = 0;
      const std::string s(line);
      // "#+++Truncated to 100 out of 250 matches (9000 tested)" sets matches to 250 and tested to
      // 9000, and marks the answer truncated. The kept count of 100 is not stored.
      if (sscanf(s.c_str(), "#+++Truncated to %ld out of %ld matches (%ld tested)", &a, &b, &c) == 3) {
        answer->truncated = true;
        answer->matches = b;
        answer->tested = c;
      } else if (sscanf(s.c_str(), "#--- %ld matches (%ld tested)", &a, &b) == 2) {
        answer->matches = a;
        answer->tested = b;
      }
    }
  }
}

std::mutex position_mutex;  // the position reader keeps its unit scale in shared state

}  // namespace

QueryWorker* query_worker_new(const QueryConfig& config) {
  QueryWorker* w = new QueryWorker;
  w->config = config;
  return w;
}

void query_worker_free(QueryWorker* worker) { delete worker; }

// Parses the text under the lock. A result that is not finite or lies off the sphere is refused,
// so ra 360 or dec 91 returns -1.
int read_position_text(const std::string& text, double* ra_deg, double* dec_deg) {
  {
    std::lock_guard<std::mutex> lock(position_mutex);
    parse_position(text.c_str(), ra_deg, dec_deg);
  }
  if (!std::isfinite(*ra_deg) || !std::isfinite(*dec_deg)) return -1;
  if (*ra_deg < 0.0 || *ra_deg >= 360.0 || *dec_deg < -90.0 || *dec_deg > 90.0) return -1;
  return 0;
}

int run_query(QueryWorker* w, const ServeRequest& rq, QueryAnswer* answer) {
  *answer = QueryAnswer{};
  // A metadata-only request needs no rows, so it returns at once with an empty answer and no
  // child.
  if (rq.metadata_only) return 0;
  const std::vector<std::string> args = child_arguments(*w, rq);
  std::vector<char*> argv;
  // These pointers point into args, which must outlive posix_spawn.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps these pipe ends out of children spawned by other threads. The dup2 onto
  // descriptors 1 and 2 gives the child its own copies, which do not carry the flag.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    answer->message = std::string("cannot start a query: ") + strerror(errno);
    return -1;
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    answer->message = std::string("cannot start a query: ") + strerror(errno);
    close(out_pipe[0]);
    close(out_pipe[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write ends. Without this, read would never return 0 when the child
  // exits, and the loop would run until the deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    answer->message = std::string("cannot start a query: ") + strerror(spawned);
    return -1;
  }
  w->out.clear();
  w->err.clear();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(w->config.time_limit_ms);
  bool timed_out = false;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_count = 2;
  char buffer[65536];
  // Both pipes are drained in the same loop, so the child never blocks on a full stderr pipe while
  // the parent waits on stdout. Each poll waits at most the time left before the deadline. A pipe
  // is dropped at end of file, or on a read error other than EINTR.
  while (open_count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? w->out : w->err).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (pollfd& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  // The child is killed only on timeout. The waitpid below reaps it in every case, which keeps a
  // zombie from being left behind.
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out) {
    answer->message = "the query ran past the time limit of " + std::to_string(w->config.time_limit_ms) + " ms";
    return -2;
  }
  read_listing(w->out, answer);
  // A line holding "****" in stderr, or a non-zero or abnormal exit, counts as a failure. The
  // message is the rest of that line after the four stars. Any records already read stay in the
  // answer.
  const size_t fault = w->err.find("****");
  if (fault != std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string message = fault != std::string::npos ? w->err.substr(fault + 4) : "the query failed";
    const size_t nl = message.find('\n');
    if (nl != std::string::npos) message.resize(nl);
    answer->message = "catalogue fault: " + message;
    return -1;
  }
  return 0;
}

}  // namespace vorn
