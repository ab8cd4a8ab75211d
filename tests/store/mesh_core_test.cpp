/*
 * Puts the mesh store through long runs of random edits and some small fixed cases, for the
 * triangle layout and the mixed one. After edits, links and ancestors are worked out anew from the
 * corners and compared with the stored ones. Where ids may change, as in compaction and sorting,
 * the meshes are compared by coordinates and tags instead. The random editor predicts the ids that
 * the mesh hands out, so it must be made on a mesh without free ids.
 */
#include "store/mesh_core.h"

#include <gmock/gmock.h>

#include <map>
#include <random>
#include <set>

#include "kernel/arrays/array_routines.h"
#include "store/mesh_output.h"

namespace vorn::skerra {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

/// The unit square in `n` x `n` cells of two triangles each. Node (i, j) is number j (n + 1) + i.
template <class Layout>
void make_grid(mesh_core<Layout>& mesh, unsigned n) {
  using element = typename Layout::element;
  std::vector<point> coords;
  std::vector<element> elements;
  for (unsigned j = 0; j <= n; ++j)
    for (unsigned i = 0; i <= n; ++i) {
      const unsigned node = j * (n + 1) + i;
      coords.push_back({1.0 * i / n, 1.0 * j / n});
      // Node (i, j) closes the cell to its lower left, so the first row and column close none. For
      // n = 2, node 4 gives the triangles (0, 1, 4) and (0, 4, 3).
      if (i == 0 || j == 0) continue;
      elements.push_back(make_triangle<element>(node - n - 2, node - n - 1, node));
      elements.push_back(make_triangle<element>(node - n - 2, node, node - 1));
    }
  mesh.assign_nodes(coords);
  ASSERT_TRUE(mesh.assign_elements(elements, std::vector(elements.size(), 1U)));
}

/// Works out links and ancestors from the corners alone.
template <class Layout>
testing::AssertionResult is_sound(const mesh_core<Layout>& mesh) {
  // Keyed by directed side: neighbours of the same orientation run along their common side in
  // opposite directions, so a second owner means an overlap or a turned element.
  std::map<edge, unsigned> owners;
  std::vector<bool> held(mesh.node_count());
  for (const unsigned e : mesh.live_elements())
    for (const edge side : sides(mesh.connect[e])) {
      if (!owners.emplace(side, e).second) return testing::AssertionFailure() << "element " << e << " repeats a side";
      held[side.from] = true;
    }
  for (const unsigned e : mesh.live_elements())
    for (unsigned i = 0; i < Layout::rows; ++i) {
      // A triangle in the four-row layout has no fourth side, and its last link must be no_id,
      // like one at the boundary.
      const auto owner = i < corners(mesh.connect[e]) ? owners.find(mesh.nodes_at({e, i}).reversed()) : owners.end();
      if (mesh.neighbors[e][i] != (owner == owners.end() ? no_id : owner->second))
        return testing::AssertionFailure() << "neighbour " << i << " of element " << e;
    }
  // A node with elements must name a live one that holds it; a node without must name none.
  for (unsigned node = 0; node < mesh.node_count(); ++node)
    if (const unsigned e = mesh.ancestors[node];
        held[node] ? !mesh.is_live(e) || !holds(mesh.connect[e], node) : e != no_id)
      return testing::AssertionFailure() << "ancestor of node " << node;
  return testing::AssertionResult(mesh.holds_invariants());
}

/// All that is known of the live elements, without any id.
template <class Layout>
std::multiset<std::vector<double>> contents(const mesh_core<Layout>& mesh) {
  // A multiset, so that equal elements still count separately. Corners are listed in their stored
  // order, so two meshes with the same triangles but other first corners would differ.
  std::multiset<std::vector<double>> all;
  for (const unsigned e : mesh.live_elements()) {
    std::vector<double> row{mesh.qualities[e], 1.0 * mesh.colors[e]};
    for (const unsigned node : nodes_of(mesh.connect[e]))
      row.insert(row.end(), {mesh.coords[node].x, mesh.coords[node].y, mesh.metrics[node].m11});
    all.insert(row);
  }
  return all;
}

/// Edits that keep the elements convex, with books of its own on which ids are free.
template <class Layout>
class random_editor {
 public:
  using element = typename Layout::element;

  // The free sets start empty, which is right only while the mesh has no holes among its ids.
  explicit random_editor(mesh_core<Layout>& mesh) : mesh_(mesh) {}

  // One draw in six splits, one merges, two flip and two remove a node; a draw of a dead element
  // does nothing. Without splits no node is added, so removals leave free ids behind.
  void edit(bool may_add_nodes) {
    const unsigned e = draw(mesh_.element_count());
    if (!mesh_.is_live(e)) return;
    const edge_ref side{e, draw(corners(mesh_.connect[e]))};
    switch (draw(6)) {
      case 0: return may_add_nodes ? split(e) : void();
      case 1: return merge(side);
      case 2:
      case 3: return flip(side);
      default: return remove(mesh_.nodes_at(side).from);
    }
  }

  // What the mesh should hold as free, kept apart from its own record so that the two can be
  // compared.
  std::set<unsigned> free_nodes, free_elements;

 private:
  unsigned draw(unsigned n) { return static_cast<unsigned>(random_() % n); }
  // Whole numbers are exact in a double, so tags can be compared with ==. They serve as qualities
  // and sizes, so data that ends up at the wrong element or node shows in contents().
  double draw_tag() { return 1 + draw(1000000); }
  static element tri(unsigned a, unsigned b, unsigned c) { return make_triangle<element>(a, b, c); }
  bool is_convex(const element& e) const { return shape_quality(mesh_.coords, e) > 1e-6; }

  // The smallest free id goes first, and the range grows when none is left: with 3 and 7 free and
  // end = 10, four calls give 3, 7, 10 and 11.
  static unsigned take_smallest(std::set<unsigned>& free, unsigned& end) {
    return free.empty() ? end++ : free.extract(free.begin()).value();
  }

  // Predicts the new ids, lets the mesh make the exchange, and compares them in order.
  void replace(const std::vector<unsigned>& old, const std::vector<element>& fresh) {
    std::vector<unsigned> expected_ids;
    std::vector<double> tags;
    for (unsigned end = mesh_.element_count(); tags.size() < fresh.size(); tags.push_back(draw_tag()))
      expected_ids.push_back(take_smallest(free_elements, end));
    EXPECT_TRUE(std::ranges::equal(mesh_.replace_elements(old, fresh, tags), expected_ids));
    // Added after the prediction: fresh elements must not take the ids of those they replace in
    // the same call.
    free_elements.insert(old.begin(), old.end());
  }

  // Puts a node at the mean of the corners and joins it to each side, which gives three triangles
  // for a triangle and four for a quadrilateral.
  void split(unsigned e) {
    const element nodes = mesh_.connect[e];
    point centre;
    for (const unsigned node : nodes_of(nodes)) centre = centre + 1.0 / corners(nodes) * mesh_.coords[node];
    // Read before add_node, which raises the count when no id is free.
    unsigned end = mesh_.node_count();
    const unsigned node = mesh_.add_node({centre, metric::isotropic(draw_tag())});
    EXPECT_EQ(node, take_smallest(free_nodes, end));
    std::vector<element> fan;
    for (const edge side : sides(nodes)) fan.push_back(tri(node, side.from, side.to));
    replace({e}, fan);
  }

  /// The corners around the two triangles at a side, from its start on.
  std::optional<mixed_element> around(edge_ref side) const {
    const unsigned other = mesh_.across(side);
    if (other == no_id || is_quad(mesh_.connect[side.element]) || is_quad(mesh_.connect[other])) return {};
    const edge nodes = mesh_.nodes_at(side);
    // Side i of a triangle lies opposite corner i, so the local number of a side also finds the
    // far corner. For side 0 to 4 between (0, 4, 3) and (0, 1, 4) this gives 0, 1, 4, 3.
    const mixed_element quad{nodes.from, mesh_.connect[other][mesh_.twin(side).local], nodes.to,
                             mesh_.connect[side.element][side.local]};
    // Too flat or folded an outline is turned down here, for flips and merges alike. Merging is
    // the one edit that makes quadrilaterals, so flip can later cut them without a test.
    return shape_quality(mesh_.coords, quad) > 1e-6 ? std::optional(quad) : std::nullopt;
  }

  // Cuts a quadrilateral along the diagonal from its first corner, or swaps the diagonal of two
  // triangles: corners 0 and 2 of the outline were joined, and now 1 and 3 are. It uses back()
  // because the line is also compiled for elements of three corners.
  void flip(edge_ref side) {
    const element nodes = mesh_.connect[side.element];
    if (is_quad(nodes))
      replace({side.element}, {tri(nodes[0], nodes[1], nodes[2]), tri(nodes[0], nodes[2], nodes.back())});
    else if (const auto q = around(side))
      replace({side.element, mesh_.across(side)}, {tri((*q)[0], (*q)[1], (*q)[3]), tri((*q)[1], (*q)[2], (*q)[3])});
  }

  void merge(edge_ref side) {
    // Decided at compile time, since the triangle layout has no room for a quadrilateral.
    if constexpr (Layout::rows == 4)
      if (const auto quad = around(side)) {
        const std::array old{side.element, mesh_.across(side)};
        EXPECT_THAT(mesh_.merge_elements(old, *quad, draw_tag()).size(), 1);
        EXPECT_EQ(mesh_.connect[old[0]], *quad);
        // The merged element keeps the first id, so just the second becomes free.
        free_elements.insert(old[1]);
      }
  }

  /// Fills the ball with a fan from one node of its rim.
  void remove(unsigned node) {
    std::vector<unsigned> ball;
    // Fails for a node on the boundary, whose ball is no full ring, so such nodes stay.
    if (!mesh_.collect_ball(node, ball)) return;
    std::vector<edge> rim;
    // A triangle of the ball gives one side to the rim and a quadrilateral two. Their order does
    // not matter, as each side makes its own triangle.
    for (const unsigned e : ball)
      for (const edge side : sides(mesh_.connect[e]))
        if (!side.has(node)) rim.push_back(side);
    std::vector<element> fan;
    // The two sides at the centre of the fan would give flat triangles, so a rim of six sides
    // takes four.
    for (const edge side : rim)
      if (!side.has(rim[0].from)) fan.push_back(tri(rim[0].from, side.from, side.to));
    // A rim with a dent can fold the fan; giving up here leaves the mesh untouched.
    if (!std::ranges::all_of(fan, [&](const element& e) { return is_convex(e); })) return;
    replace(ball, fan);
    // The node may be freed only once no element holds it, hence after the exchange.
    EXPECT_FALSE(mesh_.is_used(node));
    mesh_.free_node(node);
    free_nodes.insert(node);
  }

  mesh_core<Layout>& mesh_;
  std::mt19937 random_{1};
};

template <class Layout>
struct MeshCore : testing::Test {};

using layouts = testing::Types<layout_t3, layout_q4>;
TYPED_TEST_SUITE(MeshCore, layouts);

TYPED_TEST(MeshCore, StaysSoundThroughRandomEditsAndCompaction) {
  mesh_core<TypeParam> mesh;
  make_grid(mesh, 8);
  for (int round = 0; round < 3; ++round) {
    // A new editor for each round, because compaction has renumbered the ids and closed the holes
    // that the old one knew of.
    random_editor editor(mesh);
    for (int step = 0; step < 3000; ++step) {
      editor.edit(step < 2950);  // the last ones leave holes among the ids
      if (step % 50 == 0) {
        ASSERT_TRUE(is_sound(mesh)) << "after step " << step;
      }
    }
    // Without holes of both kinds, the compaction below would have nothing to do and prove
    // nothing.
    ASSERT_FALSE(editor.free_nodes.empty() || editor.free_elements.empty());
    const auto before = contents(mesh);
    const auto nodes = mesh.node_count() - editor.free_nodes.size();

    mesh.compact();
    ASSERT_TRUE(is_sound(mesh));
    EXPECT_EQ(mesh.node_count(), nodes);
    EXPECT_EQ(mesh.element_count(), before.size());

    sort_quads_first(mesh);
    ASSERT_TRUE(is_sound(mesh));
    EXPECT_TRUE(std::ranges::is_partitioned(mesh.connect, [](const auto& e) { return is_quad(e); }));

    // The elements now run clockwise, so the area of the unit square comes out as -1.
    mesh.reverse_orientation();
    ASSERT_TRUE(is_sound(mesh));
    EXPECT_NEAR(mesh.area(), -1, 1e-12);
    mesh.reverse_orientation();
    // Covers compaction, sorting and both reversals together, as contents() uses no ids.
    EXPECT_TRUE(contents(mesh) == before);
  }
}

TYPED_TEST(MeshCore, RefusesAPatchWithAnotherOutline) {
  mesh_core<TypeParam> mesh;
  make_grid(mesh, 2);
  using element = typename TypeParam::element;
  const auto tri = make_triangle<element>;
  const auto before = contents(mesh);
  // Elements 0 and 1 fill the first cell, with the outline 0, 1, 4, 3. Each patch breaks that
  // outline in its own way.
  const std::vector<element> patches[] = {
      {tri(0, 1, 3)},                              // leaves a gap
      {tri(0, 3, 1), tri(1, 3, 4)},                // clockwise
      {tri(0, 1, 3), tri(1, 5, 3)},                // reaches out
      {tri(0, 1, 3), tri(1, 4, 3), tri(1, 4, 3)},  // claims two sides twice
  };
  for (const auto& fresh : patches) {
    // An empty result means refusal. The three tags are enough for the longest patch.
    EXPECT_TRUE(mesh.replace_elements(std::array{0U, 1U}, fresh, std::array{1.0, 1.0, 1.0}).empty());
    EXPECT_TRUE(is_sound(mesh));
    EXPECT_TRUE(contents(mesh) == before);
  }
}

TYPED_TEST(MeshCore, FindsEdgesAndBallsAtTheRimToo) {
  mesh_core<TypeParam> mesh;
  make_grid(mesh, 2);
  std::vector<unsigned> ball;
  EXPECT_TRUE(mesh.collect_ball(4, 0, ball));
  // Node 4 is the centre. From element 0 on, its six triangles follow counter-clockwise.
  EXPECT_THAT(ball, ElementsAre(0, 3, 6, 7, 4, 1));
  // Node 1 lies on the boundary: the call reports an open ball but still collects its three
  // elements.
  EXPECT_FALSE(mesh.collect_ball(1, 3, ball));
  EXPECT_THAT(ball, UnorderedElementsAre(0, 2, 3));

  unsigned edges = 0;
  mesh.for_each_edge([&](edge e) {
    ++edges;
    const edge_ref side = mesh.find_edge(e);
    EXPECT_EQ(mesh.nodes_at(side), e);
    // An inner edge is found from either end as the side that runs that way; a rim edge has one
    // side, which answers for both directions.
    EXPECT_EQ(mesh.find_edge(e.reversed()), mesh.across(side) == no_id ? side : mesh.twin(side));
  });
  // Six horizontal, six vertical and one diagonal in each of the four cells.
  EXPECT_EQ(edges, 16);
  EXPECT_EQ(mesh.find_edge({1, 3}).element, no_id);
}

TYPED_TEST(MeshCore, DropsTheOutsideButNoInputNode) {
  mesh_core<TypeParam> mesh;
  make_grid(mesh, 2);
  for (const unsigned e : {0, 1, 6, 7}) mesh.colors[e] = outside_color;  // the cells at nodes 0 and 8
  mesh.delete_outside_elements();
  // Nodes below 4 count as input and are kept. Both 0 and 8 have lost their elements, but just 8
  // goes, which leaves 8 of the 9 nodes.
  mesh.free_unused_nodes(4);
  mesh.compact();
  EXPECT_TRUE(is_sound(mesh));
  EXPECT_EQ(mesh.area(), 0.5);
  EXPECT_EQ(mesh.node_count(), 8);
  EXPECT_FALSE(mesh.is_used(0));
}

TYPED_TEST(MeshCore, AnElementWithoutAShapeMakesTheLeastQualityZero) {
  mesh_core<TypeParam> mesh;
  make_grid(mesh, 2);
  EXPECT_GT(mesh.update_qualities(), 0.5);
  // Comparisons with NaN are false, so a plain running minimum could pass over this node's
  // elements.
  mesh.coords[4] = {NAN, 0.5};
  EXPECT_EQ(mesh.update_qualities(), 0);
}

TYPED_TEST(MeshCore, TrialsUndoThemselvesUnlessKept) {
  mesh_core<TypeParam> mesh;
  make_grid(mesh, 1);
  for (const bool keep : {false, true}) {
    {
      trial_node node(mesh, {{0.5, 0.5}, {}});
      trial_move move(mesh);
      // Enlisted before it is moved, while the old position and metric are still there to return
      // to.
      move.enlist(3);
      mesh.place(3, {{2, 2}, metric::euclidean()});
      EXPECT_EQ(node.id(), 4);
      if (keep) node.keep(), move.keep();
    }
    EXPECT_EQ(mesh.coords[3].x, keep ? 2 : 1);
    EXPECT_EQ(is_zero_metric(mesh.metrics[3]), !keep);
  }
  // The first round gave id 4 back, so the second got it again; kept this time, it makes 5 the
  // next.
  EXPECT_EQ(mesh.add_node({}), 5);
}

}  // namespace
}  // namespace vorn::skerra
