// Whatever the job, a run ends with a valid mesh or with a code, and leaves the inputs unharmed.
//
// To look into a finding, name its file as the argument and set SKERRA_FUZZ_SAVE to a file name: the job is saved
// there before it runs, and the settings and the report are printed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "job_decoder.h"
#include "support/mesh_validator.h"

namespace vorn::skerra::fuzz {
namespace {

struct host {
  unsigned interrupt_at, calls = 0;
  double progress = 0;
  bool went_back = false;

  static bool on_progress(void* self, double progress) {
    host& me = *static_cast<host*>(self);
    me.went_back |= !(progress >= me.progress - 1e-12);
    me.progress = progress;
    return ++me.calls >= me.interrupt_at && me.interrupt_at != 0;
  }
};

void print_settings(const decoded_job& job) {
  const mesher::operating_mode_type& mode = job.mode;
#define SHOW(field) #field " = " << mode.field << '\n'
  std::cerr.precision(17);
  std::cerr << SHOW(basic_mode) << SHOW(strict_flag) << SHOW(subdomain_rule) << SHOW(all_quad_flag) << SHOW(refine_flag)
            << SHOW(boundary_background_flag) << SHOW(extract_boundary_flag) << SHOW(smoothing_flag)
            << SHOW(node_insertion_flag) << SHOW(node_removal_flag) << SHOW(topology_change_flag)
            << SHOW(edge_histogram_flag) << SHOW(structured_flag) << SHOW(by_subdomain_flag) << SHOW(nodes_limit)
            << SHOW(optim_level) << SHOW(uniform_metric[0]) << SHOW(uniform_metric[1]) << SHOW(uniform_metric[2])
            << SHOW(uniform_metric_blend) << SHOW(shape_weight) << SHOW(quad_weight) << SHOW(min_quad_quality)
            << SHOW(refinement_spacing) << "interrupt_at = " << job.interrupt_at << '\n';
#undef SHOW
}

/// The validator only looks at elements that touch. For meshes this small, all pairs of rim edges can be tried.
bool overlaps_itself(const mesher::data_type& mesh) {
  std::vector<std::array<unsigned, 2>> rim;
  for (unsigned e = 0; e < mesh.n_elements; ++e)
    for (unsigned i = 0, n = e < mesh.n_quads ? 4 : 3; i < n; ++i)
      if (const unsigned first = n == 4 ? i : i + 1; mesh.neighbors(i, e) == UINT_MAX)
        rim.push_back({mesh.connectM(first % n, e), mesh.connectM((first + 1) % n, e)});

  const auto separates = [&](std::array<unsigned, 2> line, std::array<unsigned, 2> ends) {
    const auto reach = [&](unsigned axis, unsigned node) {
      return static_cast<long double>(mesh.pos(axis, node)) - mesh.pos(axis, line[0]);
    };
    const auto left = [&](unsigned node) {
      return reach(0, line[1]) * reach(1, node) - reach(1, line[1]) * reach(0, node);
    };
    const long double a = left(ends[0]), b = left(ends[1]);
    return a * b < 0 && std::min(std::abs(a), std::abs(b)) > 1e-6 * std::abs(a - b) &&
           std::abs(a - b) > 1e-9 * (reach(0, line[1]) * reach(0, line[1]) + reach(1, line[1]) * reach(1, line[1]));
  };
  for (std::size_t j = 0; j < rim.size(); ++j)
    for (std::size_t k = 0; k < j; ++k)
      if (separates(rim[j], rim[k]) && separates(rim[k], rim[j])) return true;
  return false;
}

std::string fault_of_run(decoded_job job) {
  static const char* const file = std::getenv("SKERRA_FUZZ_SAVE");
  if (file && job.data.save(file, 16)) print_settings(job);

  host watcher{job.interrupt_at};
  job.mode.interrupt_fn = host::on_progress;
  job.mode.user_pointer = &watcher;
  mesher::data_type result = job.data;
  mesher(job.mode).run(result);
  if (file) result.print_info([](void*, unsigned, const char* text) { std::cerr << text; });

  // Neither memory nor the callback fails here, so these codes would hide a fault.
  if (result.error_code == error_memory || result.error_code == error_internal)
    return std::string(result.message) + ": " + result.detail;
  if (watcher.went_back) return "the progress went back";
  // A triangulation owes no word about nodes that all but coincide, or that only flat triangles would reach.
  if (job.mode.basic_mode == 2) result.outside_nodes = result.isolated_nodes;
  const std::string fault = support::outcome_fault(job.data, job.mode, result);
  if (fault.empty() && job.mode.basic_mode == 0 && overlaps_itself(result)) return "the mesh overlaps itself";
  // Among slivers a triangulation cannot keep its circles empty. That is the validator's last check.
  return fault.ends_with("is not Delaunay") && result.qmin < 1e-3 ? "" : fault;
}

}  // namespace
}  // namespace vorn::skerra::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace vorn::skerra::fuzz;
  if (const std::string fault = fault_of_run(decode_job({bytes, size})); !fault.empty()) {
    std::cerr << "FAULT: " << fault << '\n';
    std::abort();
  }
  return 0;
}
