// The extension module vorn._vorn: the engine's contexts, targets and the
// collecting sink, seen from Python. It hands back plain numpy columns in the
// record's integer units and the figures of each target; the package vorn
// turns them into tables and exceptions.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "python/src/batch.h"
#include "python/src/collector.h"
#include "python/src/run_settings.h"
#include "python/src/whole_stream.h"
#include "astrometry/astrometry.h"
#include "query/engine.h"

namespace py = pybind11;
using namespace vorn;
using namespace vorn::python;

namespace {

// The rows of a vector become the array's memory; the array owns them.
template <typename T>
py::array_t<T> to_array(std::vector<T>&& v) {
  // The vector moves to the heap so its buffer keeps one address; the capsule deletes it when
  // numpy frees the array, and the array uses that buffer as its memory.
  auto* held = new std::vector<T>(std::move(v));
  py::capsule owner(held, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(static_cast<py::ssize_t>(held->size()), held->data(), owner);
}

// Each column is moved out, leaving c's vectors moved-from.
py::dict to_dict(Columns&& c) {
  py::dict d;
  d["target"] = to_array(std::move(c.target));
  d["number"] = to_array(std::move(c.number));
  d["ra"] = to_array(std::move(c.ra));
  d["dec"] = to_array(std::move(c.dec));
  d["sig_ra"] = to_array(std::move(c.sig_ra));
  d["sig_dec"] = to_array(std::move(c.sig_dec));
  d["mag"] = to_array(std::move(c.mag));
  d["nobs"] = to_array(std::move(c.nobs));
  d["epoch"] = to_array(std::move(c.epoch));
  d["pm_ra"] = to_array(std::move(c.pm_ra));
  d["pm_dec"] = to_array(std::move(c.pm_dec));
  d["sig_pm_ra"] = to_array(std::move(c.sig_pm_ra));
  d["sig_pm_dec"] = to_array(std::move(c.sig_pm_dec));
  d["ncat"] = to_array(std::move(c.ncat));
  d["dist"] = to_array(std::move(c.dist));
  d["x"] = to_array(std::move(c.x));
  d["y"] = to_array(std::move(c.y));
  return d;
}

// One entry per target in each array, in the order of s.
py::dict summaries_dict(const std::vector<TargetSummary>& s) {
  std::vector<int32_t> matches, tested, delivered, max_records;
  std::vector<uint8_t> truncated;
  for (const TargetSummary& t : s) {
    matches.push_back(t.matches);
    tested.push_back(t.tested);
    delivered.push_back(t.delivered);
    max_records.push_back(t.max_records);
    truncated.push_back(t.truncated ? 1 : 0);
  }
  py::dict d;
  d["matches"] = to_array(std::move(matches));
  d["tested"] = to_array(std::move(tested));
  d["delivered"] = to_array(std::move(delivered));
  d["max_records"] = to_array(std::move(max_records));
  // Built as bytes and turned into a numpy bool array by astype.
  d["truncated"] = to_array(std::move(truncated)).attr("astype")("bool");
  return d;
}

// The interpreter's pending signals (Ctrl-C) end a batch between targets;
// the exception they raise is left set for the caller to throw.
bool no_pending_signal(void*) {
  // The batch runs with the interpreter's lock released, so the lock is taken here;
  // PyErr_CheckSignals runs pending handlers and returns nonzero when one raised, leaving the
  // exception set.
  py::gil_scoped_acquire held;
  return PyErr_CheckSignals() == 0;
}

// One context per Catalogue, used by one thread at a time: calls from other
// threads wait for the lock (with the interpreter's lock released).
struct CatalogueHandle {
  std::string root;
  Engine* engine = nullptr;
  std::mutex lock;
  CallSettings applied;
  bool settled = false;

  // A null engine becomes std::bad_alloc, which pybind11 raises as MemoryError.
  explicit CatalogueHandle(std::string r) : root(std::move(r)), engine(engine_create(root.c_str())) {
    if (engine == nullptr) throw std::bad_alloc();
  }
  ~CatalogueHandle() { engine_destroy(engine); }
  CatalogueHandle(const CatalogueHandle&) = delete;
  CatalogueHandle& operator=(const CatalogueHandle&) = delete;

  // Runs `count` targets under `wanted`; the result is
  // (columns, summaries, status, failed_target, messages).
  py::tuple run(const CallSettings& wanted, size_t count, MakeTarget make, const void* targets) {
    BatchAnswer answer;
    std::string error;
    int applied_ok = 0;
    {
      // The interpreter's lock is released before the mutex is taken: the thread holding the mutex
      // takes the interpreter's lock in no_pending_signal, so a waiter holding it would deadlock
      // both.
      py::gil_scoped_release released;
      std::lock_guard<std::mutex> held(lock);
      // Settings are applied again only when they differ from the last ones applied. settled is
      // cleared first, so a failed apply forces a new attempt on the next call even with equal
      // settings.
      if (!settled || !(applied == wanted)) {
        settled = false;
        applied_ok = apply_settings(*engine, wanted, &error);
        if (applied_ok == 0) {
          applied = wanted;
          settled = true;
        }
      }
      // When the settings were refused, no target is run.
      if (applied_ok == 0) run_batch(*engine, count, make, targets, no_pending_signal, nullptr, &answer);
    }
    // Thrown after the scope above, with the interpreter's lock held again.
    if (applied_ok != 0) throw py::value_error(error);
    // An interrupt caused by a signal handler's exception rethrows that exception
    // (KeyboardInterrupt for Ctrl-C).
    if (answer.status == Status::kInterrupted && PyErr_Occurred() != nullptr) throw py::error_already_set();
    std::string messages = std::move(answer.collected.messages);
    // For a failed status this is the target that failed; otherwise the first target with a "****"
    // message, or -1 for none.
    const int32_t failed = answer.status != Status::kOk ? answer.failed_target : answer.collected.fault_target;
    return py::make_tuple(to_dict(std::move(answer.collected.columns)), summaries_dict(answer.summaries),
                          static_cast<int>(answer.status), failed, py::bytes(messages));
  }
};

struct Centres {
  const double* ra;
  const double* dec;
};

// run_centres has checked that ra and dec have one length, so i is in range of both.
Target centre_at(const void* t, size_t i) {
  const auto* c = static_cast<const Centres*>(t);
  return center_target(c->ra[i], c->dec[i]);
}

struct Numbers {
  const int32_t* first;
  const int32_t* last;
};

Target numbers_at(const void* t, size_t i) {
  const auto* n = static_cast<const Numbers*>(t);
  // Equal bounds make a single-number target; otherwise an inclusive range.
  return n->first[i] == n->last[i] ? number_target(n->first[i]) : range_target(n->first[i], n->last[i]);
}

// i is ignored: run_zone runs a count of 1.
Target zone_at(const void* t, size_t) { return zone_target(*static_cast<const int32_t*>(t)); }

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;
using IntArray = py::array_t<int32_t, py::array::c_style | py::array::forcecast>;

py::tuple run_centres(CatalogueHandle& h, const CallSettings& s, const DoubleArray& ra, const DoubleArray& dec) {
  if (ra.ndim() != 1 || dec.ndim() != 1 || ra.shape(0) != dec.shape(0))
    throw py::value_error("ra and dec must be one-dimensional and of one length");
  // forcecast and c_style make pybind11 convert the arguments to contiguous double arrays, which
  // stay alive for the whole call.
  const Centres c{ra.data(), dec.data()};
  return h.run(s, static_cast<size_t>(ra.shape(0)), centre_at, &c);
}

py::tuple run_numbers(CatalogueHandle& h, const CallSettings& s, const IntArray& first, const IntArray& last) {
  if (first.ndim() != 1 || last.ndim() != 1 || first.shape(0) != last.shape(0))
    throw py::value_error("first and last must be one-dimensional and of one length");
  const Numbers n{first.data(), last.data()};
  return h.run(s, static_cast<size_t>(first.shape(0)), numbers_at, &n);
}

// &zone points at the parameter, which outlives h.run.
py::tuple run_zone(CatalogueHandle& h, const CallSettings& s, int32_t zone) { return h.run(s, 1, zone_at, &zone); }

// The reading side of a WholeStream, owned by a Python object.
struct StreamHandle {
  WholeStream stream;
  bool open = false;

  StreamHandle(const std::string& root, const CallSettings& s, size_t rows) {
    // rows is refused before the stream is started.
    if (rows == 0) throw py::value_error("rows must be at least 1");
    std::string error;
    const int started = whole_stream_start(&stream, root.c_str(), s, rows, &error);
    // -1 from whole_stream_start becomes MemoryError; any other nonzero result becomes ValueError
    // with its message.
    if (started == -1) throw std::bad_alloc();
    if (started != 0) throw py::value_error(error);
    open = true;
  }
  ~StreamHandle() { close(); }
  StreamHandle(const StreamHandle&) = delete;
  StreamHandle& operator=(const StreamHandle&) = delete;

  // The next block of columns, or None once the walk has ended.
  py::object next() {
    // A closed stream answers None from then on.
    if (!open) return py::none();
    Columns block;
    for (;;) {
      int got = 0;
      {
        py::gil_scoped_release released;
        // Waits with the interpreter's lock released; a result other than 1 or 0 loops again after
        // pending signals have had a chance to raise, so Ctrl-C ends a long wait.
        got = whole_stream_next(&stream, 100, &block);
      }
      if (got == 1) return to_dict(std::move(block));
      if (got == 0) return py::none();
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
  }

  // (summary, status, messages) of the finished walk.
  py::tuple result() {
    // The one summary is wrapped in a vector so summaries_dict gives the same arrays as a batch.
    std::vector<TargetSummary> one{stream.summary};
    return py::make_tuple(summaries_dict(one), static_cast<int>(stream.status), py::bytes(stream.messages));
  }

  void close() {
    // open is cleared first, so an explicit close followed by the destructor closes the stream
    // once.
    if (!open) return;
    open = false;
    // Other Python threads run while whole_stream_close works.
    py::gil_scoped_release released;
    whole_stream_close(&stream);
  }
};

}  // namespace

PYBIND11_MODULE(_vorn, m) {
  m.doc() = "The vorn engine: contexts, targets and collected columns (use the package vorn).";

  // kind crosses as an int, the values of the KIND_ constants below.
  py::class_<CallSettings>(m, "Settings")
      .def(py::init<>())
      .def_readwrite("radius_lo", &CallSettings::radius_lo)
      .def_readwrite("radius_hi", &CallSettings::radius_hi)
      .def_readwrite("box_width", &CallSettings::box_width)
      .def_readwrite("box_height", &CallSettings::box_height)
      .def_readwrite("sort", &CallSettings::sort)
      .def_readwrite("max_records", &CallSettings::max_records)
      .def_property(
          "kind", [](const CallSettings& s) { return static_cast<int>(s.kind); },
          [](CallSettings& s, int kind) { s.kind = static_cast<TargetKind>(kind); })
      .def_readwrite("at_epoch", &CallSettings::at_epoch)
      .def_readwrite("epoch_year", &CallSettings::epoch_year)
      .def("add_limit", [](CallSettings& s, char letter, double lo, double hi) {
        // Each call appends, so several limits accumulate in the order given.
        s.limits.push_back(FieldLimit{letter, lo, hi});
      });

  // A Julian epoch as --epoch reads it ("2016", "J2016.5"): the year rounded
  // to 0.001, or None.
  m.def("parse_epoch", [](const std::string& text) -> py::object {
    // parse_epoch gives thousandths of a year: "J2016.5" yields 2016500, returned as 2016.5.
    int32_t milliyear = 0;
    if (parse_epoch(text.c_str(), &milliyear) != 0) return py::none();
    return py::float_(milliyear / 1000.0);
  });
  // Whether --frame reads this name.
  m.def("is_frame", [](const std::string& name) {
    // The initial frame is only overwritten; only whether the name parses is returned.
    SkyFrame frame = SkyFrame::kIcrs;
    return parse_sky_frame(name.c_str(), &frame) == 0;
  });
  // Centres given in a frame (degrees), turned into ICRS as --frame turns them.
  m.def("to_icrs", [](const std::string& name, const DoubleArray& lon, const DoubleArray& lat) {
    SkyFrame frame = SkyFrame::kIcrs;
    if (parse_sky_frame(name.c_str(), &frame) != 0) throw py::value_error("unknown frame " + name);
    // Both arrays must hold the same number of elements; each point is converted on its own.
    const auto n = static_cast<size_t>(lon.size());
    if (static_cast<size_t>(lat.size()) != n) throw py::value_error("lon and lat differ in length");
    std::vector<double> ra(n);
    std::vector<double> dec(n);
    for (size_t i = 0; i < n; ++i) frame_to_icrs(frame, lon.at(i), lat.at(i), &ra[i], &dec[i]);
    return py::make_tuple(to_array(std::move(ra)), to_array(std::move(dec)));
  });

  // The free functions take the handle first, so Python calls them as methods of Engine.
  py::class_<CatalogueHandle>(m, "Engine")
      .def(py::init<std::string>())
      .def_readonly("root", &CatalogueHandle::root)
      .def("centres", &run_centres)
      .def("numbers", &run_numbers)
      .def("zone", &run_zone);

  py::class_<StreamHandle>(m, "WholeStream")
      .def(py::init<const std::string&, const CallSettings&, size_t>())
      .def("next", &StreamHandle::next)
      .def("result", &StreamHandle::result)
      .def("close", &StreamHandle::close);

  // The same keys as a real answer, each with a zero-length array.
  m.def("empty_columns", [] { return to_dict(Columns{}); });

  // The kinds and statuses are published as ints so Python compares them with the values run
  // returns.
  m.attr("KIND_CENTER") = static_cast<int>(TargetKind::kCenter);
  m.attr("KIND_NUMBER") = static_cast<int>(TargetKind::kNumber);
  m.attr("KIND_RANGE") = static_cast<int>(TargetKind::kRange);
  m.attr("KIND_ZONE") = static_cast<int>(TargetKind::kZone);
  m.attr("KIND_WHOLE") = static_cast<int>(TargetKind::kWholeSky);
  m.attr("STATUS_OK") = static_cast<int>(Status::kOk);
  m.attr("STATUS_REFUSED") = static_cast<int>(Status::kRefused);
  m.attr("STATUS_CATALOGUE_FAULT") = static_cast<int>(Status::kCatalogueFault);
  m.attr("STATUS_NO_MEMORY") = static_cast<int>(Status::kNoMemory);
  m.attr("STATUS_SINK_STOPPED") = static_cast<int>(Status::kSinkStopped);
  m.attr("STATUS_INTERRUPTED") = static_cast<int>(Status::kInterrupted);
}
