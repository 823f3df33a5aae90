/*
 * Opens and drives the editor of one effect instance, and supplies the top-level window it can sit
 * in. Create must succeed first, because it obtains the face the later calls are forwarded to;
 * until then those calls answer -20004. Two flags track whether the face is initialised and
 * attached, and the destructor uses them to undo only what the caller has left open.
 */
#include "hosts/aax/EffectGui.h"

namespace aaxhost {

namespace {

constexpr const char* kHostWindowClass = "OmbrelAaxHostWindow";

HINSTANCE HostModule() { return GetModuleHandleA(nullptr); }

void RegisterHostWindowClass() {
  // A second registration fails as the class exists already, which is all that is needed.
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = HostModule();
  windowClass.lpszClassName = kHostWindowClass;
  RegisterClassA(&windowClass);
}

}  // namespace

HostWindow::HostWindow(int width, int height) {
  RegisterHostWindowClass();
  // The width and height are those of the whole window, frame included, so the client area is
  // smaller. If creation fails the handle stays null and the destructor has nothing to destroy.
  mWindow = CreateWindowExA(0, kHostWindowClass, "AAX host", WS_VISIBLE, 100, 50, width, height,
                            nullptr, nullptr, HostModule(), nullptr);
}

HostWindow::~HostWindow() {
  if (mWindow) DestroyWindow(mWindow);
}

EffectGui::EffectGui(EffectInstance& effect) : mEffect(effect) {}

EffectGui::~EffectGui() {
  if (mAttached) Detach();
  if (mInitialized) Uninitialize();
  Release();
}

bool EffectGui::Create(std::string& error) {
  CreateProcedureFn create = mEffect.GuiProcedure();
  if (!create) {
    error = "the module registers no GUI create procedure";
    return false;
  }
  Unknown* made = create();
  if (!made) {
    error = "the GUI create procedure made no object";
    return false;
  }
  void* face = nullptr;
  if (made->QueryInterface(ids::IID_GUI, &face) != 0 || !face) {
    error = "the GUI object offers no GUI face";
    return false;
  }
  mFace = static_cast<GuiFace*>(face);
  return true;
}

// Needs the effect's own Create to have succeeded, as Instance() dereferences the host instance
// made there.
Result EffectGui::Initialize() { return Initialize(mEffect.Instance().Face()); }

Result EffectGui::Initialize(Unknown* hostObject) {
  if (!mFace) return -20004;
  // A module that lets its raised failures through must not end the host.
  try {
    const Result result = mFace->Initialize(hostObject);
    // Once set, the flag survives a later failing call, so the destructor still uninitialises. A
    // throw skips this line and leaves the flag as it was.
    mInitialized = mInitialized || result == 0;
    return result;
  } catch (...) {
    return static_cast<Result>(0x8000FFFF);
  }
}

Result EffectGui::Uninitialize() {
  if (!mFace) return -20004;
  // Both flags drop before the call, so the destructor repeats neither step even when the face
  // answers with an error.
  mInitialized = false;
  mAttached = false;
  return mFace->Uninitialize();
}

HostViewContainer& EffectGui::MakeContainer(HWND window, Offer offer) {
  HostViewContainer& container = mEffect.Instance().World().Make<HostViewContainer>(offer);
  container.SetNativeView(window);
  return container;
}

Result EffectGui::Attach(HostViewContainer* container) {
  if (!mFace) return -20004;
  // Records the request, not its result: an attach that fails is still followed by a detach in the
  // destructor.
  mAttached = container != nullptr;
  return mFace->AttachViewContainer(container ? container->Face() : nullptr);
}

Result EffectGui::ViewSize(GuiPoint& size) { return mFace ? mFace->GetViewSize(&size) : -20004; }

Result EffectGui::ParameterChanged(const char* id) {
  return mFace ? mFace->OnParameterChanged(id) : -20004;
}

Result EffectGui::Highlight(const char* id, bool highlighted, int32_t colour) {
  return mFace ? mFace->SetParameterHighlight(id, highlighted, colour) : -20004;
}

void EffectGui::Release() {
  if (mFace) mFace->Release();
  // Nulling the face makes a second Release, such as the destructor's, do nothing.
  mFace = nullptr;
}

}  // namespace aaxhost
