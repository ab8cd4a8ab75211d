// Turns any bytes into a small job. They choose settings and a sound domain or mesh, and then edits that may break it,
// so that most jobs get as far as the last phases, and a job with fewer or smaller bytes is a tamer one.
#pragma once

#include <cstdint>
#include <span>

#include "vorn/skerra/mesher.h"

namespace vorn::skerra::fuzz {

struct decoded_job {
  mesher::data_type data;
  mesher::operating_mode_type mode;  // always with a small `nodes_limit`
  unsigned interrupt_at = 0;         // the call of `interrupt_fn`, from 1, from which on it shall answer true
};

decoded_job decode_job(std::span<const std::uint8_t> bytes);

}  // namespace vorn::skerra::fuzz
