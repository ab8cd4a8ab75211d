/*
 * Checks how a mesher record is saved as text and loaded back: the exact layout of the file, the
 * bits of the doubles, and the number that a load answers. The fixture owns one record and one
 * file path; its `load` writes a text to that path and has the record read it, so malformed files
 * can be given as plain strings. Some tests load several texts into the same record, so a load
 * must also replace what an earlier one left behind.
 */
#include <gmock/gmock.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foreign_locale.h"
#include "interface/report.h"
#include "vorn/skerra/mesher.h"

namespace vorn::skerra {
namespace {

class DataFile : public testing::Test {
 protected:
  ~DataFile() override { std::filesystem::remove(path); }

  std::string contents() const { return (std::ostringstream() << std::ifstream(path).rdbuf()).str(); }

  int load(const std::string& text) {
    std::ofstream(path) << text;
    return data.load(path.c_str());
  }

  const std::string path = testing::TempDir() + "skerra-" + std::to_string(getpid()) + ".dat";
  mesher::data_type data;
};

TEST_F(DataFile, IsExactUnderAForeignLocale) {
  data.pos = dense2D<double>(2, 2, 1234.56);
  data.pos(1, 0) = -0.5;
  // A view of the upper two rows of a three-row matrix, so its columns are not adjacent in
  // storage. The file states the columns first: 3 rows without columns become `0 x 3`.
  data.connectB = dense2D<unsigned>(3, 2, 1000).sub_matrix(0, 0, 2, 2);
  data.isolated_nodes = dense1D<unsigned>(20, 1);
  data.background_mesh = dense2D<unsigned>(3, 0);
  data.metrics = dense2D<double>(0, 2);
  data.connectM = dense2D<unsigned>(4, 1, UINT_MAX);
  data.colors = dense1D<unsigned>(22, 2);
  std::ostringstream report;
  // The report is written before the locale changes, which makes it the plain text that the file
  // has to contain in spite of decimal commas.
  write_info_lines(data, report);

  const foreign_locale locale;
  ASSERT_TRUE(data.save(path.c_str(), 3));
  const std::string text = contents(), head = "VORN(TM) Skerra\nVERSION : 4.6.1.0\nBUILD   : Feb  8 2016\nRUN     : ";
  const std::string date = text.substr(head.size(), 24);
  EXPECT_THAT(date, testing::MatchesRegex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun) ... [ 1-3][0-9] ..:..:.. [0-9]{4}"));
  EXPECT_EQ(text, head + date + "\n\n" + report.str() +
                      "\nDATA\n"
                      "\npos\n2 x 2[ \n     1.235e+03 -5.000e-01 \n     1.235e+03 1.235e+03 ]\n"
                      "\nconnectB\n2 x 2[ \n     1000 1000 \n     1000 1000 ]\n"
                      "\nisolated_nodes\n20[1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 \n]\n"
                      "\nrepulsive_points\n0[]\n"
                      "\nbackground_mesh\n0 x 3[ ]\n"
                      "\nmetrics\n2 x 0[ ]\n"
                      "\nconnectM\n1 x 4[ \n     4294967295 4294967295 4294967295 4294967295 ]\n"
                      "\ncolors\n22[2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 \n2 2 ]\n");

  mesher::data_type loaded;
  ASSERT_EQ(loaded.load(path.c_str()), 22);
  ASSERT_TRUE(loaded.save(path.c_str(), 3));
  EXPECT_THAT(contents(), testing::EndsWith(text.substr(text.find("\nDATA\n"))));
  if (!locale.reaches_c()) GTEST_SKIP() << "tried under a C++ locale only";
}

TEST_F(DataFile, EveryKindOfDoubleSurvives) {
  const double values[] = {0.1, -1 / 3.0, 1234.5, -0.0, DBL_MAX, -DBL_TRUE_MIN, HUGE_VAL, -HUGE_VAL, NAN, -NAN};
  data.pos = dense2D<double>(2, 5);
  std::ranges::copy(values, data.pos.data());

  const foreign_locale locale;
  // The precision counts digits after the point, as 1.235e+03 for 3 shows, so 16 gives the 17
  // significant digits that identify a double.
  for (const unsigned precision : {16u, 17u, UINT_MAX}) {
    ASSERT_TRUE(data.save(path.c_str(), precision));
    ASSERT_EQ(data.load(path.c_str()), 0);
    ASSERT_EQ(data.pos.size(), std::size(values));
    // Bits are compared because NaN differs from itself and -0.0 equals 0.0.
    for (std::size_t i = 0; i < std::size(values); ++i)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(data.pos.data()[i]), std::bit_cast<std::uint64_t>(values[i])) << i;
  }
}

TEST_F(DataFile, LoadAnswersWithTheLastSectionOrTheFailure) {
  const std::string pos = "pos\n1 x 2[ 1 2 ]\n";
  // The answer is -2 when `pos` cannot be read, -1 when a later section fails, and otherwise the
  // length of a closing list, or 0 where a matrix comes last. Entries are counted whatever size is
  // stated: 9223372036854775808 x 2 is 2^64, which wraps to 0 in 64 bits and would match the empty
  // list.
  const struct {
    std::string text;
    int expected;
  } cases[] = {
      {"pos\r\n1 x 2[\r\n1 2 ]\r\n", 0},
      {"pos\n1x2[+1 -.5]", 0},
      {"pos\n1 2\n1 2\ncolors\n[1 2 3]", 3},
      {pos + "colors\n99999999999999[1 2 ]\n", 2},
      {"", -2},
      {" " + pos + "colors\n[1]\n", -2},
      {"pos\n3 x 2[ 1 2 3 4 5", -2},
      {"pos\n1 x 2[ 1 --2 ]\n", -2},
      {"pos\n1 x 2[ 1 none ]\n", -2},
      {pos + "pos\n1 x 2[ 1 ]\n", -2},
      {pos + "metrics\n1 x 3[ 1 0 1", -1},
      {pos + "metrics\n1 x 3[ 1 0 1 \n", -1},
      {pos + "metrics\n99999999999999 x 3[ 1 0 1 ]\n", -1},
      {pos + "connectB\n9223372036854775808 x 2[ ]\n", -1},
      {pos + "connectB\n1 x 2[ 0 4294967296 ]\ncolors\n[1]\n", -1},
      {pos + "colors\n2 1 2\n", -1},
      {pos + "colors\n2[1 x]\n", -1},
      {pos + "colors\n2[1 2", -1},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(load(text), expected) << text;
    // Nodes already read survive a failure in a later section, whereas a failure in `pos` leaves
    // none, not even those of the case before.
    EXPECT_EQ(data.pos.cols(), expected == -2 ? 0u : 1u) << text;
  }
}

TEST_F(DataFile, MinusOneMarksATriangle) {
  ASSERT_EQ(load("pos\n3 x 2[ 0 0 1 0 0 1 ]\nconnectM\n1 x 4[ 0 1 2 -1 ]\n"), 0);
  EXPECT_EQ(data.connectM(3, 0), UINT_MAX);
}

TEST_F(DataFile, LoadKeepsRepulsivePointsUnlessTheFileHasThemAndSparesSharers) {
  const dense1D<unsigned> hosts_points(2, 7);
  data.repulsive_points = data.isolated_nodes = hosts_points;
  data.error_code = error_data;
  ASSERT_EQ(load("pos\n0 x 0[ ]\n"), 0);
  EXPECT_EQ(data.repulsive_points.size(), 2u);
  EXPECT_TRUE(data.isolated_nodes.empty());
  EXPECT_FALSE(data.error_raised());

  ASSERT_EQ(load("pos\n0 x 0[ ]\nrepulsive_points\n[3]\n"), 1);
  EXPECT_EQ(data.repulsive_points[0], 3u);
  EXPECT_EQ(hosts_points[0], 7u);
}

TEST_F(DataFile, UnusableFilesAreReported) {
  EXPECT_EQ(data.load(nullptr), -1);
  EXPECT_EQ(data.load(path.c_str()), -1);
  EXPECT_LT(data.load(testing::TempDir().c_str()), 0);
  EXPECT_FALSE(data.save(nullptr, 17));
  EXPECT_FALSE(data.save(testing::TempDir().c_str(), 17));
  // This device opens normally and then refuses the data as a full disk would, so the save must
  // notice a failure that comes as late as the flush.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(data.save("/dev/full", 17));
  }
}

}  // namespace
}  // namespace vorn::skerra
