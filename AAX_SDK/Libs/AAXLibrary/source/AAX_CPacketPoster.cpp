/*
 * Keeps one data packet per field index and sends the dirty ones to the controller. RegisterPacket
 * ties an identifier to a packet and a cloned handler, SetDirty marks packets by identifier, and
 * PostDirty has the handler fill each marked packet before sending it. The handler and packet
 * tables are shared by these calls and guarded by one mutex. Connect supplies the controller and
 * the owner; without a controller nothing is sent, and without an owner FillValuePacket fails.
 */
#include "AAX_SDK/Interfaces/AAX_CPacketPoster.h"

#include <cstring>

namespace {

// Sets the size and the buffer length together, so a stored value passes the size check in
// PostDirty. A bool arrives as int32_t, giving four bytes holding 1 or 0.
template <typename Value>
AAX_Result StoreValue(AAX_DataPacket& packet, Value value) {
  packet.mSize = sizeof(Value);
  packet.mData.resize(sizeof(Value), 0);
  std::memcpy(packet.mData.data(), &value, sizeof(Value));
  return AAX_SUCCESS;
}

}  // namespace

AAX_CPacketPoster::AAX_CPacketPoster() { AAX_CWin32Mutex::Create(&mMutex); }

AAX_CPacketPoster::~AAX_CPacketPoster() {
  {
    // The inner scope releases the lock before the mutex is destroyed. Handlers go first because
    // they hold raw pointers into the packets.
    AAX_CWin32MutexGuard guard(&mMutex);
    mHandlers.clear();
    mPackets.clear();
  }
  AAX_CWin32Mutex::Destroy(&mMutex);
}

AAX_Result AAX_CPacketPoster::RegisterPacket(const char* identifier, int32_t fieldIndex,
                                             const AAX_IPacketHandler& handler) {
  AAX_CWin32MutexGuard guard(&mMutex);
  AAX_DataPacket* packet = nullptr;
  // A negative index registers a handler with no packet, which SetDirty and PostDirty then pass
  // over.
  if (fieldIndex >= 0) {
    auto& slot = mPackets[static_cast<uint32_t>(fieldIndex)];
    // Identifiers registered for the same field share one packet, and the heap allocation keeps
    // its address fixed while the table grows.
    if (!slot) slot = std::make_unique<AAX_DataPacket>(static_cast<uint32_t>(fieldIndex));
    packet = slot.get();
  }
  mHandlers.emplace(identifier ? identifier : "",
                    Handler{packet, std::unique_ptr<AAX_IPacketHandler>(handler.Clone())});
  return AAX_SUCCESS;
}

AAX_Result AAX_CPacketPoster::SetDirty(const char* identifier, bool dirty) {
  AAX_CWin32MutexGuard guard(&mMutex);
  const auto range = mHandlers.equal_range(identifier ? identifier : "");
  for (auto entry = range.first; entry != range.second; ++entry) {
    if (entry->second.packet) entry->second.packet->mDirty = dirty;
  }
  return AAX_SUCCESS;
}

AAX_Result AAX_CPacketPoster::PostDirty() {
  AAX_CWin32MutexGuard guard(&mMutex);
  AAX_Result result = AAX_SUCCESS;
  for (auto& [identifier, entry] : mHandlers) {
    AAX_DataPacket* packet = entry.packet;
    if (!packet || !packet->mDirty) continue;
    const bool filled = entry.handler->Fill(identifier.c_str(), *packet) == AAX_SUCCESS;
    if (filled && mController && packet->mSize > 0 && packet->mSize <= packet->mData.size()) {
      result = mController->SendDataPacket(packet->mFieldIndex, packet->mData.data(), packet->mSize);
    }
    packet->mDirty = false;
  }
  return result;
}

AAX_Result AAX_CPacketPoster::FillValuePacket(const char* identifier, AAX_DataPacket& packet) const {
  AAX_IParameter* parameter = nullptr;
  if (!mOwner || mOwner->FindParameter(identifier, &parameter) != AAX_SUCCESS || !parameter) {
    return AAX_ERROR_NULL_OBJECT;
  }
  bool boolValue = false;
  // The first type the parameter answers to decides the stored format, so the order of these
  // attempts matters.
  if (parameter->GetValueAsBool(&boolValue)) return StoreValue<int32_t>(packet, boolValue ? 1 : 0);
  float floatValue = 0.0f;
  if (parameter->GetValueAsFloat(&floatValue)) return StoreValue(packet, floatValue);
  int32_t intValue = 0;
  if (parameter->GetValueAsInt32(&intValue)) return StoreValue(packet, intValue);
  double doubleValue = 0.0;
  if (parameter->GetValueAsDouble(&doubleValue)) return StoreValue(packet, doubleValue);
  return AAX_ERROR_NULL_OBJECT;
}

void AAX_CPacketPoster::Connect(AAX_IController* controller, const AAX_IPacketOwner* owner) {
  mController = controller;
  mOwner = owner;
}
