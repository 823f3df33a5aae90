// Packets of parameter data for numbered fields of the host's algorithm context: marked
// dirty when parameters change, filled by their handlers and handed to the host
// controller on request.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_CWin32Mutex.h"
#include "AAX_SDK/Interfaces/AAX_IController.h"
#include "AAX_SDK/Interfaces/AAX_IParameter.h"

struct AAX_DataPacket {
  explicit AAX_DataPacket(uint32_t fieldIndex) : mFieldIndex(fieldIndex) {}

  uint32_t mFieldIndex;
  bool mDirty = true;  // a new packet goes out at the next post
  uint32_t mSize = 0;  // valid data bytes
  std::vector<uint8_t> mData = std::vector<uint8_t>(8, 0);
};

class AAX_IPacketHandler {
 public:
  virtual ~AAX_IPacketHandler() = default;
  // A new copy, owned by the caller.
  virtual AAX_IPacketHandler* Clone() const = 0;
  // 0 when the packet now holds fresh data (at least one byte) and may be sent.
  virtual AAX_Result Fill(const char* identifier, AAX_DataPacket& packet) const = 0;
};

// What the dispatcher needs of the effect that owns it: the parameter of an identifier
// (0 and the parameter, or a failure result).
class AAX_IPacketOwner {
 public:
  virtual AAX_Result FindParameter(const char* identifier, AAX_IParameter** parameter) const = 0;

 protected:
  ~AAX_IPacketOwner() = default;
};

class AAX_CPacketPoster {
 public:
  AAX_CPacketPoster();
  ~AAX_CPacketPoster();
  AAX_CPacketPoster(const AAX_CPacketPoster&) = delete;
  AAX_CPacketPoster& operator=(const AAX_CPacketPoster&) = delete;

  // Adds a clone of the handler under the identifier. A field index of 0 or more attaches
  // the packet of that field (made on first use and shared by every identifier registered
  // for it); a negative one attaches none.
  AAX_Result RegisterPacket(const char* identifier, int32_t fieldIndex, const AAX_IPacketHandler& handler);
  // Marks the packet of every handler registered under the identifier.
  AAX_Result SetDirty(const char* identifier, bool dirty);
  // Fills and sends every dirty packet, visiting handlers in byte-wise order of their
  // identifiers; each visited dirty packet is clean afterwards, sent or not. The result of
  // the last send, or 0 when nothing was sent.
  AAX_Result PostDirty();
  // Fills a packet with the current value of the owner's parameter of that identifier.
  AAX_Result FillValuePacket(const char* identifier, AAX_DataPacket& packet) const;
  void Connect(AAX_IController* controller, const AAX_IPacketOwner* owner);

 private:
  struct Handler {
    AAX_DataPacket* packet;  // not owned; may be null
    std::unique_ptr<AAX_IPacketHandler> handler;
  };

  std::map<uint32_t, std::unique_ptr<AAX_DataPacket>> mPackets;
  std::multimap<std::string, Handler> mHandlers;
  AAX_IController* mController = nullptr;
  const AAX_IPacketOwner* mOwner = nullptr;
  AAX_CWin32Mutex* mMutex = nullptr;
};
