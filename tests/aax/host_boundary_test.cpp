// The faces the host holds answer a result code for whatever the object behind them
// raises: std::bad_alloc, a standard exception, a checked result, a raised holder value.
// The effect-parameters face and the GUI face of objects whose own operations raise, and
// the process procedure of an effect whose render raises; each stays usable afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "AAX_SDK/Interfaces/AAX_CEffectGUI.h"
#include "AAX_SDK/Interfaces/AAX_CEffectParameters.h"
#include "AAX_SDK/Interfaces/AAX_Exception.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAXModule.h"
#include "framework/AAX/AAX_CIPluginParameters.h"

namespace {

constexpr AAX_Result kUnknownException = AAX_ERROR_UNKNOWN_EXCEPTION;

enum class Raise { kNothing, kOutOfMemory, kStandard, kResultError, kEmptyHolder, kIntegerZero };

struct RaiseCase {
  const char* what;
  Raise raise;
  AAX_Result answer;  // what the host's call answers
};

const RaiseCase kRaises[] = {
    {"std::bad_alloc", Raise::kOutOfMemory, kUnknownException},
    {"a standard exception", Raise::kStandard, kUnknownException},
    {"a checked result", Raise::kResultError, AAX_ERROR_INVALID_PARAMETER_ID},
    {"an empty holder's raise", Raise::kEmptyHolder, kACFRaisedEmptyHolder},
    {"a raised zero", Raise::kIntegerZero, kUnknownException},
};

void RaiseIt(Raise raise) {
  switch (raise) {
    case Raise::kNothing: return;
    case Raise::kOutOfMemory: throw std::bad_alloc();
    case Raise::kStandard: throw std::runtime_error("the effect failed");
    case Raise::kResultError: throw AAX::Exception::ResultError(AAX_ERROR_INVALID_PARAMETER_ID);
    case Raise::kEmptyHolder: throw kACFRaisedEmptyHolder;
    case Raise::kIntegerZero: throw int32_t(0);
  }
}

// An effect whose set-up and chunk size raise while `raise` is set.
class RaisingEffect : public AAX_CEffectParameters {
 public:
  AAX_Result SetUpEffect() override {
    RaiseIt(raise);
    return AAX_SUCCESS;
  }
  AAX_Result GetChunkSize(uint32_t chunkId, uint32_t* size) override {
    RaiseIt(raise);
    return AAX_CEffectParameters::GetChunkSize(chunkId, size);
  }
  Raise raise = Raise::kNothing;
};

template <class Face>
Face* HostFaceOf(IACFUnknown* face, const ACFGuid& iid) {
  void* out = nullptr;
  EXPECT_EQ(face->QueryInterface(iid, &out), AAX_SUCCESS);
  return static_cast<Face*>(out);
}

TEST(AaxHostBoundary, EffectFaceAnswersWhatTheEffectRaises) {
  const int32_t liveBefore = AAXCanUnloadNow();
  for (const RaiseCase& c : kRaises) {
    SCOPED_TRACE(c.what);
    auto* effect = new RaisingEffect;
    auto* face = HostFaceOf<AAX_IACFEffectParameters>(effect->EffectFace(), IID_AAX_EffectParameters_V1);
    effect->raise = c.raise;
    AAX_Result answer = AAX_SUCCESS;
    uint32_t size = 0;
    bool escaped = false;
    try {
      answer = face->Initialize(nullptr);
      EXPECT_EQ(face->GetChunkSize(AAX_CEffectParameters::kControlsChunkId, &size), c.answer);
    } catch (...) {
      escaped = true;
    }
    EXPECT_FALSE(escaped);
    EXPECT_EQ(answer, c.answer);
    // Still usable: once it raises no more, it initialises and answers.
    effect->raise = Raise::kNothing;
    EXPECT_EQ(face->Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ(face->Initialize(nullptr), AAX_SUCCESS);
    EXPECT_EQ(face->GetChunkSize(AAX_CEffectParameters::kControlsChunkId, &size), AAX_SUCCESS);
    EXPECT_EQ(face->Uninitialize(), AAX_SUCCESS);
    face->Release();
  }
  EXPECT_EQ(AAXCanUnloadNow(), liveBefore);
}

// A host object that answers no interface at all.
class EmptyHostObject : public IACFUnknown {
 public:
  AAX_Result QueryInterface(const ACFGuid&, void** out) override {
    if (out) *out = nullptr;
    return kACFNoInterface;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
};

// A GUI whose editor raises while it opens.
class RaisingGui : public AAX_CEffectGUI {
 public:
  void BindEffect() override {}
  void OpenView() override { RaiseIt(raise); }
  void CloseView() override { ++closes; }
  Raise raise = Raise::kNothing;
  int closes = 0;
};

TEST(AaxHostBoundary, GuiFaceAnswersWhatTheEditorRaises) {
  const int32_t liveBefore = AAXCanUnloadNow();
  EmptyHostObject container;
  for (const RaiseCase& c : kRaises) {
    SCOPED_TRACE(c.what);
    auto* gui = new RaisingGui;
    auto* face = HostFaceOf<AAX_IACFEffectGUI>(gui->GUIFace(), IID_AAX_EffectGUI);
    gui->raise = c.raise;
    AAX_Result answer = AAX_SUCCESS;
    bool escaped = false;
    try {
      answer = face->AttachViewContainer(&container);
    } catch (...) {
      escaped = true;
    }
    EXPECT_FALSE(escaped);
    EXPECT_EQ(answer, c.answer);
    gui->raise = Raise::kNothing;
    EXPECT_EQ(face->AttachViewContainer(&container), AAX_SUCCESS);
    EXPECT_EQ(face->AttachViewContainer(nullptr), AAX_SUCCESS);
    EXPECT_EQ(face->Uninitialize(), AAX_SUCCESS);
    face->Release();
  }
  EXPECT_EQ(AAXCanUnloadNow(), liveBefore);
}

// An effect whose render raises while `raise` is set, and counts its renders.
class RaisingRender : public plugfw::AAX_CIPluginParameters {
 public:
  void RenderContext(void* const*, const ValuePair* const*, int32_t) override {
    ++renders;
    RaiseIt(raise);
  }
  Raise raise = Raise::kNothing;
  int renders = 0;
};

TEST(AaxHostBoundary, ProcessProcedureGoesOnAfterARenderThatRaises) {
  auto* effect = new RaisingRender;
  effect->EffectFace()->AddRef();
  plugfw::AAX_SIPluginPrivateData privateData{effect};
  void* context[26] = {};
  context[plugfw::AAX_CIPluginParameters::kFieldPrivateData] = &privateData;
  void* const contexts[2] = {context, context};
  for (const RaiseCase& c : kRaises) {
    SCOPED_TRACE(c.what);
    effect->raise = c.raise;
    effect->renders = 0;
    plugfw::AAX_CIPluginParameters::ProcessProcedure(contexts, contexts + 2);
    // Both instances of the batch were rendered: the first one's raise stopped nothing.
    EXPECT_EQ(effect->renders, 2);
  }
  effect->EffectFace()->Release();
}

}  // namespace
