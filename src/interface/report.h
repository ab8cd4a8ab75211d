// The report of a run: what `print_info` sends to a host, and what `save` puts at the head of a data file.
#pragma once

#include <iosfwd>

#include "vorn/skerra/mesher.h"

namespace vorn::skerra {

/// The report without its histograms, real numbers to six significant digits. Neither the locale nor the format flags
/// of `stream` have a say.
void write_info_lines(const mesher::data_type& data, std::ostream& stream);

}  // namespace vorn::skerra
