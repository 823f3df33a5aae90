/*
 * Holds parameter changes as one queue per parameter, each with its points in sample order. The
 * queues are pooled: the first used_ entries of queues_ are live, addParameterData finds a live
 * one or takes the next, and Clear empties them without freeing, so later changes reuse the same
 * memory.
 */
#include "hosts/vst3/ParameterChanges.h"

#include <algorithm>

namespace vst3host {

using Steinberg::int32;
using Steinberg::kResultOk;
using Steinberg::tresult;

namespace {
constexpr size_t kPointsPerQueue = 64;
constexpr size_t kQueues = 32;
}  // namespace

ParamValueQueue::ParamValueQueue(Steinberg::Vst::ParamID id) : id_(id) { points_.reserve(kPointsPerQueue); }

void ParamValueQueue::Reset(Steinberg::Vst::ParamID id) {
  id_ = id;
  // Clearing keeps the vector's capacity, so a reused queue takes at least 64 points before it
  // allocates again.
  points_.clear();
}

int32 PLUGIN_API ParamValueQueue::getPointCount() { return static_cast<int32>(points_.size()); }

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, Steinberg::Vst::ParamValue& value) {
  if (index < 0 || index >= getPointCount()) return Steinberg::kInvalidArgument;
  sampleOffset = points_[index].sampleOffset;
  value = points_[index].value;
  return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, Steinberg::Vst::ParamValue value, int32& index) {
  // Finds the first later point, so equal offsets keep their order of arrival: with points at 0,
  // 64 and 128, another 64 goes in at index 2. Points from there on move up, which changes their
  // indexes.
  auto later = std::upper_bound(points_.begin(), points_.end(), sampleOffset,
                                [](int32 offset, const Point& p) { return offset < p.sampleOffset; });
  index = static_cast<int32>(later - points_.begin());
  points_.insert(later, Point{sampleOffset, value});
  return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::queryInterface(const Steinberg::TUID iid, void** obj) {
  QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IParamValueQueue)
  QUERY_INTERFACE(iid, obj, Steinberg::Vst::IParamValueQueue::iid, Steinberg::Vst::IParamValueQueue)
  *obj = nullptr;
  return Steinberg::kNoInterface;
}

ParameterChanges::ParameterChanges() { queues_.reserve(kQueues); }

void ParameterChanges::Clear() {
  // Queue pointers given out earlier stay valid, but now lead to empty queues that may next serve
  // another parameter.
  for (int32 i = 0; i < used_; ++i) queues_[i]->Reset(0);
  used_ = 0;
}

ParamValueQueue* ParameterChanges::QueueFor(Steinberg::Vst::ParamID id) {
  int32 index = 0;
  return static_cast<ParamValueQueue*>(addParameterData(id, index));
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
  if (index < 0 || index >= used_) return nullptr;
  return queues_[index].get();
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Steinberg::Vst::ParamID& id,
                                                                                int32& index) {
  for (int32 i = 0; i < used_; ++i) {
    if (queues_[i]->getParameterId() == id) {
      index = i;
      return queues_[i].get();
    }
  }
  // Allocates only when every pooled queue is in use. Growing the vector moves the owning pointers
  // and not the queues, so addresses already handed out still hold.
  if (used_ == static_cast<int32>(queues_.size())) queues_.push_back(std::make_unique<ParamValueQueue>());
  queues_[used_]->Reset(id);
  index = used_++;
  return queues_[index].get();
}

tresult PLUGIN_API ParameterChanges::queryInterface(const Steinberg::TUID iid, void** obj) {
  QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IParameterChanges)
  QUERY_INTERFACE(iid, obj, Steinberg::Vst::IParameterChanges::iid, Steinberg::Vst::IParameterChanges)
  *obj = nullptr;
  return Steinberg::kNoInterface;
}

}  // namespace vst3host
