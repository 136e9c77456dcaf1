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

// What the main thread waits for besides its turn to write (main_may_go).
enum class MainWait { kNothing, kRoom, kDrained };

struct Pool {
  std::mutex mutex;
  std::condition_variable to_workers;
  std::condition_variable to_writer;
  std::vector<Job> jobs;  // a ring: job k lives at k % size
  // The next job to write. Moved by the thread that writes, under the lock;
  // the main thread reads it without the lock to see the room it has.
  std::atomic<uint64_t> head{0};
  uint64_t tail = 0;      // one past the last job queued
  uint64_t next = 0;      // the next job for a worker
  std::atomic<bool> abandon{false};
  // Who waits: a wake-up costs a system call, spent only on a waiter.
  int idle_workers = 0;
  bool writer_waits = false;  // the main thread
  MainWait main_wait = MainWait::kNothing;
  // One thread writes at a time. The main thread writes what needs it (a
  // message, a failed target, a hand-over, an echoed line with no worker
  // about); with `worker_writes`, a worker that finishes a job writes the
  // answers done from the head on itself, so that the main thread need not
  // wake for each.
  bool writing = false;
  bool worker_writes = false;
  bool output_failed = false;  // a worker's write failed: the main thread ends the run
  // The pieces of the whole sky: a worker writes a piece only when it read
  // what the walk of the whole sky reads there (piece_fits), and counts it.
  bool pieces = false;
  int32_t last_star = 0;
  int64_t max_records = 0;
  int64_t matches = 0;  // of the pieces written, kept by the thread that writes
  int64_t tested = 0;
  TextWriter writer;
  bool framing = true;
  size_t hand_over_at = 0;
  std::vector<Worker> workers;
  // Bytes of standard output written of the head's answer (of the whole sky,
  // for its pieces); kept by the thread that writes.
  size_t written = 0;
};

Job& job_at(Pool& p, uint64_t k) { return p.jobs[k % p.jobs.size()]; }

// Under the lock: the head job can be written, whole or in part.
bool head_ready(Pool& p) {
  if (p.head == p.tail) return false;
  const Job& job = job_at(p, p.head);
  return job.done || job.handing_over;
}

// Under the lock: whether the main thread, waiting, is to go on.
bool main_may_go(Pool& p) {
  if (p.output_failed || (!p.writing && head_ready(p))) return true;
  switch (p.main_wait) {
    case MainWait::kRoom:
      // Woken once for half the ring, the main thread queues several jobs.
      return p.tail - p.head <= p.jobs.size() / 2;
    case MainWait::kDrained:
      return p.head == p.tail;
    case MainWait::kNothing:
      break;
  }
  return false;
}

// The stars of a piece of the whole sky.
int32_t piece_stars(const Job& job) { return job.target.last - job.target.first + 1; }

// A piece reads its stars and the star after it, unless it ends the
// catalogue; any other count means a walk by numbers is not the walk of the
// whole sky there. Its matches must stay within the record limit.
bool piece_fits(const Pool& p, const Job& job) {
  const int32_t read = piece_stars(job) + (job.target.last < p.last_star ? 1 : 0);
  return job.summary.tested == read && job.summary.truncated == 0 && p.matches + job.summary.matches <= p.max_records;
}

// An answer a worker may write: done, whole, nothing in it for standard
// error, and a piece that fits. Anything else is the main thread's to write
// or hand back.
bool written_by_worker(const Pool& p, const Job& job) {
  if (!job.done || job.status != Status::kOk || !job.answer.runs.empty() || job.answer.last_diagnostic) return false;
  return !p.pieces || piece_fits(p, job);
}

// After the writing thread has written `job` whole: the whole sky counts the
// piece; a batch counts the next answer's bytes from its start (answer_again).
void count_written(Pool& p, const Job& job) {
  if (p.pieces) {
    p.matches += job.summary.matches;
    p.tested += piece_stars(job);
  } else {
    p.written = 0;
  }
}

// Under the lock, the writing free: a worker writes the answers done from
// the head on, the lock released while it writes. It stops at one not done,
// at one the main thread must write, and when the run is abandoned or the
// output fails.
void write_done_answers(Pool& p, std::unique_lock<std::mutex>& lock) {
  p.writing = true;
  while (p.head < p.tail && !p.abandon.load()) {
    Job& job = job_at(p, p.head);
    if (!written_by_worker(p, job)) break;
    lock.unlock();
    size_t skip = 0;
    // The whole sky's bytes so far are counted, for a hand-back to one thread.
    write_held(job.answer, &skip, false, p.pieces ? &p.written : nullptr);
    const bool failed = out_failed();
    clear_answer(job.answer);
    lock.lock();
    if (failed) {
      p.output_failed = true;
      break;
    }
    count_written(p, job);
    ++p.head;
  }
  p.writing = false;
}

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
  if (h.pool->writer_waits && main_may_go(*h.pool)) h.pool->to_writer.notify_one();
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
      std::unique_lock<std::mutex> lock(p.mutex);
      job->status = status;
      job->summary = summary;
      job->done = true;
      if (p.worker_writes && !p.writing) write_done_answers(p, lock);
      wake = p.writer_waits && main_may_go(p);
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
  reserve_descriptors(count);
  // Signals go to this thread, the one that ends the run; the workers see
  // the noted signal at their safe points.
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

// Of the head job, ready (head_ready): true when done, false when it hands
// over part of its answer.
bool head_done(Pool& p) {
  std::lock_guard<std::mutex> lock(p.mutex);
  return job_at(p, p.head).done;
}

enum class HeadStep { kWritten, kPartWritten, kHandBack };

// The main thread, holding the writing (take_writing), writes what the head
// job holds. A message or a failed target hands the run back to one thread
// before anything of it is written.
HeadStep write_head(Pool& p) {
  const bool done = head_done(p);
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

// The main thread waits for its turn to write, or for `why`, looking at the
// signal flag now and then. A failed write of a worker ends the run here.
void wait_main(Pool& p, MainWait why) {
  std::unique_lock<std::mutex> lock(p.mutex);
  p.main_wait = why;
  while (!main_may_go(p)) {
    if (noted_signal() != 0) {
      lock.unlock();
      stop_pool_on_signal(p);
    }
    p.writer_waits = true;
    p.to_writer.wait_for(lock, kSignalLook);
    p.writer_waits = false;
  }
  p.main_wait = MainWait::kNothing;
  if (p.output_failed) {
    lock.unlock();
    stop_pool(p);
    out_error_end();
  }
}

// The main thread takes the writing when it is free and the head is ready.
bool take_writing(Pool& p) {
  std::lock_guard<std::mutex> lock(p.mutex);
  if (p.writing || !head_ready(p)) return false;
  p.writing = true;
  return true;
}

// Gives the writing back, past the head job when `advance`.
void give_writing(Pool& p, bool advance) {
  std::lock_guard<std::mutex> lock(p.mutex);
  if (advance) ++p.head;
  p.writing = false;
}

// The main thread waits (wait_main), then writes the answers ready from the
// head on while the writing is free. 1 when the run must be handed back.
int main_turn(Pool& p, LoopState& st, MainWait why) {
  wait_main(p, why);
  for (;;) {
    if (!take_writing(p)) return 0;
    // Workers that finish meanwhile leave their answers to this thread.
    const HeadStep step = write_head(p);
    if (step == HeadStep::kHandBack) return 1;
    if (step == HeadStep::kWritten) {
      if (!job_at(p, p.head).echo) after_target(st);
      count_written(p, job_at(p, p.head));
    }
    give_writing(p, step == HeadStep::kWritten);
  }
}

// Writes the jobs in flight; 1 when the run must be handed back.
int drain(Pool& p, LoopState& st) {
  while (p.head.load() < p.tail) {
    if (main_turn(p, st, MainWait::kDrained) != 0) return 1;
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
  // What the main thread does after each target it writes (after_target) is
  // nothing while the workers answer, except the flush of each answer to a
  // terminal: the workers write only when there is none. (The catalogue
  // hint waits for a fault of the main thread's engine, which answers
  // nothing until the run is handed back to it.)
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    p->worker_writes = !st.flush_each_target;
  }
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
    if (main_turn(*p, st, MainWait::kRoom) != 0) {
      hand_back(p, st);
      return 1;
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
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    p->pieces = true;
    p->last_star = last_star;
    p->max_records = engine_settings(*st.engine).max_records;
    p->worker_writes = !st.flush_each_target;
  }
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
    wait_main(*p, first <= last_star ? MainWait::kRoom : MainWait::kDrained);
    {
      std::lock_guard<std::mutex> lock(p->mutex);
      if (p->head == p->tail && first > last_star) break;
    }
    if (!take_writing(*p)) continue;
    const HeadStep step = write_head(*p);
    if (step == HeadStep::kPartWritten) {
      give_writing(*p, false);
      continue;
    }
    const Job& job = job_at(*p, p->head);
    // Any piece a worker did not write (piece_fits) is answered again by
    // one thread here, past the bytes written so far.
    if (step == HeadStep::kHandBack || !piece_fits(*p, job)) {
      const size_t written = p->written;
      stop_pool(*p);
      delete p;
      answer_again(st, whole, written);
      return 0;
    }
    count_written(*p, job);
    give_writing(*p, true);
  }
  const int64_t matches = p->matches;
  const int64_t tested = p->tested;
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
