/*
 * Checks the advancing front, which is told of changes, against a slow reference that scans the
 * whole mesh at every step. Both look at one mesh. In each pass they advance once, and their front
 * edges, processed flags and long edges are compared; then nodes are inserted and the front is
 * notified. The reference has to step before the generation is raised, because it recognizes new
 * elements by their stamps.
 */
#include "triangle/advancing_front.h"

#include <map>
#include <set>

#include "triangle/boundary_recovery.h"
#include "triangle/front_point.h"
#include "triangle/subdomains.h"
#include "triangle_run.h"

namespace vorn::skerra::support {
namespace {

// Given to the front under test and used by the reference, so that both call the same edges long.
constexpr double spacing = 1.414;

/// The same front without any bookkeeping: every step looks at the whole mesh.
class scanned_front {
 public:
  explicit scanned_front(const mesh_core_t3& mesh) : mesh_(mesh) {}

  // Both persist from step to step: flags are reset for new or dead elements, and long edges
  // accumulate.
  std::vector<bool> processed;
  std::map<edge, double> long_edges;

  std::vector<edge_ref> step() {
    processed.resize(mesh_.element_count());
    // A new element starts unprocessed even if its number was used before; a dead one counts as
    // processed, so scan() skips it.
    for (unsigned e = 0; e < mesh_.element_count(); ++e)
      if (is_new(e) || !mesh_.is_live(e)) processed[e] = !mesh_.is_live(e);

    std::set<unsigned> touched;
    // The negated quality puts the best pair first, and the edge breaks ties.
    std::set<std::pair<double, edge_ref>> pairs;
    for (const auto [e, i] : scan()) {
      for (const edge_ref side : {edge_ref{e, (i + 1) % 3}, edge_ref{e, (i + 2) % 3}}) {
        const unsigned other = mesh_.across(side);
        if (processed[other]) continue;
        const double quality = quality_if_small(side);
        if (quality > 0.35) pairs.emplace(-quality, side);
        if (quality > 0.35 || !is_new(other)) touched.insert(other);
      }
      if (!is_new(e)) touched.insert(e);
    }
    // Greedy choice: if A-B has quality 0.9 and B-C has 0.8, the first pair takes B and the second
    // is dropped.
    for (const auto& [negated_quality, side] : pairs)
      if (!processed[side.element] && !processed[mesh_.across(side)])
        processed[side.element] = processed[mesh_.across(side)] = true;
    // Must run after the pairing, which rules out edges of paired elements, and before the loop
    // that marks the touched ones, after which none would qualify.
    for (const unsigned e : touched)
      for (unsigned i = 0; i < 3; ++i)
        if (const edge ends = mesh_.nodes_at({e, i});
            !processed[e] && !processed[mesh_.neighbors[e][i]] && free_length(ends) > spacing)
          long_edges.emplace(ends.ascending(), free_length(ends));
    for (const unsigned e : touched) processed[e] = true;

    std::vector<edge_ref> front = scan();
    // Orders by the smaller end node; the stable sort keeps the order of the scan among equals.
    std::ranges::stable_sort(front, {}, [&](edge_ref side) { return mesh_.nodes_at(side).ascending().from; });
    return front;
  }

 private:
  bool is_new(unsigned e) const { return mesh_.element_stamps[e] == mesh_.generation; }
  // A hard edge counts as 0, so it is not listed as long and does not disqualify a quadrilateral.
  double free_length(edge e) const { return mesh_.hard_entities.has_edge(e) ? 0 : mesh_.metric_edge_length(e); }

  // Joins the two triangles at side into a quadrilateral. One side of spacing or more gives 0,
  // which is below the 0.35 that step() asks for.
  double quality_if_small(edge_ref side) const {
    const edge_ref twin = mesh_.twin(side);
    const triangle &own = mesh_.connect[side.element], &other = mesh_.connect[twin.element];
    const mixed_element quad{own[side.local], own[(side.local + 1) % 3], other[twin.local],
                             other[(twin.local + 1) % 3]};
    for (const edge e : sides(quad))
      if (free_length(e) >= spacing) return 0;
    return element_quality(mesh_.coords, mesh_.metrics, quad);
  }

  // An edge is on the front if its own element is unprocessed and the one across is processed.
  // Hard edges count as well until a scan finds none that is there for its hardness alone; from
  // then on hard_front_ stays false.
  std::vector<edge_ref> scan() {
    std::vector<edge_ref> front;
    const bool with_hard_edges = std::exchange(hard_front_, false);
    for (unsigned e = 0; e < mesh_.element_count(); ++e)
      for (unsigned i = 0; i < 3 && !processed[e]; ++i) {
        const bool behind = processed[mesh_.neighbors[e][i]];
        const bool hard = !behind && with_hard_edges && mesh_.hard_entities.has_edge(mesh_.nodes_at({e, i}));
        if (behind || hard) front.push_back({e, i});
        hard_front_ |= hard;
      }
    return front;
  }

  const mesh_core_t3& mesh_;
  bool hard_front_ = true;
};

void triangulate(job data, delaunay_mgr& mesh) {
  const job_input input = job_input::of(data);
  mesh.assign_nodes(columns_of<point>(data.pos), columns_of<metric>(data.metrics));
  mesh.hard_entities.init(input.isolated_nodes, input.boundary, hard_entity_set::sides::recorded);
  mesh.triangulate_hard_nodes({.factor = 2, .auxiliary_nodes = true}, message_handler({}, data, 0, 1));
  recover_boundary(mesh, input.boundary, input.isolated_nodes);
  color_subdomains(mesh, 0);
  mesh.refining = true;
  // Makes every element new, so the first step treats the whole mesh as fresh.
  std::ranges::fill(mesh.element_stamps, mesh.generation);
}

/// Some proposals of the front, and some nodes anywhere: behind it, ahead of it and outside.
std::vector<site> scattered_nodes(delaunay_mgr& mesh, const advancing_front& front, samples::source& random) {
  std::vector<site> sites;
  for (const edge_ref side : front.front_edges()) {
    const auto [a, b] = mesh.nodes_at(side);
    const auto corners = front_point({mesh.site_of(a)}, {mesh.site_of(b)}, mesh.own_field, power_table(0.6));
    if (corners && random.unit() < 0.7) sites.push_back(corners->front());
  }
  // x runs from -0.1 to 1.1 and y from 0 to 1, so some points can miss the domain.
  for (unsigned k = 0; k < 3; ++k) sites.push_back({{1.2 * random.unit() - 0.1, random.unit()}, mesh.metrics[0]});
  return sites;
}

TEST(AdvancingFront, AgreesWithScansOfTheWholeMesh) {
  // Seeded by default and shared by the three jobs, so each run of the test draws the same
  // numbers.
  samples::source random;
  for (job given : {square(20), plate_with_holes(1, 0.05), inclusion(0.05)}) {
    // The second size grows from 0.04 at y = 0 to 0.07 at y = 1 and the angle follows x, so edge
    // lengths depend on place and direction.
    set_metrics(given, [](xy p) { return metric_of(0.05, 0.04 + 0.03 * p.y, p.x); });
    delaunay_mgr mesh;
    triangulate(given, mesh);
    nodes_in_field nodes(mesh, mesh.own_field);
    advancing_front front(mesh, nodes, spacing);
    scanned_front reference(mesh);

    for (unsigned pass = 0; pass < 16; ++pass) {
      SCOPED_TRACE(pass);
      front.prepare_pass();
      ASSERT_TRUE(std::ranges::equal(front.front_edges(), reference.step()));
      for (const unsigned e : mesh.live_elements()) ASSERT_EQ(front.is_processed(e), reference.processed[e]);
      ASSERT_EQ(front.long_edges().size(), reference.long_edges.size());
      // An edge that the reference lacks would be created here with length 0 and fail the
      // comparison, so equal sizes and this loop compare the keys too.
      for (const auto& [ends, length] : front.long_edges()) ASSERT_NEAR(length, reference.long_edges[ends], 1e-9);

      // Raised before the insertions, so that elements stamped earlier no longer count as new in
      // the next pass.
      ++mesh.generation;
      for (const site& where : scattered_nodes(mesh, front, random))
        if (std::ranges::none_of(mesh.coords, [&](point p) { return norm(p - where.position) < 0.03; }))
          front.note_changed(mesh.locate_and_insert(mesh.add_node(where)));
    }
    // Guards against an empty comparison: each job must have produced long edges.
    EXPECT_GT(reference.long_edges.size(), 0U);
  }
}

}  // namespace
}  // namespace vorn::skerra::support
