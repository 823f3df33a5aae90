/*
 * Passes the host's calls on to two targets: the interface-identity operations go to the
 * controlling unknown of mObject, the GUI operations to mGUI. Both are held by reference, so they
 * must outlive this object. The text given to the guard names the operation and should change
 * along with the method it stands in.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_CEffectGUIHostFace.h"

#include "AAX_SDK/Interfaces/AAX_HostBoundary.h"

using Face = AAX_CEffectGUIHostFace;

// Asking the controlling unknown, not mGUI, means a query through this face gets the same answer
// as one made on the object itself.
AAX_Result Face::QueryInterface(const ACFGuid& iid, void** out) {
  return AAX_GuardHostEntry("AAX_IACFEffectGUI::QueryInterface",
                            [&] { return mObject.ControllingUnknown()->QueryInterface(iid, out); });
}

// AddRef and Release return a count, not a result code, so they are called without the guard. The
// count belongs to the whole object, not to this face.
uint32_t Face::AddRef() { return mObject.ControllingUnknown()->AddRef(); }

uint32_t Face::Release() { return mObject.ControllingUnknown()->Release(); }

AAX_Result Face::Initialize(IACFUnknown* hostObject) {
  return AAX_GuardHostEntry("AAX_IACFEffectGUI::Initialize", [&] { return mGUI.Initialize(hostObject); });
}

AAX_Result Face::Uninitialize() {
  return AAX_GuardHostEntry("AAX_IACFEffectGUI::Uninitialize", [&] { return mGUI.Uninitialize(); });
}

AAX_Result Face::OnHostNotification(int32_t type, void* data, uint32_t size) {
  return AAX_GuardHostEntry("AAX_IACFEffectGUI::OnHostNotification",
                            [&] { return mGUI.OnHostNotification(type, data, size); });
}

AAX_Result Face::AttachViewContainer(IACFUnknown* viewContainer) {
  return AAX_GuardHostEntry("AAX_IACFEffectGUI::AttachViewContainer",
                            [&] { return mGUI.AttachViewContainer(viewContainer); });
}

AAX_Result Face::GetViewSize(AAX_Point* size) const {
  return AAX_GuardHostEntry("AAX_IACFEffectGUI::GetViewSize", [&] { return mGUI.GetViewSize(size); });
}

// Reserved slots are forwarded like the others, so the answer is the GUI's own.
AAX_Result Face::ReservedSlot8() {
  return AAX_GuardHostEntry("AAX_IACFEffectGUI::ReservedSlot8", [&] { return mGUI.ReservedSlot8(); });
}

AAX_Result Face::ReservedSlot9() {
  return AAX_GuardHostEntry("AAX_IACFEffectGUI::ReservedSlot9", [&] { return mGUI.ReservedSlot9(); });
}

AAX_Result Face::OnParameterChanged(const char* id) {
  return AAX_GuardHostEntry("AAX_IACFEffectGUI::OnParameterChanged",
                            [&] { return mGUI.OnParameterChanged(id); });
}

AAX_Result Face::ReservedSlot11() {
  return AAX_GuardHostEntry("AAX_IACFEffectGUI::ReservedSlot11", [&] { return mGUI.ReservedSlot11(); });
}

AAX_Result Face::SetParameterHighlight(const char* id, bool highlighted, int32_t colour) {
  return AAX_GuardHostEntry("AAX_IACFEffectGUI::SetParameterHighlight",
                            [&] { return mGUI.SetParameterHighlight(id, highlighted, colour); });
}
