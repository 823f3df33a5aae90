/*
 * Checks how the host hands parameter automation to a plug-in: points in one queue, queues in a
 * change list, and a sorted list of points cut into process blocks. Contents reads a change list
 * back through its VST3 getters into plain values, so the schedule tests can compare whole blocks.
 * The caller sorts the points once, clears the changes before each block and passes the index that
 * ScheduleAutomation returned into its next call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hosts/vst3/ParameterChanges.h"
#include "hosts/vst3/Renderer.h"

namespace {

using vst3host::AutomationPoint;
using vst3host::ParameterChanges;
using vst3host::ParamValueQueue;

struct Queued {
  Steinberg::Vst::ParamID id;
  Steinberg::int32 offset;
  double value;
  // Exact comparison of doubles works here because the values are expected back as the literals
  // that went in, with no arithmetic on them.
  bool operator==(const Queued& o) const { return id == o.id && offset == o.offset && value == o.value; }
};

// Lists queue by queue, so the result is in time order only within one parameter, not across
// parameters.
std::vector<Queued> Contents(ParameterChanges& changes) {
  std::vector<Queued> out;
  for (Steinberg::int32 q = 0; q < changes.getParameterCount(); ++q) {
    Steinberg::Vst::IParamValueQueue* queue = changes.getParameterData(q);
    for (Steinberg::int32 p = 0; p < queue->getPointCount(); ++p) {
      // No expected point has an offset or value of -1, so an output that getPoint leaves
      // unwritten shows up as a mismatch.
      Steinberg::int32 offset = -1;
      double value = -1.0;
      EXPECT_EQ(queue->getPoint(p, offset, value), Steinberg::kResultOk);
      out.push_back(Queued{queue->getParameterId(), offset, value});
    }
  }
  return out;
}

TEST(HostParamValueQueue, KeepsPointsInTimeOrderAndLaterPointsAfterEarlierOnesAtTheSameOffset) {
  ParamValueQueue queue(7);
  Steinberg::int32 index = -1;
  queue.addPoint(100, 0.1, index);
  EXPECT_EQ(index, 0);
  // Offset 20 goes in front of the point at 100, so the reported index is 0 again, the place in
  // the sorted queue and not the count of calls.
  queue.addPoint(20, 0.2, index);
  EXPECT_EQ(index, 0);
  queue.addPoint(100, 0.3, index);
  EXPECT_EQ(index, 2);
  Steinberg::int32 offset = 0;
  double value = 0.0;
  ASSERT_EQ(queue.getPointCount(), 3);
  const double expected[][2] = {{20, 0.2}, {100, 0.1}, {100, 0.3}};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(queue.getPoint(i, offset, value), Steinberg::kResultOk);
    EXPECT_EQ(offset, expected[i][0]);
    EXPECT_EQ(value, expected[i][1]);
  }
  EXPECT_EQ(queue.getPoint(3, offset, value), Steinberg::kInvalidArgument);
  EXPECT_EQ(queue.getPoint(-1, offset, value), Steinberg::kInvalidArgument);
}

TEST(HostParameterChanges, OneQueuePerParameterAndStorageKeptAcrossBlocks) {
  ParameterChanges changes;
  Steinberg::int32 index = -1;
  Steinberg::Vst::IParamValueQueue* first = changes.addParameterData(4, index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(changes.addParameterData(4, index), first);
  EXPECT_EQ(index, 0);
  // The index follows the order of first use, not the id: 0x10000 gets index 1.
  Steinberg::Vst::IParamValueQueue* second = changes.addParameterData(0x10000, index);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(changes.getParameterCount(), 2);
  EXPECT_EQ(changes.getParameterData(2), nullptr);
  EXPECT_EQ(changes.getParameterData(-1), nullptr);

  changes.Clear();
  EXPECT_EQ(changes.getParameterCount(), 0);
  EXPECT_EQ(changes.getParameterData(0), nullptr);
  // The next block reuses the queues, emptied and with the new ids.
  EXPECT_EQ(changes.addParameterData(9, index), first);
  EXPECT_EQ(first->getParameterId(), 9u);
  EXPECT_EQ(first->getPointCount(), 0);
  // Id 4 had the first queue before Clear and now gets the second, as storage goes by order of
  // adding.
  EXPECT_EQ(changes.addParameterData(4, index), second);
}

TEST(HostAutomationSchedule, PointsGoIntoTheBlocksTheyFallIntoAtTheirOffsetsInOrder) {
  std::vector<AutomationPoint> points = {
      {11, 1500, 0.9}, {4, 0, 0.1}, {4, 511, 0.2}, {4, 512, 0.3}, {11, 1500, 0.7}, {4, 1023, 0.4}, {4, 5000, 1.0},
  };
  vst3host::SortAutomation(&points);
  ParameterChanges changes;
  size_t next = 0;
  std::vector<std::vector<Queued>> blocks;
  // The blocks start at 0, 512, 1024 and 1536. Frame 512 is offset 0 of the second block, and 1500
  // - 1024 gives 476 in the third.
  for (int64_t start = 0; start < 2048; start += 512) {
    changes.Clear();
    next = vst3host::ScheduleAutomation(points, next, start, 512, &changes);
    blocks.push_back(Contents(changes));
  }
  const std::vector<std::vector<Queued>> expected = {
      {{4, 0, 0.1}, {4, 511, 0.2}},
      {{4, 0, 0.3}, {4, 511, 0.4}},
      {{11, 476, 0.9}, {11, 476, 0.7}},  // same frame: the order given is kept
      {},
  };
  EXPECT_EQ(blocks, expected);
  EXPECT_EQ(next, points.size() - 1);  // the point after the end waits
}

TEST(HostAutomationSchedule, ShortLastBlockAndPointsBeforeTheBlockAreSkipped) {
  std::vector<AutomationPoint> points = {{1, 10, 0.5}, {1, 700, 0.25}, {1, 705, 0.75}};
  ParameterChanges changes;
  // Rendering starts at 600: the point at 10 lies before it.
  size_t next = vst3host::ScheduleAutomation(points, 0, 600, 103, &changes);
  // The block covers frames 600 to 702, so 700 lands at offset 100 and 705 stays out; a full block
  // of 512 would have taken it.
  EXPECT_EQ(Contents(changes), (std::vector<Queued>{{1, 100, 0.25}}));
  EXPECT_EQ(next, 2u);
}

}  // namespace
