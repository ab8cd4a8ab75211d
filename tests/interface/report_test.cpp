/*
 * Compares two renderings of a finished run character by character: the one that `print_info`
 * sends in pieces to a callback, and the one that `write_info_lines` puts on a stream.
 * `finished_run` fills a record by hand, so the expected texts can be constants, and `pieces_of`
 * joins what the callback receives. A foreign locale must change neither form. The remaining tests
 * cover a run without elements and an error that takes the place of the warning.
 */
#include "interface/report.h"

#include <gmock/gmock.h>

#include <cfloat>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>

#include "foreign_locale.h"

namespace vorn::skerra {
namespace {

using testing::EndsWith;
using testing::HasSubstr;

/// What `print_info` sends, with a bar after each piece.
std::string pieces_of(const mesher::data_type& data) {
  // Static, so that the lambda can reach it without a capture and stay convertible to a plain
  // function pointer. The exchange at the end empties it for the next call.
  static std::string received;
  data.print_info([](void* user_pointer, unsigned level, const char* text) {
    EXPECT_TRUE(user_pointer == nullptr && level == 0);
    received.append(text).push_back('|');
  });
  return std::exchange(received, {});
}

mesher::data_type finished_run() {
  mesher::data_type data;
  data.n_hard_nodes = 10, data.n_hard_nodes_in = 11, data.n_hard_edges = 12, data.n_hard_edges_in = 13;
  data.n_nodes = 3100, data.n_elements = 3000, data.n_quads = 2000, data.n_triangles = 1000, data.n_subdomains = 2;
  data.area = 1234.5678, data.area_quads = 0.75 * data.area, data.area_triangles = 0.25 * data.area, data.qmin = 0.25;
  data.mesh_time = 0.5, data.optim_time = 1.254, data.total_time = 1.75;
  data.speed = 16777217;  // the first integer that single precision lacks
  data.warning_code = warning_shape_quality;
  std::strcpy(data.message, "SHAPE QUALITY WARNING");
  std::strcpy(data.detail, "Some detail.");
  double bounds[] = {-DBL_MAX, -0.5, 1.11, DBL_MAX};
  // Four bounds make three bins, the outer two printed as reaching to infinity. Lengths 0.5 and
  // 1.0 fall between -0.5 and 1.11, 3.0 lies above, and the mean is 4.5 / 3 = 1.5.
  data.histogram_QH = holvi::histogram(dense1D<double>(4, bounds));
  for (const double length : {0.5, 1.0, 3.0}) data.histogram_QH.process(length);
  return data;
}

// The bars around a number show that it travels as a piece of its own, so one line can take
// several calls. Times have two decimals, which turns 1.254 into 1.25, and the speed comes out in
// single precision, 16777217 as 16777216.
constexpr const char* callback_form =
    "****************************************|\n|"
    "*        VORN SKERRA (4.6.1.0)         *|\n|"
    "****************************************|\n|"
    "Hard nodes      : |10| (|11| in)\n|"
    "Hard edges      : |12| (|13| in)\n|"
    "Nodes           : |3100|\n|"
    "Elements        : |3000|\n|"
    "  Quadrangles   : |2000| (|66.67| %, |75.00| %)|\n|"
    "  Triangles     : |1000| (|33.33| %, |25.00| %)|\n|"
    "Subdomains      : |2|\n|"
    "Area            : |1.234568E+03|\n|"
    "Qmin            : |2.500000E-01|\n|"
    "Mesh time       : |0.50| s\n|"
    "Optim time      : |1.25| s\n|"
    "Total time      : |1.75| s (|16777216.00| e/s)\n|"
    "Warning: |-15| (|SHAPE QUALITY WARNING|).\n|Some detail.|\n|"
    "\n************ HISTOGRAM QH ************\n|"
    "Total number of bins     :            3 \n|"
    "Total number of counts   :            3 \n|"
    "Number of larger values  :            0 \n|"
    "Number of smaller values :            0 \n|"
    "V max                    : 3.000000E+00\n|"
    "V mean                   : 1.500000E+00\n|"
    "V min                    : 5.000000E-01\n|"
    "\nBin number       -- Bin boundaries --          Hits\n\n|"
    "    2            1.11            +INF             1\n|"
    "    1           -0.50            1.11             2\n|"
    "    0            -INF           -0.50             0\n|";

// The stream form keeps six significant digits, so 1.254 stays as it is, and it ends before the
// histograms.
constexpr const char* stream_form = R"(****************************************
*        VORN SKERRA (4.6.1.0)         *
****************************************
Hard nodes      : 10 (11 in)
Hard edges      : 12 (13 in)
Nodes           : 3100
Elements        : 3000
  Quadrangles   : 2000 (66.6667 %, 75 %)
  Triangles     : 1000 (33.3333 %, 25 %)
Subdomains      : 2
Area            : 1234.57
Qmin            : 0.25
Mesh time       : 0.5 s
Optim time      : 1.254 s
Total time      : 1.75 s (1.67772e+07 e/s)
Warning: -15 (SHAPE QUALITY WARNING).
Some detail.
)";

TEST(Report, BothFormsAreExactUnderAForeignLocale) {
  const foreign_locale locale;
  EXPECT_EQ(pieces_of(finished_run()), callback_form);
  std::ostringstream stream;
  write_info_lines(finished_run(), stream);
  EXPECT_EQ(stream.str(), stream_form);
  if (!locale.reaches_c()) GTEST_SKIP() << "tried under a C++ locale only";
}

TEST(Report, AnEmptyRunHasNoPercentagesAndNoHistograms) {
  mesher::data_type data;
  // DBL_MAX is printed as INF. The percentages are left out as well, since without elements they
  // would be zero divided by zero.
  data.speed = DBL_MAX;
  EXPECT_THAT(pieces_of(data), HasSubstr("  Quadrangles   : |0|\n|"));
  EXPECT_THAT(pieces_of(data), EndsWith("Total time      : |0.00| s (INF e/s)\n|"));
  data.print_info(nullptr);
}

TEST(Report, AnErrorHidesTheWarningAndTheHistograms) {
  mesher::data_type data = finished_run();
  data.histogram_QS.process(1);
  EXPECT_THAT(pieces_of(data), HasSubstr("|\n************ HISTOGRAM QS ************\n|Total number of bins "));
  EXPECT_THAT(pieces_of(data), HasSubstr("|   10            0.90            1.00             1\n|"));

  // The warning code is still set, yet the text must now end with the error and its detail.
  data.error_code = error_data;
  std::strcpy(data.message, "DATA ERROR");
  EXPECT_THAT(pieces_of(data), EndsWith(" e/s)\n|Error: |-102| (|DATA ERROR|).\n|Some detail.|\n|"));
}

}  // namespace
}  // namespace vorn::skerra
