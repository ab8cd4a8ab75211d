#include "triangle/subdomains.h"

#include <array>
#include <queue>

namespace vorn::skerra {
namespace {

constexpr unsigned unvisited_color = dead_color - 1;

/// Gives each region between the hard edges a colour of its own, 0 for the outermost. Returns their number.
unsigned flood_colors(delaunay_mgr& mesh, unsigned outermost) {
  for (unsigned& color : mesh.colors)
    if (color != dead_color) color = unvisited_color;
  unsigned regions = 0;
  std::vector<unsigned> stack;
  const auto flood = [&](unsigned start) {
    mesh.colors[start] = regions;
    for (stack.push_back(start); !stack.empty();) {
      const unsigned e = stack.back();
      stack.pop_back();
      for (unsigned i = 0; i < 3; ++i) {
        const unsigned other = mesh.neighbors[e][i];
        if (other == no_id || mesh.colors[other] != unvisited_color ||
            mesh.hard_entities.has_edge(mesh.nodes_at({e, i})))
          continue;
        mesh.colors[other] = regions;
        stack.push_back(other);
      }
    }
    ++regions;
  };
  flood(outermost);
  for (unsigned e = 0; e < mesh.element_count(); ++e)
    if (mesh.colors[e] == unvisited_color) flood(e);
  return regions;
}

/// A breadth-first search with one queue for the outside and one for the inside, which take turns. The queue through
/// which a region is first reached decides what it is.
class subdomain_numbering {
 public:
  subdomain_numbering(delaunay_mgr& mesh, unsigned regions, unsigned rule)
      : mesh_(mesh), rule_(rule), region_number_(regions, no_id), new_colors_(mesh.element_count(), dead_color) {}

  subdomains number_subdomains(unsigned outermost) {
    for (queues_[outside].push(outermost); !queues_[current_].empty(); choose_queue()) {
      const unsigned e = queues_[current_].front();
      queues_[current_].pop();
      if (!visited(e)) visit(e);
    }
    mesh_.colors = std::move(new_colors_);
    if (!consistent_) result_.orientation = 0;
    return result_;
  }

 private:
  enum side : unsigned { outside, inside };
  static constexpr unsigned fill_by_orientation = 0, fill_all = 1;  // any other rule fills no inner contour

  bool visited(unsigned e) const { return new_colors_[e] != dead_color; }

  void choose_queue() {
    if (!queues_[current_].empty()) return;
    current_ = current_ == outside ? inside : outside;
    if (!queues_[current_].empty()) return;
    current_ = inside;
    std::swap(queues_[inside], deferred_);
  }

  void visit(unsigned e) {
    unsigned& number = region_number_[mesh_.colors[e]];
    if (number == no_id) number = current_ == outside ? outside_color : ++result_.count;
    new_colors_[e] = number;
    for (unsigned i = 0; i < 3; ++i) {
      const unsigned other = mesh_.neighbors[e][i];
      if (other == no_id || visited(other)) continue;
      if (mesh_.colors[other] == mesh_.colors[e])
        queues_[current_].push(other);
      else
        queue_beyond(mesh_.nodes_at({e, i})).push(other);
    }
  }

  /// 1 if the hard edge has the region beyond it on its left, -1 if on its right, 0 if it was given both ways.
  int sense_of(edge crossed) const {
    const auto* const given = mesh_.hard_entities.edges().find(crossed);
    if (given == nullptr || mesh_.hard_entities.two_sided_edges().contains(crossed)) return 0;
    return given->nodes == crossed ? -1 : 1;
  }

  std::queue<unsigned>& queue_beyond(edge crossed) {
    const int sense = sense_of(crossed);
    if (result_.orientation == 0) result_.orientation = sense;
    const bool outer_contour = result_.count == 0;
    if (outer_contour && (sense == 0 || sense != result_.orientation)) consistent_ = false;
    if (sense == 0) return deferred_;
    const bool filled = rule_ == fill_all || (rule_ == fill_by_orientation && sense == result_.orientation);
    return queues_[outer_contour || filled ? inside : outside];
  }

  delaunay_mgr& mesh_;
  unsigned rule_;
  std::vector<unsigned> region_number_, new_colors_;
  std::array<std::queue<unsigned>, 2> queues_;
  std::queue<unsigned> deferred_;  // behind edges that do not say what lies there: inside, unless reached otherwise
  side current_ = outside;
  subdomains result_;
  bool consistent_ = true;
};

}  // namespace

subdomains color_subdomains(delaunay_mgr& mesh, unsigned subdomain_rule) {
  const unsigned outermost = mesh.ancestors[mesh.box_nodes[0]];
  const unsigned regions = flood_colors(mesh, outermost);
  const subdomains found = subdomain_numbering(mesh, regions, subdomain_rule).number_subdomains(outermost);
  mesh.rebuild_ancestors();
  return found;
}

}  // namespace vorn::skerra
