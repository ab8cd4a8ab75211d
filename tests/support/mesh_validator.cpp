/*
 * Recomputes from connectM, pos and metrics what a run reported, and returns the first
 * disagreement as text, empty if there is none. A failed require() throws a fault, which unwinds
 * through the checks to first_fault() and becomes the returned string. mesh_fault() runs the
 * validator, whose check_elements() fills owner_ and used_, from which later checks derive
 * neighbors, gaps and node counts. outcome_fault() hands a run that has elements and no error to
 * mesh_fault(); otherwise it tests that the run gave a reason and left its inputs alone.
 */
#include "support/mesh_validator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorn::skerra::support {
namespace {

using record = mesher::data_type;
using settings = mesher::operating_mode_type;
using real = long double;

// Stands for no element in neighbors and ancestors, and for no fourth corner in connectM.
constexpr unsigned none = UINT_MAX;
// Values of basic_mode. Their order counts, since outcome_fault() tests for triangulate and above.
constexpr unsigned generate = 0, regularize = 1, triangulate = 2;

struct fault {
  std::string text;
};

// The words are joined only on failure, but the arguments are evaluated on each call, so none may
// index an array that the condition has just found too short.
template <class... Words>
void require(bool holds, const Words&... words) {
  if (holds) return;
  std::ostringstream text;
  (text << ... << words);
  throw fault{text.str()};
}

struct vec {
  real x, y;
};
vec operator-(vec a, vec b) { return {a.x - b.x, a.y - b.y}; }
real cross(vec a, vec b) { return a.x * b.y - a.y * b.x; }
real length(vec a) { return std::sqrt(a.x * a.x + a.y * a.y); }
vec place(const record& data, unsigned node) { return {data.pos(0, node), data.pos(1, node)}; }

// Packs a directed edge with its start in the high half: key(1, 2) is 2^32 + 2 and key(2, 1) is
// 2^33 + 1, so the two directions stay apart.
std::uint64_t key(unsigned from, unsigned to) { return std::uint64_t{from} << 32 | to; }

// The row count is tested first, as a table of three rows has no connectM(3, e).
unsigned corners(const record& data, unsigned e) {
  return data.connectM.rows() == 4 && data.connectM(3, e) != none ? 4 : 3;
}

/// Side i of a quadrilateral starts at corner i; side i of a triangle lies opposite corner i.
std::array<unsigned, 2> side(const record& data, unsigned e, unsigned i) {
  // In a triangle (7, 8, 9) side 0 is 8-9 and side 2 is 7-8; side 3 of a quadrilateral leads from
  // corner 3 back to corner 0.
  const unsigned n = corners(data, e), first = n == 4 ? i : i + 1;
  return {data.connectM(first % n, e), data.connectM((first + 1) % n, e)};
}

/// An element with its first corner at the origin.
struct outline {
  unsigned n;
  // A triangle leaves p[3] at the origin, so its second product in area() is zero and one formula
  // serves both kinds.
  std::array<vec, 4> p{};

  outline(const record& data, unsigned e) : n(corners(data, e)) {
    for (unsigned i = 0; i < n; ++i) p[i] = place(data, data.connectM(i, e)) - place(data, data.connectM(0, e));
  }

  real area() const { return (cross(p[1], p[2]) + cross(p[2], p[3])) / 2; }

  /// As seen in the metric (a, b, c).
  outline mapped(real a, real b, real c) const {
    outline image = *this;
    // This is the triangular factor of the metric: an image has the squared length a x² + 2 b x y
    // + c y². It needs a > 0 and a c > b²; the determinant is then positive and the sense of
    // turning is kept.
    for (vec& q : image.p) q = {(a * q.x + b * q.y) / std::sqrt(a), std::sqrt(c - b * b / a) * q.y};
    return image;
  }

  /// 1 for a square or an equilateral triangle that turns in the given sense, not positive for a folded element.
  real shape(int sense) const {
    real turn = INFINITY, perimeter = 0, longest = 0;
    for (unsigned i = 0; i < n; ++i) {
      const vec a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
      // The worst corner decides, so one reflex or straight corner is enough to bring the result
      // to zero or below.
      turn = std::min(turn, sense * cross(b - a, c - b));
      perimeter += length(b - a);
      longest = std::max({longest, length(b - a), length(c - a)});
    }
    // The factors bring the best shapes to 1 at any size: a unit square gives sqrt(32) * 1 / (4 *
    // sqrt(2)), an equilateral triangle of side 1 gives sqrt(12) * 0.866 / (3 * 1).
    return std::sqrt(n == 4 ? 32.0L : 12.0L) * turn / (perimeter * longest);
  }
};

using location = std::pair<double, double>;
using placed_edge = std::pair<location, location>;

// Kept in double and compared exactly, because nodes are matched by identical coordinates.
location location_of(const record& data, unsigned node) { return {data.pos(0, node), data.pos(1, node)}; }

std::set<placed_edge> placed_sides(const record& data) {
  std::set<placed_edge> sides;
  for (unsigned e = 0; e < data.connectM.cols(); ++e)
    for (unsigned i = 0; i < corners(data, e); ++i) {
      const auto [a, b] = side(data, e, i);
      sides.emplace(location_of(data, a), location_of(data, b));
    }
  return sides;
}

std::set<std::array<unsigned, 2>> numbered_sides(const record& data) {
  std::set<std::array<unsigned, 2>> sides;
  for (unsigned e = 0; e < data.connectM.cols(); ++e)
    for (unsigned i = 0; i < corners(data, e); ++i) sides.insert(side(data, e, i));
  return sides;
}

// A side whose reverse belongs to no element lies on the rim. The search goes by node numbers but
// the result by places, so that meshes with different numbering can be compared.
std::set<placed_edge> placed_rim(const record& data) {
  const auto sides = numbered_sides(data);
  std::set<placed_edge> rim;
  for (const auto [a, b] : sides)
    if (!sides.contains({b, a})) rim.emplace(location_of(data, a), location_of(data, b));
  return rim;
}

real signed_area(const record& data) {
  real sum = 0;
  for (unsigned e = 0; e < data.connectM.cols(); ++e) sum += outline(data, e).area();
  return sum;
}

/// Bit for bit, so that a NaN equals itself.
template <class T>
bool same(const dense1D<T>& a, const dense1D<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

template <class T>
bool same(const dense2D<T>& a, const dense2D<T>& b) {
  // Equal rows and equal lengths imply equal columns. Two empty tables match whatever their row
  // counts.
  return (a.empty() || a.rows() == b.rows()) && same(a.as_vector(), b.as_vector());
}

bool has(const dense1D<unsigned>& list, unsigned value) { return std::ranges::count(list, value) != 0; }

// Where this holds the run may write connectB itself, so check_inputs() exempts it, and
// check_given_entities() compares whole rims instead of listed edges.
bool extracts_boundary(const record& in, const settings& mode) {
  return mode.basic_mode == regularize ? mode.extract_boundary_flag || in.connectB.empty()
                                       : mode.basic_mode == triangulate && mode.extract_boundary_flag;
}

void check_inputs(const record& in, const settings& mode, const record& out) {
  require(extracts_boundary(in, mode) || same(in.connectB, out.connectB), "connectB changed");
  require(same(in.isolated_nodes, out.isolated_nodes), "isolated_nodes changed");
  require(same(in.repulsive_points, out.repulsive_points), "repulsive_points changed");
  require(same(in.background_mesh, out.background_mesh), "background_mesh changed");
  // Regularizing may move, drop and renumber nodes, so positions are compared in the other modes
  // alone.
  if (mode.basic_mode == regularize || in.pos.empty() || in.pos.rows() < 2) return;
  const std::size_t n = in.pos.cols();
  require(out.pos.rows() >= 2 && out.pos.cols() >= n, "input nodes are lost");
  // The first n columns must agree bit for bit; nodes that the run added may follow them.
  require(same(in.pos.sub_matrix(0, 0, 2, n), out.pos.sub_matrix(0, 0, 2, n)), "input nodes moved");
}

/// Each check may rely on those before it.
class validator {
 public:
  validator(const record& in, const settings& mode, const record& out) : in_(in), mode_(mode), out_(out) {}

  // Shapes come first because later checks index by them. check_elements() then fills owner_ and
  // used_, and check_hard_edges() fills hard_, which stays empty in the other modes.
  // check_counts() confirms n_quads before check_areas() and check_neighbors() loop by it.
  void check() {
    require(out_.error_code == 0, "error ", out_.error_code, ": ", out_.message, ": ", out_.detail);
    check_inputs(in_, mode_, out_);
    check_array_shapes();
    check_elements();
    if (mode_.basic_mode == generate) check_hard_edges();
    if (mode_.basic_mode == regularize)
      check_given_entities();
    else
      check_isolated_nodes();
    check_counts();
    check_areas();
    check_neighbors();
    if (mode_.basic_mode == triangulate) return check_delaunay();
    check_ancestors();
    check_qualities();
    check_colors();
  }

 private:
  void check_array_shapes() const {
    require(!out_.connectM.empty(), "no elements");
    require(out_.connectM.rows() == 3 || out_.connectM.rows() == 4, "rows of connectM");
    require(out_.pos.rows() == 2, "rows of pos");
    require(out_.neighbors.rows() == out_.connectM.rows() && out_.neighbors.cols() == elements_, "shape of neighbors");
    require(out_.shape_qualities.size() == elements_, "length of shape_qualities");
    if (mode_.basic_mode == triangulate) return;
    require(out_.colors.size() == elements_, "length of colors");
    require(out_.ancestors.size() == nodes_, "length of ancestors");
    require(out_.metrics.rows() == 3 && out_.metrics.cols() == nodes_, "shape of metrics");
  }

  void check_elements() {
    for (unsigned e = 0; e < elements_; ++e) {
      for (unsigned i = 0; i < corners(out_, e); ++i) {
        const auto [a, b] = side(out_, e, i);
        // Testing a is enough, as each corner starts one side of its element. It must come before
        // the write to used_[a].
        require(a < nodes_, "element ", e, " names a node that pos lacks");
        // Elements that share an edge must run along it in opposite directions; a second owner of
        // one direction means an overlap or a flipped element.
        require(owner_.emplace(key(a, b), e).second, "edge ", a, "-", b, " is used twice in one direction");
        used_[a] = true;
      }
      // Reads positions, so it waits until the loop has checked all corners.
      require(outline(out_, e).shape(sense_) > 0, "element ", e, " is folded or flat");
    }
  }

  /// With positive elements and no edge used twice, a mesh that ends only at hard edges has no gaps.
  void check_hard_edges() {
    const dense2D<unsigned>& edges = in_.connectB;
    for (unsigned j = 0; j < edges.cols(); ++j) {
      const unsigned a = edges(0, j), b = edges(1, j);
      hard_.insert({key(a, b), key(b, a)});
      // An edge from a node to itself needs no element, and one that the run reports as outside or
      // faulty is excused by its index j in connectB.
      require(a == b || owner(a, b) != none || owner(b, a) != none || has(out_.outside_edges, j) ||
                  has(out_.faulty_edges, j),
              "hard edge ", a, "-", b, " is missing");
    }
    for_each_side([&](unsigned, unsigned, unsigned a, unsigned b) {
      require(owner(b, a) != none || hard_.contains(key(a, b)), "a gap at edge ", a, "-", b);
    });
  }

  void check_isolated_nodes() const {
    if (out_.warning_code == warning_node) return;  // one that lies on another, or on a hard edge, is not listed
    // A triangulation keeps one of the nodes at each place, without a word about the others.
    std::set<location> taken;
    // The mode is part of the loop condition, so taken stays empty when generating.
    for (unsigned node = 0; node < nodes_ && mode_.basic_mode == triangulate; ++node)
      if (used_[node]) taken.insert(location_of(out_, node));
    for (unsigned node : in_.isolated_nodes)
      require(used_[node] || taken.contains(location_of(in_, node)) || has(out_.outside_nodes, node) ||
                  (out_.warning_code == warning_edge && has(in_.connectB.as_vector(), node)),
              "isolated node ", node, " is in no element");
  }

  /// Removing nodes renumbers others, so the hard entities of a given mesh are known by their places.
  void check_given_entities() const {
    // given goes by the node numbers of in_ and excuses edges that the given mesh did not have;
    // result goes by coordinates, which hard entities must therefore keep exactly.
    const auto given = numbered_sides(in_);
    const std::set<placed_edge> result = placed_sides(out_);
    const auto joins = [](const std::set<placed_edge>& sides, location a, location b) {
      return sides.contains({a, b}) || sides.contains({b, a});
    };
    const auto touches = [](const std::set<placed_edge>& sides, location a) {
      // Sides sort by their start, so the search lands on the first one that leaves a, if there is
      // one. Starts are enough, since each corner of an element starts a side.
      const auto next = sides.lower_bound({a, {-HUGE_VAL, -HUGE_VAL}});
      return next != sides.end() && next->first == a;
    };
    for (unsigned node : in_.isolated_nodes)
      require(touches(result, location_of(in_, node)) || !has(in_.connectM.as_vector(), node), "hard node ", node,
              " is missing");
    if (extracts_boundary(in_, mode_)) {
      return require(placed_rim(in_) == placed_rim(out_), "the boundary of the given mesh changed");
    }
    for (unsigned j = 0; j < in_.connectB.cols(); ++j) {
      const unsigned a = in_.connectB(0, j), b = in_.connectB(1, j);
      require(joins(result, location_of(in_, a), location_of(in_, b)) ||
                  !(given.contains({a, b}) || given.contains({b, a})),
              "hard edge ", j, " is missing");
    }
  }

  void check_counts() const {
    unsigned quads = 0;
    // The count equals e as long as quadrilaterals come first. After two of them and a triangle, a
    // quadrilateral at 3 would find the count at 2.
    for (unsigned e = 0; e < elements_; ++e)
      if (corners(out_, e) == 4) require(quads++ == e, "quadrilateral ", e, " comes after a triangle");
    require(out_.n_elements == elements_, "n_elements");
    require(out_.n_quads == quads, "n_quads");
    require(out_.n_triangles == elements_ - quads, "n_triangles");
    // Nodes that no element uses count in n_total_nodes but not here.
    require(out_.n_nodes == std::ranges::count(used_, true), "n_nodes");
    require(out_.n_total_nodes == nodes_, "n_total_nodes");
    if (mode_.basic_mode == generate && mode_.all_quad_flag && out_.connectM.rows() == 4 &&
        out_.warning_code != warning_interruption)
      require(quads == elements_, "triangles in an all-quad mesh");
  }

  void check_areas() const {
    // sense_ makes the area of a clockwise mesh positive, which the relative tolerance in near()
    // needs: an area of 2 may be off by 2e-7.
    const real area = sense_ * signed_area(out_);
    real of_quads = 0;
    for (unsigned e = 0; e < out_.n_quads; ++e) of_quads += sense_ * outline(out_, e).area();
    const auto near = [&](real a, real b) { return std::abs(a - b) <= 1e-7 * area; };
    require(near(out_.area, area), "area is ", out_.area, ", the elements cover ", area);
    require(near(out_.area_quads, of_quads), "area_quads");
    require(near(out_.area_triangles, area - of_quads), "area_triangles");
    if (mode_.basic_mode == regularize) require(near(sense_ * signed_area(in_), area), "the given area changed");
  }

  void check_neighbors() const {
    // The neighbor across a-b is the owner of b-a, or none on the rim. With by_subdomain_flag,
    // none is also accepted at a hard edge inside the mesh.
    for_each_side([&](unsigned e, unsigned i, unsigned a, unsigned b) {
      const unsigned stated = out_.neighbors(i, e);
      const bool cut = mode_.by_subdomain_flag && stated == none && hard_.contains(key(a, b));
      require(cut || stated == owner(b, a), "neighbor ", i, " of element ", e);
    });
    if (out_.neighbors.rows() == 4)
      for (unsigned e = out_.n_quads; e < elements_; ++e)
        require(out_.neighbors(3, e) == none, "triangle ", e, " has a fourth neighbor");
  }

  void check_delaunay() const {
    require(out_.n_quads == 0, "quadrilaterals in a triangulation");
    for_each_side([&](unsigned e, unsigned, unsigned a, unsigned b) {
      const unsigned other = owner(b, a);
      if (other == none) return;
      // Equal numbers cancel under XOR, which leaves the corner off the shared edge: corners 4, 7,
      // 9 and the edge 4-7 give 9.
      const unsigned apex = out_.connectM(0, other) ^ out_.connectM(1, other) ^ out_.connectM(2, other) ^ a ^ b;
      const auto to_corner = [&](unsigned i) { return place(out_, out_.connectM(i % 3, e)) - place(out_, apex); };
      real in_circle = 0, reach = 0;
      for (unsigned i = 0; i < 3; ++i) {
        const real distance = length(to_corner(i));
        // The sum is positive if apex lies inside the circle through the corners of e, and zero if
        // it lies on it. For (0,0), (1,0), (1,1) and the apex (0,1) the terms are 1 - 2 + 1 = 0,
        // so either diagonal of a square passes.
        in_circle += distance * distance * cross(to_corner(i + 1), to_corner(i + 2));
        reach = std::max(reach, distance);
      }
      // The sum grows with the fourth power of length, so the tolerance does too and means the
      // same at each scale.
      require(in_circle <= 1e-8 * reach * reach * reach * reach, "edge ", a, "-", b, " is not Delaunay");
    });
  }

  void check_ancestors() const {
    for (unsigned node = 0; node < nodes_; ++node) {
      const unsigned e = out_.ancestors[node];
      // A node in no element must have no ancestor. For the others the range of e is tested before
      // its column is read.
      require(used_[node] ? e < elements_ && has(out_.connectM.col(e), node) : e == none, "ancestor of node ", node);
    }
  }

  void check_qualities() const {
    constexpr double tolerance = 1e-5;
    for (unsigned e = 0; e < elements_; ++e) {
      const outline element(out_, e);
      real product = 1, rounding = 0;
      for (unsigned i = 0; i < element.n; ++i) {
        const unsigned node = out_.connectM(i, e);
        const real a = out_.metrics(0, node), b = out_.metrics(1, node), c = out_.metrics(2, node);
        // Keeps the square roots in mapped() real and the divisor of rounding positive.
        require(a > 0 && a * c > b * b, "node ", node, " has no valid metric");
        // Each corner judges the element in its own metric, and the quality is the geometric mean.
        // If one corner of a unit square has the metric (4, 0, 1), it sees a 2 by 1 rectangle of
        // shape 0.843; with 1 from the others the quality is its fourth root, 0.958.
        product *= element.mapped(a, b, c).shape(sense_);
        rounding += 1e-15 * a * c / (a * c - b * b);  // a very stretched metric at an angle is known to few digits
      }
      const double quality = std::pow(static_cast<double>(product), 1.0 / element.n);
      require(std::abs(out_.shape_qualities[e] - quality) <= tolerance + rounding, "element ", e, " has quality ",
              quality, ", not ", out_.shape_qualities[e]);
    }
    require(std::abs(out_.qmin - std::ranges::min(out_.shape_qualities)) <= tolerance, "qmin");
  }

  void check_colors() const {
    const std::set<unsigned> colors(out_.colors.begin(), out_.colors.end());
    // The set has a last entry because check_array_shapes() demanded at least one element and a
    // color for each.
    require(*colors.rbegin() == out_.n_subdomains, "n_subdomains");
    if (mode_.basic_mode == regularize) {
      const std::set<unsigned> given(in_.colors.begin(), in_.colors.end());
      // One that no hard edges enclose may be swallowed by its neighbor.
      return require(std::ranges::includes(given.empty() ? std::set{1u} : given, colors), "a color that was not given");
    }
    // As many distinct values as the largest of them, and no 0, leave just the numbers from 1 to
    // n_subdomains.
    require(!colors.contains(0) && colors.size() == out_.n_subdomains, "colors do not run from 1 to n_subdomains");
    for_each_side([&](unsigned e, unsigned, unsigned a, unsigned b) {
      const unsigned other = owner(b, a);
      require(other == none || out_.colors[e] == out_.colors[other] || hard_.contains(key(a, b)),
              "the color changes across the free edge ", a, "-", b);
    });
  }

  /// Visits (element, side, from, to).
  template <class Visit>
  void for_each_side(Visit visit) const {
    for (unsigned e = 0; e < elements_; ++e)
      for (unsigned i = 0; i < corners(out_, e); ++i) {
        const auto [a, b] = side(out_, e, i);
        visit(e, i, a, b);
      }
  }

  unsigned owner(unsigned from, unsigned to) const {
    const auto found = owner_.find(key(from, to));
    return found == owner_.end() ? none : found->second;
  }

  const record& in_;
  const settings& mode_;
  const record& out_;
  // Members are initialized in the order of declaration: these need out_, and used_ needs nodes_.
  const std::size_t nodes_ = out_.pos.cols(), elements_ = out_.connectM.cols();
  /// A given mesh comes back turning as it went in.
  const int sense_ = mode_.basic_mode == regularize && !out_.error_code && signed_area(in_) < 0 ? -1 : 1;
  std::vector<bool> used_ = std::vector<bool>(nodes_);
  std::unordered_map<std::uint64_t, unsigned> owner_;  // of each directed edge
  std::unordered_set<std::uint64_t> hard_;             // in both directions
};

// Catches fault alone, so an exception of another type still reaches the caller.
template <class Check>
std::string first_fault(Check check) {
  try {
    check();
    return {};
  } catch (const fault& found) {
    return found.text;
  }
}

}  // namespace

std::string mesh_fault(const record& in, const settings& mode, const record& out) {
  return first_fault([&] { validator(in, mode, out).check(); });
}

std::string outcome_fault(const record& in, const settings& mode, const record& out) {
  if (out.error_code == 0 && out.n_elements != 0) return mesh_fault(in, mode, out);
  return first_fault([&] {
    // Without an error, a missing mesh is accepted after an interruption, from a triangulation, or
    // when generating without a boundary.
    require(out.error_code != 0 || out.warning_code == warning_interruption || mode.basic_mode >= triangulate ||
                (mode.basic_mode == generate && in.connectB.empty()),
            "neither a mesh nor a code");
    require((out.error_code == 0 && out.warning_code == 0) || out.message[0] != '\0', "a code without a message");
    check_inputs(in, mode, out);
    // The one case in which elements may remain after an error, so the comparisons below do not
    // apply.
    if (mode.basic_mode == regularize && out.error_code == error_degenerated_element) return;  // it keeps its mesh
    require(out.n_elements == 0, "elements after an error");
    require(same(in.pos, out.pos) && same(in.metrics, out.metrics), "pos or metrics changed without a mesh");
    // Here connectB must be as given even where check_inputs() exempted it, since without a result
    // there is no boundary to extract.
    if (mode.basic_mode == regularize)
      require(same(in.connectM, out.connectM) && same(in.colors, out.colors) && same(in.connectB, out.connectB),
              "the given mesh changed without a result");
  });
}

}  // namespace vorn::skerra::support
