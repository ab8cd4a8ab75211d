/*
 * Scores candidate elements against those they would replace, as a product of factors for element
 * counts, hard corners and, once node angle records are built, the regularity of the angles.
 * `set_reference` comes first: it keeps the old elements' figures and the records of their nodes
 * without their share. `score` then adds the candidate's share to these and divides by the old
 * regularity, so one reference serves many candidates. When a change has been made,
 * `update_ideal_angles` carries it into the records, and a new reference is due.
 */
#include "scoring/criteria.h"

#include <cmath>
#include <numbers>

namespace vorn::skerra {
namespace {

using std::numbers::pi;

constexpr auto full_turn = static_cast<float>(2 * pi);

template <class Element>
constexpr float ideal_angle(const Element& e) {
  // Four quads, six triangles, or two quads and three triangles fill a full turn exactly.
  return static_cast<float>(is_quad(e) ? pi / 2 : pi / 3);
}

/// least^0.75 x mean^2, of the ratios between the angles that the nodes have and those that their elements would like.
template <class Trials>
double regularity(const Trials& trials) {
  if (trials.empty()) return 1;
  double least = 1, sum = 0;
  for (const auto& trial : trials) {
    const double angle = trial.sums.angle_sum, ideal = trial.sums.ideal_sum;
    // Too few and too many elements both lower the ratio: around an inner node, five triangles
    // give 300/360 = 0.83 and seven give 360/420 = 0.86.
    const double ratio = std::min(angle, ideal) / std::max(angle, ideal);
    least = std::min(least, ratio);
    sum += ratio;
  }
  const double mean = sum / static_cast<double>(trials.size()), root = std::sqrt(least);
  // Two square roots give the power 0.75: a least ratio of 0.0625 becomes 0.25 x 0.5 = 0.125.
  return root * std::sqrt(root) * mean * mean;
}

template <class Trials>
auto find_trial(Trials& trials, unsigned node) {
  return std::find_if(trials.begin(), trials.end(), [&](const auto& trial) { return trial.node == node; });
}

}  // namespace

count_criterion::count_criterion(double base) {
  const double root = std::sqrt(base);
  // Ordered by difference, from two fewer to two more. A base of 0.25 gives 4, 2, 1, 0.5, 0.25, so
  // a base below 1 favours fewer elements. The base must be positive.
  factors_ = {1 / base, 1 / root, 1, root, base};
}

// Call `set_reference` again afterwards: the stored hard corner fraction is 0 if it was taken
// under a base of 1.
template <class Layout>
void criteria<Layout>::set_weights(const criteria_weights& weights) {
  triangle_count_ = count_criterion(weights.triangle_base);
  quad_count_ = count_criterion(weights.quad_base);
  hard_corner_base_ = weights.hard_corner_base;
}

template <class Layout>
void criteria<Layout>::build_node_angle_records() {
  // Sound elements that close around a node give it a full turn, so only the angles at the other nodes are measured.
  std::vector<bool> measured(mesh_.node_count());
  for (const unsigned e : mesh_.live_elements()) {
    for (unsigned i = 0; i < corners(mesh_.connect[e]); ++i)
      if (!(mesh_.qualities[e] > 0) || !mesh_.is_live(mesh_.neighbors[e][i]))
        measured[mesh_.nodes_at({e, i}).from] = true;
  }

  records_.assign(mesh_.node_count(), {});
  for (const unsigned e : mesh_.live_elements()) {
    const element& nodes = mesh_.connect[e];
    for (unsigned i = 0; i < corners(nodes); ++i) {
      node_angle_record& record = records_[nodes[i]];
      record.ideal_sum += ideal_angle(nodes);
      record.angle_sum =
          measured[nodes[i]] ? record.angle_sum + static_cast<float>(corner_angle(mesh_.coords, nodes, i)) : full_turn;
    }
  }
}

/// A node without a record is a new one, inside the mesh.
template <class Layout>
node_angle_record criteria<Layout>::record_of(unsigned node) const {
  // An ideal sum of exactly 0 marks a slot without a record.
  return node < records_.size() && records_[node].ideal_sum != 0 ? records_[node] : node_angle_record{full_turn, 0};
}

// The fresh elements are added before the old are taken off. A rim node whose one quad becomes two
// triangles goes from 90 over 210 to 120 degrees; the other way round it would pass through 0, and
// `record_of` would replace its measured angle by a full turn.
template <class Layout>
void criteria<Layout>::update_ideal_angles(elements old, elements fresh) {
  if (records_.empty()) return;
  records_.resize(mesh_.node_count());
  for (const element& e : fresh) {
    for (const unsigned node : nodes_of(e)) {
      records_[node] = record_of(node);
      records_[node].ideal_sum += ideal_angle(e);
    }
  }
  for (const element& e : old) {
    for (const unsigned node : nodes_of(e)) {
      records_[node].ideal_sum -= ideal_angle(e);
      // Subtracting floats can leave a remainder, which would pass for a record if the id were
      // used again.
      if (!mesh_.is_used(node)) records_[node] = {};
    }
  }
}

template <class Layout>
bool criteria<Layout>::ideal_angles_are_true() const {
  constexpr float drift = 0.01F;  // far below the 30 degrees by which two true sums can differ
  if (records_.empty()) return true;
  std::vector<float> sums(mesh_.node_count());
  for (const unsigned e : mesh_.live_elements())
    for (const unsigned node : nodes_of(mesh_.connect[e])) sums[node] += ideal_angle(mesh_.connect[e]);
  // The tolerance grows with the sum: for a full turn it is 0.01 x 7.28 = 0.073 radians, about 4
  // degrees.
  for (unsigned node = 0; node < sums.size(); ++node)
    if (std::abs(record_of(node).ideal_sum - sums[node]) > drift * (1 + sums[node])) return false;
  return true;
}

template <class Layout>
void criteria<Layout>::set_reference(elements old) {
  reference_counts_ = element_counts::of(old);
  reference_fraction_ = hard_corner_fraction(old);
  if (records_.empty()) return;

  without_reference_.clear();
  for (const element& e : old) {
    for (const unsigned node : nodes_of(e))
      if (find_trial(without_reference_, node) == without_reference_.end())
        without_reference_.push_back({node, record_of(node)});
  }
  // Must precede the subtraction below, since it measures the nodes with the old elements still in
  // place.
  reference_regularity_ = regularity(without_reference_);
  for (const element& e : old)
    for (const unsigned node : nodes_of(e)) find_trial(without_reference_, node)->sums.ideal_sum -= ideal_angle(e);
}

template <class Layout>
void criteria<Layout>::add_trial_ideal_angles(elements added, std::vector<trial_record>& trials) const {
  for (const element& e : added) {
    for (const unsigned node : nodes_of(e)) {
      auto trial = find_trial(trials, node);
      if (trial == trials.end()) {
        // A node of the old elements starts from its reduced record, any other from its full one.
        const auto known = find_trial(without_reference_, node);
        trial = trials.insert(trial, known != without_reference_.end() ? *known : trial_record{node, record_of(node)});
      }
      trial->sums.ideal_sum += ideal_angle(e);
    }
  }
}

template <class Layout>
double criteria<Layout>::score(elements candidate) {
  const double product =
      count_score(element_counts::of(candidate)) * hard_corner_score(hard_corner_fraction(candidate));
  if (records_.empty()) return product;
  trials_.clear();
  add_trial_ideal_angles(candidate, trials_);
  return product * regularity(trials_) / reference_regularity_;
}

template <class Layout>
double criteria<Layout>::count_score(element_counts counts) const {
  return triangle_count_.value(counts.triangles - reference_counts_.triangles) *
         quad_count_.value(counts.quads - reference_counts_.quads);
}

template <class Layout>
double criteria<Layout>::hard_corner_fraction(elements candidate) const {
  if (hard_corner_base_ == 1) return 0;
  unsigned hard = 0, all = 0;
  for (const element& e : candidate) {
    for (const unsigned node : nodes_of(e)) {
      ++all;
      if (mesh_.is_hard_node(node)) ++hard;
    }
  }
  // The test for 0 also covers an empty candidate. Corners are counted, not nodes: a hard node
  // shared by two triangles, with no other hard, gives 2/6.
  return hard == 0 ? 0 : static_cast<double>(hard) / all;
}

template <class Layout>
double criteria<Layout>::hard_corner_score(double fraction) const {
  return fraction == reference_fraction_ ? 1 : std::pow(hard_corner_base_, fraction - reference_fraction_);
}

template <class Layout>
double criteria<Layout>::best_besides_counts() const {
  // Regularity is at most 1, and the fraction is best at 1 for a base above 1, otherwise at 0.
  return hard_corner_score(hard_corner_base_ > 1 ? 1 : 0) / reference_regularity_;
}

template <class Layout>
double criteria<Layout>::best_score() const {
  // The reference limits what can be removed: one old triangle under a base of 0.25 allows a
  // factor of 2, not 4.
  return triangle_count_.best_score(reference_counts_.triangles) * quad_count_.best_score(reference_counts_.quads) *
         best_besides_counts();
}

// The member templates are defined in this source file, so another layout needs its own line here
// to link.
template class criteria<layout_t3>;
template class criteria<layout_q4>;

}  // namespace vorn::skerra
