#include "interface/by_subdomain.h"

#include "platform/fennix.h"
#include "quad/delaunay_q4.h"
#include "triangle/gradation.h"

namespace vorn::skerra {
namespace {

using data_type = mesher::data_type;
using operating_mode_type = mesher::operating_mode_type;

/// The domain meshed on its hard nodes alone, which tells the subdomains apart.
data_type first_pass(operating_mode_type mode, const data_type& data) {
  mode.edge_histogram_flag = mode.refine_flag = false;
  mode.strict_flag = true;
  mode.optim_level = 0;
  mode.progress_start = mode.progress_span = 0;
  data_type first;
  first.pos = data.pos;
  first.connectB = data.connectB;
  delaunay_q4(mode, first).run();
  return first;
}

/// For each subdomain its outline, with it on the left, and then the host's edges that lie inside it.
std::vector<std::vector<edge>> get_mesh_boundaries(const data_type& first) {
  if (first.n_elements == 0) return {};
  std::vector<std::vector<edge>> boundaries(first.n_subdomains);
  const auto elements = columns_of<mixed_element>(first.connectM);
  edge_hash_table<unsigned> inner_colors;
  for (unsigned e = 0; e < elements.size(); ++e) {
    for (unsigned i = 0; i < corners(elements[e]); ++i) {
      const unsigned other = first.neighbors(i, e), color = first.colors[e];
      if (other != no_id && first.colors[other] == color)
        inner_colors.insert(get_local_edge(elements[e], i), color);
      else
        boundaries[color - 1].push_back(get_local_edge(elements[e], i));
    }
  }
  for (const edge hard : columns_of<edge>(first.connectB)) {
    if (hard.from == hard.to)
      boundaries[first.colors[first.ancestors[hard.from]] - 1].push_back(hard);
    else if (const auto* const inner = inner_colors.find(hard))
      boundaries[inner->value - 1].push_back(hard);
  }
  return boundaries;
}

/// The meshes of the subdomains so far, on the host's nodes. No links lead from one to another.
class merged_mesh {
 public:
  explicit merged_mesh(const data_type& data) {
    const auto given = columns_of<metric>(data.metrics);
    mesh_.assign_nodes(columns_of<point>(data.pos), metrics_from_sizes(std::vector<double>(data.pos.cols()), given));
  }

  /// Meshes one more in a record that holds its own nodes only, and returns that record.
  data_type add_subdomain(const operating_mode_type& mode, std::vector<edge> boundary, unsigned color) {
    std::vector<unsigned> nodes;
    sorted_unique_nodes(boundary, nodes);
    data_type part = job_on(nodes, std::move(boundary));
    delaunay_q4(mode, part).run();
    if (part.n_elements > 0) append(part, std::move(nodes), color);
    return part;
  }

  void write_to(data_type& data, bool with_edge_histogram) {
    mesh_.rebuild_ancestors();
    sort_quads_first(mesh_);
    data.qmin = mesh_.min_quality();
    if (with_edge_histogram) fennix::edge_qualities(mesh_.coords, mesh_.connect, mesh_.metrics, data.histogram_QH);
    write_mesh_outputs(mesh_, data);
  }

 private:
  data_type job_on(std::span<const unsigned> nodes, std::vector<edge> boundary) const {
    const auto local = [&](unsigned node) {
      return static_cast<unsigned>(std::ranges::lower_bound(nodes, node) - nodes.begin());
    };
    for (edge& e : boundary) e = {local(e.from), local(e.to)};
    std::vector<point> coords;
    std::vector<metric> metrics;
    for (const unsigned node : nodes) {
      coords.push_back(mesh_.coords[node]);
      metrics.push_back(mesh_.metrics[node]);
    }
    data_type part;
    part.pos = matrix_of<double>(coords);
    part.metrics = matrix_of<double>(metrics);
    part.connectB = matrix_of<unsigned>(boundary);
    return part;
  }

  /// The nodes of an interface keep the metrics that they got here, so its other side will see the same.
  void append(const data_type& part, std::vector<unsigned> nodes, unsigned color) {
    const auto coords = columns_of<point>(part.pos);
    const auto metrics = columns_of<metric>(part.metrics);
    while (nodes.size() < coords.size()) nodes.push_back(mesh_.add_node({}));
    for (std::size_t k = 0; k < nodes.size(); ++k) mesh_.place(nodes[k], {coords[k], metrics[k]});

    const unsigned first_element = mesh_.element_count();
    auto elements = columns_of<mixed_element>(part.connectM);
    apply_index_map(elements, nodes);
    for (unsigned k = 0; k < elements.size(); ++k) {
      const unsigned e = mesh_.add_element(elements[k], color, part.shape_qualities[k]);
      for (unsigned i = 0; i < 4; ++i)
        if (part.neighbors(i, k) != no_id) mesh_.neighbors[e][i] = first_element + part.neighbors(i, k);
    }
  }

  mesh_core_q4 mesh_;
};

/// A shortage of memory ends the job instead: it must not decide which mesh the host gets.
bool needs_fallback(const data_type& run) {
  if (run.error_code == error_memory) throw std::bad_alloc();
  return run.error_raised();
}

void copy_warning(const data_type& from, data_type& to) {
  if (from.warning_code != 0) raise_warning(to, {from.warning_code, from.message, from.detail});
}

}  // namespace

bool may_mesh_by_subdomain(const operating_mode_type& mode, const data_type& data) {
  return mode.basic_mode == generate_mode && mode.by_subdomain_flag && mode.refine_flag && mode.structured_flag &&
         data.isolated_nodes.empty() && data.background_mesh.empty() &&
         !uniform_target::of(metric_of(mode.uniform_metric), mode.uniform_metric_blend);
}

bool mesh_subdomain_by_subdomain(operating_mode_type& mode, data_type& data) {
  const data_type first = first_pass(mode, data);
  if (needs_fallback(first)) return false;
  data_type result;
  result.shallow_copy(data);
  result.n_hard_nodes = result.n_hard_nodes_in = first.n_hard_nodes_in;
  result.n_hard_edges = result.n_hard_edges_in = first.n_hard_edges_in;
  result.area = first.area;
  if (first.warning_code == warning_interruption) copy_warning(first, result);

  operating_mode_type each = mode;
  each.edge_histogram_flag = false;
  each.subdomain_rule = 0;  // whatever lies within a subdomain is a hole to it
  const auto boundaries = result.warning_raised() ? std::vector<std::vector<edge>>{} : get_mesh_boundaries(first);
  merged_mesh merged(data);
  unsigned meshed = 0;
  for (; meshed < boundaries.size() && result.warning_code != warning_interruption; ++meshed) {
    each.progress_span = 1.0 / static_cast<double>(boundaries.size());
    each.progress_start = meshed * each.progress_span;
    const data_type part = merged.add_subdomain(each, boundaries[meshed], meshed + 1);
    if (needs_fallback(part)) {
      const double spent = std::min(1.0, each.progress_start + each.progress_span) * mode.progress_span;
      mode.progress_start += spent;
      mode.progress_span -= spent;
      return false;
    }
    copy_warning(part, result);
    result.optim_time += part.optim_time;
    if (part.n_elements == 0) break;
  }
  // Some of the subdomains are no mesh of the domain.
  if (meshed > 0 && meshed == boundaries.size())
    merged.write_to(result, mode.edge_histogram_flag);
  else
    write_no_mesh(result);
  data.shallow_copy(result);
  return true;
}

}  // namespace vorn::skerra
