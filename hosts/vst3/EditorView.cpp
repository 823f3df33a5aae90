/*
 * Holds one plug-in editor view from creation to release. Create asks the controller for the view,
 * checks that it takes an HWND and gives it the host's frame; Attach then puts it in a window, and
 * the destructor undoes these steps. The attached_ flag ties Attach to Remove, so removed() is
 * called only for a view that was attached.
 */
#include "hosts/vst3/EditorView.h"

namespace vst3host {

using namespace Steinberg;

EditorView::EditorView(IPlugView* view, ResizeHost resizeHost)
    : frame_(std::move(resizeHost)), view_(view) {}

std::unique_ptr<EditorView> EditorView::Create(Vst::IEditController& controller,
                                               ResizeHost resizeHost, std::string* error) {
  IPlugView* view = controller.createView(Vst::ViewType::kEditor);
  if (!view) {
    *error = "the plug-in has no editor view";
    return nullptr;
  }
  // Owns the view from here on without another addRef, so the early return below releases it
  // through the destructor.
  std::unique_ptr<EditorView> editor(new EditorView(view, std::move(resizeHost)));
  if (view->isPlatformTypeSupported(kPlatformTypeHWND) != kResultTrue) {
    *error = "the editor view does not take a window (HWND)";
    return nullptr;
  }
  view->setFrame(&editor->frame_);
  return editor;
}

EditorView::~EditorView() {
  Remove();
  // The view holds a pointer to frame_, a member of this object, so it is cleared before the view
  // is released and the frame destroyed.
  view_->setFrame(nullptr);
  view_->release();
}

bool EditorView::SetContentScale(float scale) {
  IPlugViewContentScaleSupport* support = nullptr;
  if (view_->queryInterface(IPlugViewContentScaleSupport::iid,
                            reinterpret_cast<void**>(&support)) != kResultOk || !support) {
    return false;
  }
  const bool ok = support->setContentScaleFactor(scale) == kResultOk;
  support->release();
  return ok;
}

bool EditorView::Attach(void* parent, float contentScale, std::string* error) {
  if (view_->attached(parent, kPlatformTypeHWND) != kResultOk) {
    *error = "the editor did not open in the host window";
    return false;
  }
  // Set before scaling: when the scale is refused, Attach returns false with the view still
  // attached, and Remove must still call removed().
  attached_ = true;
  if (contentScale != 1.f && !SetContentScale(contentScale)) {
    *error = "the editor took no content scale";
    return false;
  }
  return true;
}

void EditorView::Remove() {
  if (!attached_) return;
  view_->removed();
  attached_ = false;
}

ViewRect EditorView::Size() const {
  ViewRect size;
  if (view_->getSize(&size) != kResultOk) return ViewRect();
  return size;
}

bool EditorView::Key(char16 character, int16 keyCode, int16 modifiers, bool release) {
  const tresult result = release ? view_->onKeyUp(character, keyCode, modifiers)
                                 : view_->onKeyDown(character, keyCode, modifiers);
  return result == kResultOk;
}

}  // namespace vst3host
