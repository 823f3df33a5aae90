// The library's default effect-parameters object: the effect's AAX parameters, the
// default 'elck' state chunk, the packet dispatcher and the three host proxies made by
// Initialize. A plug-in derives from it, fills the parameter set in SetUpEffect and
// replaces the operations it handles itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_CChunkDataParser.h"
#include "AAX_SDK/Interfaces/AAX_CPacketPoster.h"
#include "AAX_SDK/Interfaces/AAX_IAutomationDelegate.h"
#include "AAX_SDK/Interfaces/AAX_IController.h"
#include "AAX_SDK/Interfaces/AAX_IEffectParameters.h"
#include "AAX_SDK/Interfaces/AAX_IPageTable.h"
#include "AAX_SDK/Interfaces/AAX_IParameter.h"
#include "AAX_SDK/Interfaces/AAX_ITransport.h"

// The effect's parameters in the order they were added, with an index by identifier.
// The set owns them.
class AAX_CParameterSet {
 public:
  AAX_CParameterSet() = default;
  ~AAX_CParameterSet();
  AAX_CParameterSet(const AAX_CParameterSet&) = delete;
  AAX_CParameterSet& operator=(const AAX_CParameterSet&) = delete;

  // A null parameter or a known identifier is ignored (the caller keeps the object).
  void AddParameter(AAX_IParameter* parameter);
  AAX_IParameter* FindParameter(const char* identifier);
  const AAX_IParameter* FindParameter(const char* identifier) const;
  void RemoveParameter(const char* identifier);
  void RemoveParameterObject(AAX_IParameter* parameter);
  void RemoveAllParameters();
  AAX_IParameter* FindParameterByName(const char* name);
  // The parameter at a list position, or null.
  AAX_IParameter* At(int32_t index) const;
  // The first list position whose identifier equals the text, or -1.
  int32_t IndexOf(const char* identifier) const;
  int32_t Count() const { return static_cast<int32_t>(mParameters.size()); }
  void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) { mAutomationDelegate = delegate; }

 private:
  AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
  std::vector<AAX_IParameter*> mParameters;
  std::map<std::string, AAX_IParameter*> mIndex;
};

class AAX_CEffectParameters : public AAX_IEffectParameters {
 public:
  static constexpr uint32_t kControlsChunkId = 0x656C636B;  // 'elck'
  static constexpr const char* kControlsChunkName = "Complete Controls State";
  static constexpr const char* kBypassIdentifier = "MasterBypassID";
  static constexpr const char* kPreviewIdentifier = "PreviewID";
  static constexpr int32_t kNotificationPreview = 0x41535076;  // 'ASPv'

  AAX_CEffectParameters();
  // Deletes the parameters, then whatever proxies Uninitialize has not deleted.
  ~AAX_CEffectParameters() override;

  // ---- Effect face ----
  // Builds the proxies and runs SetUpEffect. A host object that refuses the component
  // factory gives that refusal's code, with nothing built.
  AAX_Result Initialize(IACFUnknown* hostController) override;
  AAX_Result Uninitialize() override;
  AAX_Result OnHostNotification(int32_t type, void* data, uint32_t size) override;
  AAX_Result GetParameterCount(int32_t* count) const override;
  AAX_Result GetBypassParameterId(AAX_IString* identifier) const override;
  AAX_Result IsParameterAutomatable(const char* id, bool* automatable) const override;
  AAX_Result GetParameterStepCount(const char* id, int32_t* steps) const override;
  AAX_Result GetParameterName(const char* id, AAX_IString* name) const override;
  AAX_Result GetParameterShortName(const char* id, AAX_IString* name, int32_t length) const override;
  AAX_Result GetParameterDefaultValue(const char* id, double* normalized) const override;
  AAX_Result SetParameterDefaultValue(const char* id, double normalized) override;
  AAX_Result GetParameterType(const char* id, int32_t* type) const override;
  AAX_Result GetParameterOrientation(const char* id, int32_t* orientation) const override;
  AAX_Result FindParameter(const char* id, AAX_IParameter** parameter) override;
  AAX_Result GetParameterIndex(const char* id, int32_t* index) const override;
  AAX_Result GetParameterIdAt(int32_t index, AAX_IString* id) const override;
  AAX_Result GetParameterValueInfo(const char* id, int32_t selector, int32_t* value) const override;
  AAX_Result ParameterTextToValue(const char* id, double* normalized,
                                  const AAX_IString* text) const override;
  AAX_Result ParameterValueToText(const char* id, double normalized, AAX_IString* text,
                                  int32_t maxChars) const override;
  AAX_Result GetParameterValueText(const char* id, AAX_IString* text, int32_t maxChars) const override;
  AAX_Result GetParameterValue(const char* id, double* normalized) const override;
  AAX_Result SetParameterValue(const char* id, double normalized) override;
  AAX_Result SetParameterValueRelative(const char* id, double delta) override;
  AAX_Result BeginParameterTouch(const char* id) override;
  AAX_Result EndParameterTouch(const char* id) override;
  AAX_Result ReservedSlot28() override { return AAX_SUCCESS; }
  AAX_Result ApplyHostParameterValue(const char* id, double normalized) override;
  AAX_Result ApplyHostParameterValueRelative(const char* id, double delta) override;
  AAX_Result PostDirtyPackets() override;
  AAX_Result FillPrivateField(uint32_t fieldIndex, void* data, uint32_t size) override;
  AAX_Result GetChunkCount(int32_t* count) const override;
  AAX_Result GetChunkIdAt(int32_t index, uint32_t* chunkId) const override;
  AAX_Result GetChunkSize(uint32_t chunkId, uint32_t* size) override;
  AAX_Result GetChunk(uint32_t chunkId, AAX_ChunkBlock* chunk) override;
  // The 'elck' chunk: the entries of known kinds are applied (compared), entries of other
  // kinds are passed over; a chunk that cannot be read to its end changes nothing and
  // answers -20026 (not equal).
  AAX_Result SetChunk(uint32_t chunkId, const AAX_ChunkBlock* chunk) override;
  AAX_Result CompareChunk(const AAX_ChunkBlock* chunk, bool* equal) override;
  AAX_Result GetChangeCount(int32_t* count) const override;
  AAX_Result OnHostIdle() override { return AAX_SUCCESS; }
  AAX_Result ReservedSlot41() override { return AAX_ERROR_UNIMPLEMENTED; }
  AAX_Result ReservedSlot42(void*, void*, void*, int32_t* out) override;
  AAX_Result ReservedSlot43() override { return AAX_SUCCESS; }
  AAX_Result ReservedSlot44() override { return AAX_SUCCESS; }
  AAX_Result ReservedSlot45() override { return AAX_ERROR_UNIMPLEMENTED; }
  AAX_Result ReservedSlot46() override { return AAX_SUCCESS; }
  AAX_Result ReservedSlot47() override { return AAX_SUCCESS; }
  AAX_Result ReservedSlot48() override { return AAX_ERROR_UNIMPLEMENTED; }
  AAX_Result ReservedSlot49() override { return AAX_ERROR_UNIMPLEMENTED; }
  AAX_Result OnPageTableRequest(uint32_t tableType, uint32_t pageSize, IACFUnknown* hostObject,
                                IACFUnknown* pageTable) override;

  // ---- Own virtual operations ----
  virtual AAX_Result DescribePageTable(uint32_t tableType, uint32_t pageSize, AAX_IPageTable* table);
  // The plug-in creates its parameters here; run by Initialize.
  virtual AAX_Result SetUpEffect();

  // ---- Library surface ----
  AAX_IController* HostController() const { return mController; }
  AAX_ITransport* HostTransport() const { return mTransport; }
  AAX_IAutomationDelegate* HostAutomation() const { return mAutomation; }
  void AddFilteredParameter(const char* identifier);
  void BuildControlsStateChunk();
  bool QueryParameterTouched(const char* identifier);
  bool QueryParameterTouchedFor(const char* identifier, int32_t kind);
  AAX_Result ReplaceTaperDelegate(const char* identifier, AAX_ITaperDelegateBase& taper, bool keepValue);
  AAX_Result ReplaceDisplayDelegate(const char* identifier, AAX_IDisplayDelegateBase& display);
  static int32_t NormalizedToInt32Range(double normalized);
  static double Int32RangeToNormalized(int32_t value);
  static double BoolToNormalizedValue(bool value) { return value ? 1.0 : 0.0; }

 protected:
  // The filtered set holds the identifier.
  bool IsFiltered(const char* identifier) const;
  void DeleteProxies();

  // Counted by the host's value changes and the plug-in's restores, on any thread.
  std::atomic<int32_t> mChangeCounter{0};
  int32_t mLastChunkSize = 0;
  AAX_CChunkDataParser mChunkParser;
  int32_t mNumChunkedParameters = 0;
  AAX_CPacketPoster mPacketDispatcher;
  AAX_CParameterSet mParameterManager;
  std::set<std::string> mFilteredParameters;
  AAX_IController* mController = nullptr;
  AAX_ITransport* mTransport = nullptr;
  AAX_IAutomationDelegate* mAutomation = nullptr;

 private:
  // The dispatcher's view of the parameters.
  class PacketOwner : public AAX_IPacketOwner {
   public:
    explicit PacketOwner(const AAX_CEffectParameters& effect) : mEffect(effect) {}
    AAX_Result FindParameter(const char* identifier, AAX_IParameter** parameter) const override;

   private:
    const AAX_CEffectParameters& mEffect;
  };
  PacketOwner mPacketOwner{*this};
};
