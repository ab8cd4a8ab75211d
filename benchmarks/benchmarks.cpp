// Times whole jobs through the public interface. Only `run` is on the clock, and each run gets a fresh copy of its job.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <vorn/skerra/mesher.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>

#include "support/domains.h"

namespace {

using namespace vorn::skerra;
using namespace vorn::skerra::support;
using settings = mesher::operating_mode_type;

/// A plate with four holes, whose boundary asks for about so many square elements.
job plate(double elements) {
  constexpr unsigned holes = 4;
  constexpr double area = holes * (1 - std::numbers::pi / 16);
  return plate_with_holes(holes, std::sqrt(area / elements));
}

/// A square with `n` x `n` holes of 12 edges each.
job sieve(unsigned n) {
  constexpr double radius = 0.28, size = 0.145;
  job data = bounded_by({rectangle({0, 0}, {1.0 * n, 1.0 * n}, size)});
  for (unsigned j = 0; j < n; ++j)
    for (unsigned i = 0; i < n; ++i) add_loop(data, reversed(circle({i + 0.5, j + 0.5}, radius, 12)));
  return data;
}

/// A disc with a ring inside it, across which the elements are ten times thinner than along it.
job shock() {
  constexpr unsigned steps = 800;
  constexpr double size = 2 * std::numbers::pi / steps;
  job data = disc(steps);
  add_background(data, 200, [](xy p) {
    const double distance = std::abs(std::hypot(p.x, p.y) - 0.6);
    return metric_of(size * std::min(1.0, 0.1 + 3 * distance), size, std::atan2(p.y, p.x));
  });
  return data;
}

/// Isolated nodes, scattered over the unit square.
job cloud(unsigned nodes) {
  job data;
  std::mt19937 random(1);  // used raw: the distributions differ between standard libraries
  const auto draw = [&] { return static_cast<double>(random()) * 0x1p-32; };
  for (unsigned k = 0; k < nodes; ++k) data.isolated_nodes.push_back(add_node(data, {draw(), draw()}));
  return data;
}

/// Finds the longest stretch in which a host cannot stop the run.
class pause_watch {
 public:
  static bool on_progress(void* watch, double) {
    static_cast<pause_watch*>(watch)->lap();
    return false;
  }

  void start() { last_ = clock::now(); }
  void lap() {
    const clock::time_point now = clock::now();
    longest_ = std::max(longest_, now - std::exchange(last_, now));
  }
  double longest_milliseconds() const { return std::chrono::duration<double, std::milli>(longest_).count(); }

 private:
  using clock = std::chrono::steady_clock;
  clock::time_point last_;
  clock::duration longest_{};
};

/// Of the whole process so far, so it tells of the largest job only.
double peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

bool any_job_failed = false;

void measure(benchmark::State& state, const job& given, const settings& mode = {}, pause_watch* watch = nullptr) {
  for ([[maybe_unused]] auto iteration : state) {
    job data = given;
    if (watch) watch->start();
    mesher(mode).run(data);
    if (watch) watch->lap();
    if (data.error_raised() || data.n_elements == 0) {
      any_job_failed = true;
      return state.SkipWithError(data.message);
    }
    state.SetIterationTime(data.total_time);
    state.counters["elements"] = data.n_elements;
    state.counters["elements/s"] = {1.0 * data.n_elements, benchmark::Counter::kIsIterationInvariantRate};
    state.counters["q_worst"] = data.qmin;
    state.counters["q_mean"] = data.histogram_QS.mean_value();
  }
}

void all_quad_10k(benchmark::State& state) { measure(state, plate(1e4)); }

void all_quad_100k(benchmark::State& state) { measure(state, plate(1e5)); }

void all_quad_1m(benchmark::State& state) {
  pause_watch watch;
  settings mode;
  mode.interrupt_fn = pause_watch::on_progress;
  mode.user_pointer = &watch;
  measure(state, plate(1e6), mode, &watch);
  state.counters["peak_MB"] = peak_megabytes();
  state.counters["pause_ms"] = watch.longest_milliseconds();
}

void quad_dominant_100k(benchmark::State& state) {
  settings mode;
  mode.all_quad_flag = false;
  measure(state, plate(1e5), mode);
}

void background_100k(benchmark::State& state) { measure(state, shock()); }

void holes_2500(benchmark::State& state) { measure(state, sieve(50)); }

void regularize_100k(benchmark::State& state) {
  settings mode;
  mode.basic_mode = 1;
  measure(state, quad_grid(316, 0.24), mode);
}

void triangulate_100k(benchmark::State& state) {
  settings mode;
  mode.basic_mode = 2;
  measure(state, cloud(50'000), mode);
}

BENCHMARK(all_quad_10k)->UseManualTime();
BENCHMARK(all_quad_100k)->UseManualTime();
BENCHMARK(quad_dominant_100k)->UseManualTime();
BENCHMARK(background_100k)->UseManualTime();
BENCHMARK(holes_2500)->UseManualTime();
BENCHMARK(regularize_100k)->UseManualTime();
BENCHMARK(triangulate_100k)->UseManualTime();
BENCHMARK(all_quad_1m)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  const std::size_t benchmarks_run = benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return benchmarks_run == 0 || any_job_failed ? 1 : 0;
}
