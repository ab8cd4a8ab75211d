#include "store/structured_loop.h"

#include <algorithm>
#include <numbers>
#include <set>

#include "kernel/geometry/segments.h"

namespace vorn::skerra {
namespace {

using std::numbers::pi;

/// The hard edges that are still to be walked, by their first node.
class edge_map {
 public:
  struct entry {
    edge nodes;
    bool two_sided = false, used = false;
  };

  explicit edge_map(const hard_entity_set& hard) {
    for (const auto& e : hard.edges()) entries_.push_back({e.nodes});
    for (const auto& e : hard.two_sided_edges()) entries_.push_back({e.nodes, true});
    std::ranges::stable_sort(entries_, {}, start_of);
  }

  std::span<entry> all() { return entries_; }

  /// The used ones among them too.
  std::span<entry> leaving(unsigned node) {
    return {std::ranges::lower_bound(entries_, node, {}, start_of),
            std::ranges::upper_bound(entries_, node, {}, start_of)};
  }

  /// The first unused edge of the smallest node; null when all are used.
  entry* first() {
    while (first_ < entries_.size() && entries_[first_].used) ++first_;
    return first_ < entries_.size() ? &entries_[first_] : nullptr;
  }

 private:
  static unsigned start_of(const entry& e) { return e.nodes.from; }

  std::vector<entry> entries_;
  std::size_t first_ = 0;
};

/// The closed loop that uses up all edges, or nothing. An edge back to where the walk came from does not count.
std::vector<unsigned> chain_loop(edge_map edges) {
  edge_map::entry* const first = edges.first();
  if (first == nullptr) return {};
  first->used = true;
  std::vector<unsigned> loop{first->nodes.from, first->nodes.to};
  for (;;) {
    unsigned ways_on = 0, next = no_id;
    for (edge_map::entry& e : edges.leaving(loop.back()))
      if (!std::exchange(e.used, true) && e.nodes.to != loop[loop.size() - 2]) {
        ++ways_on;
        next = e.nodes.to;
      }
    if (ways_on > 1) return {};
    if (ways_on == 0) break;
    loop.push_back(next);
  }
  return edges.first() == nullptr && loop.front() == loop.back() ? loop : std::vector<unsigned>{};
}

using loop_angle = std::pair<float, unsigned>;  // the angle on the left of the loop, and its place in it

/// Ascending.
std::vector<loop_angle> loop_corner_angles(std::span<const point> coords, std::span<const unsigned> loop) {
  std::vector<loop_angle> angles;
  point before = coords[loop[0]] - coords[loop[loop.size() - 2]];
  for (unsigned i = 0; i + 1 < loop.size(); ++i) {
    const point after = coords[loop[i + 1]] - coords[loop[i]];
    const double turn = std::atan2(cross(before, after), dot(before, after));
    angles.emplace_back(static_cast<float>(std::isnan(turn) ? pi : pi - turn), i);
    before = after;
  }
  std::sort(angles.begin(), angles.end());
  return angles;
}

/// Four inner angles between 45 and 135 degrees and none above 185, whichever way the loop runs.
bool has_four_corners(std::span<const loop_angle> angles) {
  const float least = angles.front().first, most = angles.back().first;
  const bool counter_clockwise = least >= 0.7853982F && angles[3].first <= 2.3561945F && most <= 3.2288592F;
  const bool clockwise =
      most <= 5.497787121926443 && angles[angles.size() - 4].first >= 3.926990811024801 && least >= 3.054326121007101;
  return counter_clockwise || clockwise;
}

/// Whether the `count` edges from place `first` on are spaced like those from place `opposite_end` backwards.
bool sides_match(std::span<const point> coords, std::span<const unsigned> loop, unsigned first, unsigned opposite_end,
                 unsigned count) {
  constexpr double largest_spread = 0.5;
  const auto squared_length = [&](unsigned i) { return squared_distance(coords[loop[i]], coords[loop[i + 1]]); };
  double least = DBL_MAX, most = 0;
  for (unsigned i = 0; i < count; ++i) {
    const double ratio = squared_length(first + i) / squared_length(opposite_end - i - 1);
    least = std::min(least, ratio);
    most = std::max(most, ratio);
  }
  return !(std::sqrt(most) - std::sqrt(least) > largest_spread * std::sqrt(least));
}

/// Makes a closed loop start at its sharpest corner. Returns the edge count of its second side if it is four-sided,
/// else 0.
unsigned find_corners(std::span<const point> coords, std::vector<unsigned>& loop) {
  if (loop.size() < 5) return 0;
  const auto length = static_cast<unsigned>(loop.size() - 1);
  std::vector<loop_angle> angles = loop_corner_angles(coords, loop);
  const bool four_corners = has_four_corners(angles);

  for (auto& [angle, place] : angles) angle = std::min(std::abs(angle), std::abs(angle - static_cast<float>(2 * pi)));
  std::partial_sort(angles.begin(), angles.begin() + 4, angles.end());
  const unsigned start = angles[0].second;
  std::rotate(loop.begin(), loop.begin() + start, loop.end() - 1);
  loop.back() = loop.front();
  if (!four_corners) return 0;

  std::array<unsigned, 3> places{};
  for (unsigned k = 0; k < 3; ++k) places[k] = (angles[k + 1].second + length - start) % length;
  std::ranges::sort(places);
  const unsigned first_side = places[0], side_count = places[1] - places[0];
  const bool matching = places[2] - places[1] == first_side && length - places[2] == side_count &&
                        sides_match(coords, loop, 0, places[2], first_side) &&
                        sides_match(coords, loop, first_side, length, side_count);
  return matching ? side_count : 0;
}

/// A ribbon that curls round onto itself has four corners too, and a grid in which no element folds.
bool crosses_itself(std::span<const point> coords, std::span<const unsigned> loop) {
  // Only edges whose shadows on a line overlap are compared. It is slanted so that no usual side has a point for one.
  constexpr point line{1, 0.618};
  const auto shadow_of = [&](point p) { return dot(p - coords[loop[0]], line); };
  std::vector<segment> edges;
  for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
    segment& e = edges.emplace_back(segment{coords[loop[i]], coords[loop[i + 1]]});
    if (!std::isfinite(shadow_of(e.start) - shadow_of(e.end))) return true;
    if (shadow_of(e.end) < shadow_of(e.start)) std::swap(e.start, e.end);
  }
  std::ranges::sort(edges, {}, [&](const segment& e) { return shadow_of(e.start); });

  const auto is_inner = [](double t) { return negligible < t && t < 1 - negligible; };
  for (auto e = edges.begin(); e != edges.end(); ++e)
    for (auto other = e + 1; other != edges.end() && shadow_of(other->start) < shadow_of(e->end); ++other) {
      if (other->start == e->start || other->end == e->end) continue;
      const segment_crossing crossing = intersect_segments(*e, *other);
      if (crossing.meet() && (is_inner(crossing.t) || is_inner(crossing.u))) return true;
    }
  return false;
}

void halve_chain(std::span<const unsigned> chain, coarse_boundary& coarse) {
  for (std::size_t i = 0; i + 2 < chain.size(); i += 2) {
    coarse.edges.push_back({chain[i], chain[i + 2]});
    coarse.middle_nodes.push_back(chain[i + 1]);
  }
}

/// Takes the hard edges apart into chains, two edges at a time. Junctions start chains and may not be skipped.
class chain_halver {
 public:
  chain_halver(std::span<const point> coords, const hard_entity_set& hard)
      : coords_(coords), edges_(hard), unused_(coords.size()) {
    for (const edge_map::entry& e : edges_.all()) count(e, +1);
  }

  std::optional<coarse_boundary> halve() {
    coarse_boundary coarse;
    while (const edge_map::entry* const first = edges_.first()) {
      if (junctions_.empty()) find_junctions();
      const bool from_junction = !junctions_.empty();
      std::vector<unsigned> chain{from_junction ? *junctions_.begin() : first->nodes.from};
      if (!walk(chain)) return std::nullopt;
      if (chain.size() == 1) junctions_.erase(chain[0]);
      if (!from_junction && chain.front() == chain.back()) find_corners(coords_, chain);
      halve_chain(chain, coarse);
    }
    return coarse;
  }

 private:
  struct edge_counts {
    int out = 0, in = 0, two_sided = 0;

    bool is_junction() const {
      return out != 0 && !(two_sided == 0 && out == 1 && in == 1) && !(two_sided == 2 && out + in == 4);
    }
  };

  void count(const edge_map::entry& e, int change) {
    unused_[e.nodes.from].out += change;
    unused_[e.nodes.to].in += change;
    for (const unsigned node : {e.nodes.from, e.nodes.to}) {
      if (e.two_sided) unused_[node].two_sided += change;
      recounted_.push_back(node);
    }
  }

  /// A node can only have become a junction if its counts changed since the last search.
  void find_junctions() {
    for (const unsigned node : recounted_)
      if (unused_[node].is_junction()) junctions_.insert(node);
    recounted_.clear();
  }

  /// The unused edge from `node` to the smallest node other than `behind`.
  edge_map::entry* step_from(unsigned node, unsigned behind) {
    edge_map::entry* best = nullptr;
    for (edge_map::entry& e : edges_.leaving(node))
      if (!e.used && e.nodes.to != behind && (best == nullptr || e.nodes.to < best->nodes.to)) best = &e;
    return best;
  }

  /// Extends the chain as far as it goes. False if it ends on a skipped node or skips a junction.
  bool walk(std::vector<unsigned>& chain) {
    while (edge_map::entry* const first = step_from(chain.back(), no_id)) {
      const auto [start, middle] = first->nodes;
      edge_map::entry* const second = step_from(middle, start);
      if (second == nullptr || junctions_.contains(middle)) return false;
      for (edge_map::entry* e : {first, second}) {
        e->used = true;
        count(*e, -1);
        chain.push_back(e->nodes.to);
      }
      for (const unsigned node : {start, chain.back()})
        if (unused_[node].out + unused_[node].in == 0) junctions_.erase(node);
    }
    return true;
  }

  std::span<const point> coords_;
  edge_map edges_;
  std::vector<edge_counts> unused_;
  std::vector<unsigned> recounted_;
  std::set<unsigned> junctions_;
};

}  // namespace

structured_loop::structured_loop(std::span<const point> coords, const hard_entity_set& hard_entities)
    : hard_entities_(hard_entities),
      loop_(chain_loop(edge_map(hard_entities))),
      side_count_(find_corners(coords, loop_)) {
  if (side_count_ != 0 && crosses_itself(coords, loop_)) side_count_ = 0;
}

std::optional<fennix2d::four_sided_loop> structured_loop::four_corners() const {
  // A grid has no place for a hard node beside the loop, nor for one that the loop visits twice.
  if (side_count_ == 0 || hard_entities_.node_count() != loop_.size() - 1) return std::nullopt;
  return fennix2d::four_sided_loop{loop_, side_count_};
}

std::optional<coarse_boundary> structured_loop::halve_boundary(std::span<const point> coords) const {
  const std::size_t edge_count = hard_entities_.edges().size() + hard_entities_.two_sided_edges().size();
  if (edge_count == 0 || edge_count % 2 != 0) return std::nullopt;
  if (loop_.empty()) return chain_halver(coords, hard_entities_).halve();
  if (loop_.size() % 2 == 0) return std::nullopt;  // an odd loop with edges given both ways
  coarse_boundary coarse;
  halve_chain(loop_, coarse);
  return coarse;
}

}  // namespace vorn::skerra
