// The per-block parameter changes a host hands to `process`: one queue of points per
// parameter. Storage is kept between blocks, so a steady render allocates nothing.
#pragma once

#include <memory>
#include <vector>

#include "hosts/vst3/HostReferences.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace vst3host {

class ParamValueQueue : public Steinberg::Vst::IParamValueQueue {
 public:
  struct Point {
    Steinberg::int32 sampleOffset;
    Steinberg::Vst::ParamValue value;
  };

  explicit ParamValueQueue(Steinberg::Vst::ParamID id = 0);

  void Reset(Steinberg::Vst::ParamID id);
  const std::vector<Point>& Points() const { return points_; }

  // IParamValueQueue
  Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id_; }
  Steinberg::int32 PLUGIN_API getPointCount() override;
  Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                         Steinberg::Vst::ParamValue& value) override;
  // Keeps the points in time order; a point at the offset of earlier ones goes after them.
  Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                         Steinberg::int32& index) override;

  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return references_.Add(); }
  Steinberg::uint32 PLUGIN_API release() override { return references_.Drop(); }

 private:
  Steinberg::Vst::ParamID id_;
  std::vector<Point> points_;
  HostReferences references_;
};

class ParameterChanges : public Steinberg::Vst::IParameterChanges {
 public:
  ParameterChanges();

  // Empties every queue; their storage stays for the next block.
  void Clear();
  // The queue of the parameter, added when the block has none yet.
  ParamValueQueue* QueueFor(Steinberg::Vst::ParamID id);

  // IParameterChanges
  Steinberg::int32 PLUGIN_API getParameterCount() override { return used_; }
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                Steinberg::int32& index) override;

  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return references_.Add(); }
  Steinberg::uint32 PLUGIN_API release() override { return references_.Drop(); }

 private:
  std::vector<std::unique_ptr<ParamValueQueue>> queues_;
  Steinberg::int32 used_ = 0;
  HostReferences references_;
};

}  // namespace vst3host
