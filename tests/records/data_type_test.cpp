/*
 * Checks the mesher's data record as a container: its validation, its deep and shallow copies, its
 * clearing and the extraction of its parts. Nearly all tests begin with one valid record that has
 * something in many fields, then break, copy or clear part of it. Whether storage is shared is
 * found out by writing through one holder and reading through another, or by comparing the
 * addresses of entries.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "records/records_t3.h"
#include "vorn/skerra/mesher.h"

namespace vorn::skerra {
namespace {

using record = mesher::data_type;
using ids = dense1D<unsigned>;
using connectivity = dense2D<unsigned>;

/// A valid record with something in every kind of field. Only node 0 is in the background mesh and has a metric.
record filled() {
  // The indices are 3, the last of the four nodes, so that a single 4 is already out of range.
  record data(dense2D<double>(2, 4, 1.0), connectivity(2, 4, 3));
  data.isolated_nodes = ids(1, 3);
  data.repulsive_points = ids(1, 3);
  data.background_mesh = connectivity(3, 1, 0);
  data.metrics = dense2D<double>(3, 4);
  // Entries 0 and 2 are the diagonal of the metric, so node 0 gets the identity. The other nodes
  // may stay without one because the background triangle names node 0 three times.
  data.metrics(0, 0) = data.metrics(2, 0) = 1;
  data.connectM = connectivity(4, 5, 3);
  // UINT_MAX in the fourth row marks a triangle. The last two columns are triangles, in step with
  // the counts of 3 and 2 below.
  data.connectM(3, 3) = data.connectM(3, 4) = UINT_MAX;
  data.colors = ids(5, 1);
  data.ancestors = ids(4, 2);
  data.histogram_QS.process(0.5);
  data.n_quads = 3;
  data.n_triangles = 2;
  data.box_max = {1, 2};
  data.warning_code = warning_node;
  std::strcpy(data.message, "NODE WARNING");
  std::strcpy(data.detail, "Somewhere.");
  return data;
}

TEST(DataType, CheckNamesTheFirstFaultyArray) {
  // Arrays are checked in a fixed order, so a record with bad metrics and bad colors gives -7, not
  // -10. A plain clear gives -4, because it drops the nodes but keeps the repulsive point, whose
  // index 3 then refers to nothing. Setting metrics(1, 0) to 1 makes the determinant 1 * 1 - 1 * 1
  // = 0, so that metric is no longer positive definite.
  const struct {
    void (*change)(record&);
    int expected;
  } cases[] = {
      {[](record&) {}, 0},
      {[](record& d) { d = record(); }, 0},
      {[](record& d) { d = record(dense2D<double>(1, 0), connectivity(7, 0)); }, 0},
      {[](record& d) { d.pos.resize(3, 4); }, 0},
      {[](record& d) { d.pos.resize(1, 4); }, -1},
      {[](record& d) { d.pos.resize(4, 1); }, -1},
      {[](record& d) { d.pos.resize(0, 4); }, -2},
      {[](record& d) { d.connectB(1, 3) = 4; }, -2},
      {[](record& d) { d.connectB.resize(1, 4); }, -2},
      {[](record& d) { d.isolated_nodes[0] = 4; }, -3},
      {[](record& d) { d.repulsive_points[0] = 4; }, -4},
      {[](record& d) { d.clear(); }, -4},
      {[](record& d) { d.connectM(3, 0) = 4; }, -5},
      {[](record& d) { d.connectM(2, 4) = UINT_MAX; }, -5},
      {[](record& d) { d.connectM.resize(3, 5); }, -5},
      {[](record& d) { d.background_mesh(2, 0) = UINT_MAX; }, -6},
      {[](record& d) { d.background_mesh.resize(4, 1); }, -6},
      {[](record& d) { d.background_mesh(2, 0) = 1; }, -7},
      {[](record& d) { d.metrics(1, 0) = 1; }, -7},
      {[](record& d) { d.metrics(0, 0) = NAN; }, -7},
      {[](record& d) { d.metrics.clear(), d.colors.resize(4); }, -7},
      {[](record& d) { d.metrics.resize(3, 1), d.background_mesh(0, 0) = 1; }, -7},
      {[](record& d) { d.metrics.resize(2, 4), d.background_mesh.clear(); }, -7},
      {[](record& d) { d.colors.resize(4); }, -10},
  };
  for (const auto& c : cases) {
    record data = filled();
    c.change(data);
    EXPECT_EQ(data.check(), c.expected) << "case " << &c - cases;
  }
}

TEST(DataType, OnlyAShallowCopyShares) {
  record source = filled(), assigned, shallow;
  const record constructed = source;
  assigned = source;
  // Assigning a record to itself must leave its contents as they are.
  assigned = std::as_const(assigned);
  shallow.shallow_copy(source);
  source.pos(0, 0) = source.repulsive_points[0] = source.ancestors[0] = 9;
  source.histogram_QS.process(0.5);

  for (const record* copy : std::initializer_list<const record*>{&constructed, &assigned, &shallow}) {
    const bool shares = copy == &shallow;
    EXPECT_EQ(copy->pos(0, 0), shares ? 9 : 1);
    EXPECT_EQ(copy->repulsive_points[0], shares ? 9u : 3u);
    EXPECT_EQ(copy->ancestors[0], shares ? 9u : 2u);
    // The histogram is not shared even by the shallow copy, so the second value added to the
    // source shows up nowhere else.
    EXPECT_EQ(copy->histogram_QS.total_hits(), 1u);
    EXPECT_EQ(copy->box_max[1], 2);
    EXPECT_TRUE(copy->warning_raised());
    EXPECT_STREQ(copy->message, "NODE WARNING");
    EXPECT_STREQ(copy->detail, "Somewhere.");
  }
}

TEST(DataType, ACopyThatCannotAllocateThrowsAndChangesNothing) {
  double never_read = 0;
  record huge, target = filled();
  // The array wraps a single double but claims SIZE_MAX / 8 of them, nearly SIZE_MAX bytes, so the
  // allocation must fail before anything is read.
  huge.shape_qualities = dense1D<double>(SIZE_MAX / 8, &never_read);
  EXPECT_THROW(target = huge, std::bad_alloc);
  // The target still has its old contents, so a copy must be able to fail before the first field
  // is changed.
  EXPECT_EQ(target.pos.cols(), 4u);
  EXPECT_EQ(target.n_quads, 3u);
}

TEST(DataType, ClearingTheOutputsKeepsTheJobAndSparesSharers) {
  record data = filled();
  const ids ancestors = data.ancestors;
  data.clear_data_out();

  EXPECT_EQ(data.connectM.cols(), 5u);
  EXPECT_EQ(data.colors.size(), 5u);
  EXPECT_TRUE(data.ancestors.empty());
  EXPECT_EQ(data.n_quads, 0u);
  EXPECT_EQ(data.box_max[1], 0);
  EXPECT_FALSE(data.warning_raised());
  EXPECT_STREQ(data.message, "");
  EXPECT_EQ(data.histogram_QS.total_hits(), 0u);
  // Only the hits are dropped; the bins and their bounds stay, ready for the next run.
  EXPECT_EQ(data.histogram_QS.bins(), 11u);
  EXPECT_EQ(data.histogram_QH.lower_bin_bound(20), DBL_MAX);

  // If clearing had kept the old storage for reuse, the 7 would overwrite the 2 that the other
  // holder still reads.
  data.ancestors.push_back(7);
  EXPECT_EQ(ancestors[0], 2u);
}

TEST(DataType, TheTriangleRecordAlsoClearsItsTimesAndRepulsivePoints) {
  data_type_t3 data;
  data.shallow_copy(filled());
  data.front_time = 1;
  data.clear();
  EXPECT_TRUE(data.pos.empty());
  EXPECT_TRUE(data.repulsive_points.empty());
  EXPECT_EQ(data.front_time, 0);
}

TEST(DataType, ExtractGivesViewsOfQuadsAndTriangles) {
  record data = filled();
  dense2D<double> nodes;
  connectivity quads, triangles;
  data.extract(nodes, quads, triangles);
  EXPECT_TRUE(nodes.overlaps(data.pos));
  EXPECT_EQ(std::pair(quads.rows(), quads.cols()), (std::pair<std::size_t, std::size_t>(4, 3)));
  EXPECT_EQ(std::pair(triangles.rows(), triangles.cols()), (std::pair<std::size_t, std::size_t>(3, 2)));
  // The triangles begin after the 3 quadrilaterals, so their column 1 is column 4 of connectM, and
  // their view leaves out the fourth row.
  EXPECT_EQ(&triangles(2, 1), &data.connectM(2, 4));

  connectivity all;
  data.extract(nodes, all);
  EXPECT_EQ(&all(3, 4), &data.connectM(3, 4));

  data.connectM.clear();  // and the counts are stale
  // The counts still say 3 and 2, and views made from them alone would point into storage that is
  // gone.
  data.extract(nodes, quads, triangles);
  EXPECT_TRUE(quads.empty() && triangles.empty());
}

}  // namespace
}  // namespace vorn::skerra
