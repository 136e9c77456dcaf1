#include "driver/parallel_loop.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/console.h"
#include "core/settings.h"
#include "driver/held_answer.h"
#include "store/store.h"

namespace vorn {

namespace {

// Answers in flight per worker: one being answered, the rest waiting their
// turn, so that a run of short targets rarely makes a worker wait for the
// writer. Each holds at most the hand-over size. The pieces of the whole sky
// are long and even: one waiting per worker is enough, and holds less.
constexpr size_t kJobsPerWorker = 4;
constexpr size_t kPiecesPerWorker = 2;
// An answer held past this many bytes is written out as it grows once it is
// next in line, its worker waiting meanwhile: memory stays bounded whatever
// a target lists (at most kJobsPerWorker such answers per worker).
constexpr size_t kHandOverBytes = 512 << 10;
// Consecutive star numbers per piece of the whole sky: a piece's listing
// stays under the hand-over size, so that every worker keeps answering.
constexpr int32_t kStarsPerPiece = 8192;
// A piece's listing (under 1 MB, whatever the columns) is held whole: a
// worker whose piece is not next in line goes on answering.
constexpr size_t kPieceHandOverBytes = 1 << 20;
// How often the writer looks at the signal flag while it waits for a worker.
constexpr auto kSignalLook = std::chrono::milliseconds(20);

struct Job {
  Target target;
  std::string text;  // the target's text, which target.text points into
  HeldAnswer answer;
  Status status = Status::kOk;
  TargetSummary summary;
  bool echo = false;
  bool done = false;
  bool handing_over = false;  // its worker waits until the answer so far is written
};

struct Pool;

struct Worker {
  Pool* pool = nullptr;
  Engine* engine = nullptr;
  std::thread thread;
};

struct Pool {
  std::mutex mutex;
  std::condition_variable to_workers;
  std::condition_variable to_writer;
  std::vector<Job> jobs;  // a ring: job k lives at k % size
  uint64_t head = 0;      // the next job to write
  uint64_t tail = 0;      // one past the last job queued
  uint64_t next = 0;      // the next job for a worker
  std::atomic<bool> abandon{false};
  // Who waits: a wake-up costs a system call, spent only on a waiter.
  int idle_workers = 0;
  bool writer_waits = false;
  TextWriter writer;
  bool framing = true;
  size_t hand_over_at = 0;
  std::vector<Worker> workers;
  size_t written = 0;  // bytes of standard output written for the current listing
};

Job& job_at(Pool& p, uint64_t k) { return p.jobs[k % p.jobs.size()]; }

struct HandOver {
  Pool* pool;
  Job* job;
};

// A worker's answer has grown past the hand-over size: it waits until the
// writer has written it out (its job is then next in line).
int hand_over_to_writer(void* user) {
  HandOver& h = *static_cast<HandOver*>(user);
  std::unique_lock<std::mutex> lock(h.pool->mutex);
  h.job->handing_over = true;
  if (h.pool->writer_waits) h.pool->to_writer.notify_one();
  h.pool->to_workers.wait(lock, [&] { return !h.job->handing_over || h.pool->abandon.load(); });
  return h.pool->abandon.load() ? -1 : 0;
}

void work(Worker* w) {
  Pool& p = *w->pool;
  HoldingSink holder;
  holder.writer = p.writer;
  holder.framing = p.framing;
  holder.abandon = &p.abandon;
  holder.hand_over_at = p.hand_over_at;
  holder.hand_over = hand_over_to_writer;
  HandOver hand_over = {&p, nullptr};
  holder.hand_over_user = &hand_over;
  const Sink sink = holding_sink(holder);
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(p.mutex);
      for (;;) {
        // Echoed lines are done when they are queued and wake no worker: the
        // writer may have written them, and their slots may hold newer jobs,
        // before a worker passes them here. Nothing behind the head is to be
        // answered.
        if (p.next < p.head) p.next = p.head;
        while (p.next < p.tail && job_at(p, p.next).done) ++p.next;
        if (p.abandon.load() || p.next < p.tail) break;
        ++p.idle_workers;
        p.to_workers.wait(lock);
        --p.idle_workers;
      }
      if (p.abandon.load()) return;
      job = &job_at(p, p.next++);
    }
    holder.answer = &job->answer;
    holder.writer.icrs_ra = job->target.ra_deg;
    holder.writer.icrs_dec = job->target.dec_deg;
    hand_over.job = job;
    TargetSummary summary;
    const Status status = run_target(*w->engine, job->target, sink, &summary);
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(p.mutex);
      job->status = status;
      job->summary = summary;
      job->done = true;
      wake = p.writer_waits;
    }
    if (wake) p.to_writer.notify_one();
  }
}

void stop_pool(Pool& p) {
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.abandon = true;
  }
  p.to_workers.notify_all();
  for (Worker& w : p.workers) {
    if (w.thread.joinable()) w.thread.join();
    engine_destroy(w.engine);
  }
  p.workers.clear();
}

[[noreturn]] void stop_pool_on_signal(Pool& p) {
  stop_pool(p);
  stop_on_signal(noted_signal());
}

// The kernel grows a process's table of descriptors in steps, and while
// several threads share the table each step waits for a grace period (many
// milliseconds on an idle machine). Every engine keeps its zone files open, so
// the table is grown to what the engines may hold before the workers start,
// while one thread runs and a step costs nothing. Only a speed-up: nothing
// depends on it succeeding.
void reserve_descriptors(int engines) {
  long want = static_cast<long>(kZoneCount) * (engines + 1) + 16;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  if (limit.rlim_cur != RLIM_INFINITY) want = std::min(want, static_cast<long>(limit.rlim_cur) - 1);
  const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (probe < 0) return;
  if (want > probe) {
    const int high = fcntl(probe, F_DUPFD_CLOEXEC, static_cast<int>(want));
    if (high >= 0) close(high);
  }
  close(probe);
}

// Workers with engines set up as the command line's; null when fewer than
// two could be started (the run then stays on one thread).
Pool* start_pool(const LoopState& st, int count, bool framing, bool number_stop, size_t jobs_per_worker,
                 size_t hand_over_at) {
  Pool* p = new (std::nothrow) Pool;
  if (p == nullptr) return nullptr;
  p->jobs.resize(jobs_per_worker * static_cast<size_t>(count));
  p->writer = st.writer;
  p->framing = framing;
  p->hand_over_at = hand_over_at;
  p->workers.reserve(static_cast<size_t>(count));
  // Signals go to this thread, the one that ends the run; the workers see
  // the noted signal at their safe points.
  reserve_descriptors(count);
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  for (int i = 0; i < count; ++i) {
    Engine* engine = engine_create(nullptr);
    if (engine == nullptr) break;
    engine_copy_settings(*engine, *st.engine);
    if (number_stop) engine_set_number_stop(*engine, true);
    p->workers.push_back({p, engine, std::thread()});
    try {
      p->workers.back().thread = std::thread(work, &p->workers.back());
    } catch (const std::system_error&) {
      engine_destroy(engine);
      p->workers.pop_back();
      break;
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (p->workers.size() < 2) {
    stop_pool(*p);
    delete p;
    return nullptr;
  }
  return p;
}

// Waits until the head job is done or hands over; true when done.
bool wait_for_head(Pool& p) {
  std::unique_lock<std::mutex> lock(p.mutex);
  Job& job = job_at(p, p.head);
  while (!job.done && !job.handing_over) {
    if (noted_signal() != 0) {
      lock.unlock();
      stop_pool_on_signal(p);
    }
    p.writer_waits = true;
    p.to_writer.wait_for(lock, kSignalLook);
    p.writer_waits = false;
  }
  return job.done;
}

enum class HeadStep { kWritten, kPartWritten, kHandBack };

// Moves past the head job, written out. Under the lock: workers looking for
// work read the head.
void advance_head(Pool& p) {
  std::lock_guard<std::mutex> lock(p.mutex);
  ++p.head;
}

// Writes what the head job holds. A message or a failed target hands the
// run back to one thread before anything of it is written.
HeadStep write_head(Pool& p) {
  const bool done = wait_for_head(p);
  Job& job = job_at(p, p.head);
  size_t skip = 0;
  if (write_held(job.answer, &skip, true, &p.written) != 0) return HeadStep::kHandBack;
  if (out_failed()) {
    stop_pool(p);
    out_error_end();
  }
  clear_answer(job.answer);
  if (!done) {
    {
      std::lock_guard<std::mutex> lock(p.mutex);
      job.handing_over = false;
    }
    p.to_workers.notify_all();
    return HeadStep::kPartWritten;
  }
  if (job.status == Status::kInterrupted) stop_pool_on_signal(p);
  return job.status == Status::kOk ? HeadStep::kWritten : HeadStep::kHandBack;
}

// Writes the jobs in flight; 1 when the run must be handed back.
int drain(Pool& p, LoopState& st) {
  while (p.head < p.tail) {
    const HeadStep step = write_head(p);
    if (step == HeadStep::kHandBack) return 1;
    if (step == HeadStep::kWritten) {
      if (!job_at(p, p.head).echo) after_target(st);
      advance_head(p);
      p.written = 0;
    }
  }
  return 0;
}

// Where the answer of one target, answered again on this thread, goes:
// straight out as it grows, past what the workers wrote of it already.
struct Rewrite {
  HeldAnswer answer;
  size_t skip;
};

int write_held_now(void* user) {
  Rewrite& r = *static_cast<Rewrite*>(user);
  write_held(r.answer, &r.skip, false, nullptr);
  clear_answer(r.answer);
  return out_failed() ? -1 : 0;
}

// Answers `target` on the command line's engine, leaving out the first
// `written` bytes of standard output, which the workers wrote; a failure
// ends the run as one thread ends it.
void answer_again(LoopState& st, const Target& target, size_t written) {
  Rewrite r;
  r.skip = written;
  HoldingSink holder;
  holder.answer = &r.answer;
  holder.writer = st.writer;
  holder.writer.icrs_ra = target.ra_deg;
  holder.writer.icrs_dec = target.dec_deg;
  holder.hand_over_at = kHandOverBytes;
  holder.hand_over = write_held_now;
  holder.hand_over_user = &r;
  const Status status = run_target(*st.engine, target, holding_sink(holder));
  write_held_now(&r);
  if (status != Status::kOk) end_on_failure(status);
  after_target(st);
}

// The head job met a message or failed: it and every job after it are
// answered again on this thread, whose engine then holds what one thread's
// would.
void hand_back(Pool* p, LoopState& st) {
  stop_pool(*p);
  answer_again(st, job_at(*p, p->head).target, p->written);
  for (uint64_t k = p->head + 1; k < p->tail; ++k) {
    check_signal();
    Job& job = job_at(*p, k);
    if (job.echo) {
      echo_line(job.text.c_str());
    } else {
      run_one_target(st, job.target);
    }
  }
  delete p;
}

int job_count(const LoopState& st) { return st.cl->jobs > 0 ? st.cl->jobs : default_job_count(); }

// Sorted answers are whole only at their end, and trace lines tell how one
// engine walks: both stay on one thread.
bool spreads(const LoopState& st) {
  return job_count(st) > 1 && !engine_sorts(*st.engine) && (engine_settings(*st.engine).run_flags & kRunVerbose) == 0;
}

// Counts the job just filled in at the tail as queued.
void queue_tail_job(Pool& p, bool for_a_worker) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    ++p.tail;
    wake = for_a_worker && p.idle_workers > 0;
  }
  if (wake) p.to_workers.notify_one();
}

void queue_job(Pool& p, LoopState& st, LineStep step) {
  Job& job = job_at(p, p.tail);
  clear_answer(job.answer);
  job.done = false;
  job.handing_over = false;
  job.status = Status::kOk;
  job.text = st.cl->line;
  job.echo = step == LineStep::kEcho;
  if (job.echo) {
    hold_bytes(job.answer, job.text.data(), job.text.size(), false);
    hold_bytes(job.answer, "\n", 1, false);
    job.done = true;
  } else {
    job.target = current_target(st);
    job.target.text = job.text.c_str();
  }
  queue_tail_job(p, !job.echo);
}

// True when the next line is not whole in the input's buffer: reading it
// may wait for the input's writer, or fail.
bool next_read_refills(const TargetInput& in) {
  if (in.at_end) return false;
  return memchr(in.bytes + in.pos, '\n', in.end - in.pos) == nullptr;
}

}  // namespace

int default_job_count() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return static_cast<int>(std::clamp(online, 1L, static_cast<long>(kMaxJobs)));
}

int run_batch_on_workers(LoopState& st) {
  if (st.prompt || !spreads(st)) return 1;
  // A star number costs a few microseconds, but the first one an engine
  // answers reads every zone's chunk index to count the stars after it: a
  // list of numbers runs faster on the one engine unless --jobs asks.
  if (st.mode == kModeNumber && st.cl->jobs == 0) return 1;
  Pool* p = start_pool(st, job_count(st), true, false, kJobsPerWorker, kHandOverBytes);
  if (p == nullptr) return 1;
  for (;;) {
    while (p->tail - p->head < p->jobs.size()) {
      // Before a read that may wait for the input's writer, or fail, every
      // answer so far is written, as one thread would have written it.
      if (next_read_refills(*st.input) && drain(*p, st) != 0) {
        hand_back(p, st);
        return 1;
      }
      if (noted_signal() != 0) stop_pool_on_signal(*p);
      const LineStep step = next_line(st);
      if (step == LineStep::kEnd) {
        if (drain(*p, st) != 0) {
          hand_back(p, st);
          // The input ended: nothing is left for one thread to read.
          return 0;
        }
        stop_pool(*p);
        delete p;
        return 0;
      }
      queue_job(*p, st, step);
    }
    const HeadStep step = write_head(*p);
    if (step == HeadStep::kHandBack) {
      hand_back(p, st);
      return 1;
    }
    if (step == HeadStep::kWritten) {
      if (!job_at(*p, p->head).echo) after_target(st);
      advance_head(*p);
      p->written = 0;
    }
  }
}

int run_whole_sky_on_workers(LoopState& st) {
  const int32_t last_star = zone_start[kZoneCount] - 1;
  // Limits on the numbers or the positions make the walk of the whole sky
  // another walk; a record limit that may bind cuts it short.
  if (!spreads(st) || engine_row_active(*st.engine, 'i') || engine_row_active(*st.engine, 'a') ||
      engine_row_active(*st.engine, 'd') || engine_settings(*st.engine).max_records < last_star) {
    return 1;
  }
  Pool* p = start_pool(st, job_count(st), false, true, kPiecesPerWorker, kPieceHandOverBytes);
  if (p == nullptr) return 1;
  const Target whole = whole_sky_target();
  std::string lines;
  append_begin_lines(lines, st.writer, TargetKind::kWholeSky, "(whole)");
  out_write(lines.data(), lines.size());
  p->written = lines.size();
  int64_t matches = 0, tested = 0;
  int32_t first = 1;
  for (;;) {
    while (p->tail - p->head < p->jobs.size() && first <= last_star) {
      Job& job = job_at(*p, p->tail);
      const int32_t last = first <= last_star - kStarsPerPiece ? first + kStarsPerPiece - 1 : last_star;
      clear_answer(job.answer);
      job.done = job.handing_over = job.echo = false;
      job.status = Status::kOk;
      job.text.clear();
      job.target = range_target(first, last, "");
      first = last + 1;
      queue_tail_job(*p, true);
    }
    if (p->head == p->tail) break;
    const HeadStep step = write_head(*p);
    if (step == HeadStep::kPartWritten) continue;
    const Job& job = job_at(*p, p->head);
    // A piece reads its stars and the star after it, unless it ends the
    // catalogue; any other count means a walk by numbers is not the walk of
    // the whole sky here, and one thread answers again.
    const int32_t stars = job.target.last - job.target.first + 1;
    const int32_t read = stars + (job.target.last < last_star ? 1 : 0);
    matches += job.summary.matches;
    tested += stars;
    if (step == HeadStep::kHandBack || job.summary.tested != read || job.summary.truncated ||
        matches > engine_settings(*st.engine).max_records) {
      const size_t written = p->written;
      stop_pool(*p);
      delete p;
      answer_again(st, whole, written);
      return 0;
    }
    advance_head(*p);
  }
  stop_pool(*p);
  delete p;
  TargetSummary summary;
  summary.matches = static_cast<int32_t>(matches);
  summary.tested = static_cast<int32_t>(tested);
  summary.max_records = engine_settings(*st.engine).max_records;
  char line[kSummaryLineMax];
  out_write(line, format_summary_line(line, summary));
  if (out_failed()) out_error_end();
  after_target(st);
  return 0;
}

}  // namespace vorn
