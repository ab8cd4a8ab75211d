// Tells inside from outside, and numbers the subdomains, by crossing the hard edges from the enclosing box inwards.
#pragma once

#include "delaunay/delaunay_mgr.h"

namespace vorn::skerra {

struct subdomains {
  unsigned count = 0;
  int orientation = 0;  ///< of the outer contours: 1 counter-clockwise, -1 clockwise, 0 mixed or unknown
};

/// Colours every triangle. What lies behind an inner contour is a subdomain under rule 0 if that contour runs like the
/// outer ones, under rule 1 always, and under any other rule never.
subdomains color_subdomains(delaunay_mgr& mesh, unsigned subdomain_rule);

}  // namespace vorn::skerra
