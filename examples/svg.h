// Draws the mesh of a job as an SVG file, in whole units and with one path per colour to keep it small.
#pragma once

#include <vorn/skerra/mesher.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>

namespace svg {

using job = vorn::skerra::mesher::data_type;

/// Maps the box around the meshed nodes to the picture, whose y runs downwards.
class frame {
 public:
  static constexpr long width = 2000, margin = 10;

  struct spot {
    long x, y;
  };

  explicit frame(const job& data) : data_(data) {
    for (unsigned node = 0; node < data.ancestors.size(); ++node) {
      if (data.ancestors[node] == UINT_MAX) continue;
      left_ = std::min(left_, data.pos(0, node));
      right_ = std::max(right_, data.pos(0, node));
      bottom_ = std::min(bottom_, data.pos(1, node));
      top_ = std::max(top_, data.pos(1, node));
    }
  }

  long height() const { return scaled(top_ - bottom_) + 2 * margin; }
  spot of(unsigned node) const {
    return {margin + scaled(data_.pos(0, node) - left_), margin + scaled(top_ - data_.pos(1, node))};
  }

 private:
  long scaled(double length) const { return std::lround(length / (right_ - left_) * (width - 2 * margin)); }

  const job& data_;
  double left_ = HUGE_VAL, right_ = -HUGE_VAL, bottom_ = HUGE_VAL, top_ = -HUGE_VAL;
};

inline std::string outline(const job& data, const frame& picture, unsigned element) {
  std::string path;
  frame::spot pen{0, 0};
  for (unsigned i = 0; i < data.connectM.rows() && data.connectM(i, element) != UINT_MAX; ++i) {
    const frame::spot corner = picture.of(data.connectM(i, element));
    path += "Ml  "[i] + std::to_string(corner.x - pen.x) + ' ' + std::to_string(corner.y - pen.y);
    pen = corner;
  }
  return path + 'z';
}

/// The poorer an element's shape, the further its colour moves from blue to red. Isolated nodes are black dots, and
/// repulsive points white ones. The job must have a mesh.
inline bool draw(const job& data, const char* file) {
  const frame picture(data);
  std::map<long, std::string> paths_by_hue;
  for (unsigned element = 0; element < data.n_elements; ++element)
    paths_by_hue[10 * std::lround(21 * data.shape_qualities[element])] += outline(data, picture, element);

  std::ofstream out(file);
  out << "<svg xmlns='http://www.w3.org/2000/svg' width='640' viewBox='0 0 " << frame::width << ' ' << picture.height()
      << "' stroke='#234' stroke-width='2' stroke-linejoin='round'>\n";
  for (const auto& [hue, path] : paths_by_hue) out << "<path fill='hsl(" << hue << ",70%,85%)' d='" << path << "'/>\n";
  const auto dots = [&](const vorn::dense1D<unsigned>& nodes, const char* color) {
    for (const unsigned node : nodes)
      out << "<circle cx='" << picture.of(node).x << "' cy='" << picture.of(node).y << "' r='10' fill='" << color
          << "'/>\n";
  };
  dots(data.isolated_nodes, "black");
  dots(data.repulsive_points, "white");
  out << "</svg>\n";
  out.close();
  return !out.fail();
}

}  // namespace svg
