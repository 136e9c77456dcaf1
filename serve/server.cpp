// The HTTP side of vorn-serve: a fixed set of worker threads, each with its
// own engine state, behind a bounded queue of waiting connections; request
// limits; one log line per request; an orderly stop on SIGTERM and SIGINT.
#include "serve/server.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "serve/handlers.h"
#include "serve/query_adapter.h"

namespace vorn {

namespace {

constexpr int kListenBacklog = 1024;
constexpr time_t kReadTimeoutSec = 5;
constexpr time_t kWriteTimeoutSec = 10;
constexpr time_t kKeepAliveTimeoutSec = 5;
constexpr size_t kKeepAliveMaxCount = 100;
// A GET carries no body; a few bytes are let through so that a client
// sending one gets an answer instead of a reset.
constexpr size_t kPayloadMax = 1024;

QueryConfig query_config;  // written once before the workers start

// Per worker thread: its engine state, made on first use and freed when the
// thread ends; and the figures of the request it is answering, for the log.
struct WorkerSlot {
  QueryWorker* worker = nullptr;
  ~WorkerSlot() { query_worker_free(worker); }
};
thread_local WorkerSlot worker_slot;
thread_local std::chrono::steady_clock::time_point request_start;
thread_local bool request_timed = false;  // request_start belongs to this request
thread_local long request_rows = 0;
// Set on the threads that turn away connections which found the queue full.
thread_local bool turning_away = false;

QueryWorker* this_worker() {
  if (worker_slot.worker == nullptr) worker_slot.worker = query_worker_new(query_config);
  return worker_slot.worker;
}

// A queue of accepted connections and the threads that take from it.
struct JobLine {
  size_t max_pending = 0;
  bool turns_away = false;  // its threads answer every request with "busy"
  std::deque<std::function<void()>> jobs;
  std::vector<std::thread> threads;
  std::condition_variable cond;
};

// The worker threads and the queue of connections waiting for one. When
// that queue is full, a connection goes to a small line of threads that
// answer "busy" at once, so that the queue never grows without bound and
// a client that sends its request slowly holds a turn-away thread, not the
// accepting one. Only when that line is full too does the accepting thread
// answer "busy" itself.
class BoundedPool : public httplib::TaskQueue {
 public:
  BoundedPool(size_t workers, size_t max_pending) {
    start(work_, workers, max_pending, false);
    start(away_, kTurnAwayThreads, kTurnAwayPending, true);
  }
  void enqueue(std::function<void()> fn) override {
    if (offer(work_, fn) || offer(away_, fn)) return;
    turning_away = true;
    fn();
    turning_away = false;
  }
  void shutdown() override {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.cond.notify_all();
    away_.cond.notify_all();
    for (JobLine* line : {&work_, &away_}) {
      for (std::thread& t : line->threads) t.join();
    }
  }

 private:
  static constexpr size_t kTurnAwayThreads = 8;
  static constexpr size_t kTurnAwayPending = 1024;

  void start(JobLine& line, size_t threads, size_t max_pending, bool turns_away) {
    line.max_pending = max_pending;
    line.turns_away = turns_away;
    for (size_t i = 0; i < threads; ++i) line.threads.emplace_back([this, &line] { run(line); });
  }
  bool offer(JobLine& line, std::function<void()>& fn) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (line.jobs.size() >= line.max_pending) return false;
    line.jobs.push_back(std::move(fn));
    line.cond.notify_one();
    return true;
  }
  void run(JobLine& line) {
    turning_away = line.turns_away;
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        line.cond.wait(lock, [this, &line] { return stopping_ || !line.jobs.empty(); });
        if (line.jobs.empty()) return;
        fn = std::move(line.jobs.front());
        line.jobs.pop_front();
      }
      fn();
    }
  }
  std::mutex mutex_;
  bool stopping_ = false;
  JobLine work_;
  JobLine away_;
};

// The query string of a raw request target, "" when there is none.
std::string_view query_of(const std::string& target) {
  const size_t q = target.find('?');
  return q == std::string::npos ? std::string_view() : std::string_view(target).substr(q + 1);
}

// The request target for the log: bytes outside printable ASCII (and the
// blank and backslash) as \xNN, so that no request can forge a log line.
void append_loggable(std::string& out, std::string_view text) {
  constexpr size_t kLoggedMax = 512;
  static const char hex[] = "0123456789abcdef";
  for (size_t i = 0; i < text.size() && i < kLoggedMax; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c > ' ' && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (text.size() > kLoggedMax) out += "...";
}

// Requests the HTTP layer refuses before routing (a malformed or too long
// request line) reach the log without a method, a target or a start time;
// their fields read "-".
void append_field(std::string& out, std::string_view text) {
  out += ' ';
  if (text.empty()) {
    out += '-';
  } else {
    append_loggable(out, text);
  }
}

void log_request(const httplib::Request& req, const httplib::Response& res) {
  char when[32];
  const time_t now = time(nullptr);
  struct tm tm_utc;
  gmtime_r(&now, &tm_utc);
  strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm_utc);
  std::string line;
  line.reserve(256);
  line += when;
  append_field(line, req.remote_addr);
  append_field(line, req.method);
  append_field(line, req.target);
  char tail[96];
  if (request_timed) {
    const auto elapsed = std::chrono::steady_clock::now() - request_start;
    const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
    snprintf(tail, sizeof tail, " %d %ld %.1f\n", res.status, request_rows, ms);
  } else {
    snprintf(tail, sizeof tail, " %d %ld -\n", res.status, request_rows);
  }
  line += tail;
  // One write per line keeps the lines of concurrent requests whole.
  fwrite(line.data(), 1, line.size(), stderr);
  request_rows = 0;
  request_timed = false;
}

void reply_to(httplib::Response& res, const ServeReply& reply) {
  res.status = reply.status;
  res.set_content(reply.body, reply.content_type);
  request_rows = reply.rows;
}

std::atomic<httplib::Server*> running_server{nullptr};

// SIGTERM and SIGINT are blocked in every thread and taken here with
// sigwait, so the stop runs as ordinary code rather than in a handler.
void wait_for_stop(sigset_t set) {
  int signo = 0;
  while (sigwait(&set, &signo) != 0) {
  }
  fprintf(stderr, "vorn-serve: signal %d, finishing the requests in flight\n", signo);
  httplib::Server* server = running_server.load();
  if (server != nullptr) server->stop();
}

}  // namespace

int run_server(const ServeOptions& options) {
  query_config.root = options.root;
  query_config.time_limit_ms = options.time_limit_ms;

  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  httplib::Server server;
  const RequestLimits limits = options.limits;
  const size_t workers = static_cast<size_t>(options.workers);
  const size_t max_pending = static_cast<size_t>(options.max_pending);
  server.new_task_queue = [workers, max_pending] { return new BoundedPool(workers, max_pending); };
  server.set_read_timeout(kReadTimeoutSec, 0);
  server.set_write_timeout(kWriteTimeoutSec, 0);
  server.set_keep_alive_timeout(kKeepAliveTimeoutSec);
  server.set_keep_alive_max_count(kKeepAliveMaxCount);
  server.set_payload_max_length(kPayloadMax);
  // Answers go out in a few writes; without this a small answer waits for
  // the client's delayed acknowledgement, some 40 ms a request.
  server.set_tcp_nodelay(true);
  int listen_socket = -1;
  server.set_socket_options([&listen_socket](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listen_socket = sock;
  });
  server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    request_start = std::chrono::steady_clock::now();
    request_timed = true;
    request_rows = 0;
    if (req.method != "GET" && req.method != "HEAD") {
      res.status = 405;
      res.set_header("Allow", "GET, HEAD");
      res.set_content("****only GET and HEAD are served\n", "text/plain; charset=UTF-8");
      return httplib::Server::HandlerResponse::Handled;
    }
    // A monitor's check costs nothing to answer, and "busy" would read as
    // "down"; everything else is turned away while the queue is full.
    if (turning_away && req.path != "/health") {
      ServeReply reply;
      busy_reply(req.path, &reply);
      reply_to(res, reply);
      res.set_header("Connection", "close");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.Get(".*", [limits](const httplib::Request& req, httplib::Response& res) {
    thread_local ServeReply reply;
    handle_request(this_worker, limits, req.path, query_of(req.target), &reply);
    reply_to(res, reply);
  });
  // Errors the HTTP layer finds itself (a request line too long, a body
  // too large, a malformed request) get a short text instead of nothing.
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) {
      res.set_content("****request refused (HTTP " + std::to_string(res.status) + ")\n",
                      "text/plain; charset=UTF-8");
    }
  });
  server.set_logger(log_request);

  int port = options.port;
  const bool bound = port == 0 ? (port = server.bind_to_any_port(options.listen.c_str())) > 0
                               : server.bind_to_port(options.listen.c_str(), port);
  if (!bound) {
    fprintf(stderr, "****vorn-serve: cannot listen on %s port %d\n", options.listen.c_str(), options.port);
    return 1;
  }
  // The library listens with a short backlog; a burst of connections is
  // better held by the kernel than refused at once.
  if (listen_socket >= 0) listen(listen_socket, kListenBacklog);
  running_server.store(&server);
  std::thread stopper(wait_for_stop, stop_signals);
  stopper.detach();
  fprintf(stderr, "vorn-serve: listening on http://%s:%d/ (catalogue %s, %d workers)\n", options.listen.c_str(),
          port, options.root.c_str(), options.workers);
  fflush(stderr);
  server.listen_after_bind();
  running_server.store(nullptr);
  fprintf(stderr, "vorn-serve: stopped\n");
  return 0;
}

}  // namespace vorn
