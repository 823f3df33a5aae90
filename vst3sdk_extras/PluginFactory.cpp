/*
 * Keeps the list of classes a host can browse and creates objects from it. Registration turns each
 * description into one entry holding an 8-bit and a UTF-16 form, so the class-info getters only
 * copy from the entry at an index. Creation instead finds the entry by class identifier and calls
 * its create function with the stored context. Entries stay in registration order, and the factory
 * deletes itself when its last reference is released.
 */
#include "vst3sdk_extras/PluginFactory.h"

#include <cstring>

namespace Steinberg {

CPluginFactory* gPluginFactory = nullptr;

namespace {

// Copies at most size - 1 units and zeroes the rest of the field.
template <typename Char>
void CopyField(Char* field, const Char* text, int size) {
  // Zeroing first guarantees a terminator: a field of 64 takes at most 63 units. Null text leaves
  // it empty.
  std::memset(field, 0, sizeof(Char) * static_cast<size_t>(size));
  if (!text) return;
  for (int i = 0; i < size - 1 && text[i] != 0; ++i) field[i] = text[i];
}

// UTF-16 to UTF-8 into a field of `size` bytes, cut at a character boundary.
void NarrowField(char8* field, const char16* text, int size) {
  std::memset(field, 0, static_cast<size_t>(size));
  if (!text) return;
  int out = 0;
  for (int i = 0; text[i] != 0; ++i) {
    uint32 code = static_cast<uint16>(text[i]);
    // Reading the next unit is within bounds because the current one is not the terminator; a
    // terminator there fails the range test. An unpaired surrogate falls through to the three-byte
    // form.
    if (code >= 0xD800 && code < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which is written below as
      // F0 9F 98 80.
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint16>(text[i + 1]) - 0xDC00);
      ++i;
    }
    char8 bytes[4];
    int count = 0;
    if (code < 0x80) {
      bytes[count++] = static_cast<char8>(code);
    } else if (code < 0x800) {
      // For example, U+00FC becomes C3 BC: the top bits give 3, the low six give 0x3C.
      bytes[count++] = static_cast<char8>(0xC0 | (code >> 6));
      bytes[count++] = static_cast<char8>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      bytes[count++] = static_cast<char8>(0xE0 | (code >> 12));
      bytes[count++] = static_cast<char8>(0x80 | ((code >> 6) & 0x3F));
      bytes[count++] = static_cast<char8>(0x80 | (code & 0x3F));
    } else {
      bytes[count++] = static_cast<char8>(0xF0 | (code >> 18));
      bytes[count++] = static_cast<char8>(0x80 | ((code >> 12) & 0x3F));
      bytes[count++] = static_cast<char8>(0x80 | ((code >> 6) & 0x3F));
      bytes[count++] = static_cast<char8>(0x80 | (code & 0x3F));
    }
    // One byte is reserved for the terminator. With size 64 and 62 bytes written, a two-byte
    // character ends the copy, and nothing after it is tried, even if shorter.
    if (out + count > size - 1) return;
    std::memcpy(field + out, bytes, static_cast<size_t>(count));
    out += count;
  }
}

}  // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : mFactoryInfo(info) {}

CPluginFactory::~CPluginFactory() {
  // Clears the global only if it still points here, so destroying another factory leaves it alone.
  if (gPluginFactory == this) gPluginFactory = nullptr;
}

// ---- Registration ----

bool CPluginFactory::registerClass(const PClassInfo* info, CreateInstanceFunc createFunc,
                                   void* context) {
  if (!info) return false;
  // Fills the fields the short form lacks with zero flags and null strings, then takes the same
  // path as the extended form.
  PClassInfo2 info2(info->cid, info->cardinality, info->category, info->name, 0, nullptr,
                    nullptr, nullptr, nullptr);
  return registerClass(&info2, createFunc, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateInstanceFunc createFunc,
                                   void* context) {
  if (!info) return false;
  ClassEntry entry{*info, PClassInfoW(), createFunc, context};
  entry.info16.fromAscii(*info);
  return addEntry(entry);
}

bool CPluginFactory::registerClass(const PClassInfoW* info, CreateInstanceFunc createFunc,
                                   void* context) {
  if (!info) return false;
  // Category and subcategories are 8-bit in both forms and are copied directly; the UTF-16 texts
  // are converted. The identifier must be filled in too, since duplicate checks and lookup use the
  // 8-bit form.
  ClassEntry entry{PClassInfo2(), *info, createFunc, context};
  PClassInfo2& info8 = entry.info8;
  std::memcpy(info8.cid, info->cid, sizeof(TUID));
  info8.cardinality = info->cardinality;
  CopyField(info8.category, info->category, PClassInfo::kCategorySize);
  NarrowField(info8.name, info->name, PClassInfo::kNameSize);
  info8.classFlags = info->classFlags;
  CopyField(info8.subCategories, info->subCategories, PClassInfo2::kSubCategoriesSize);
  NarrowField(info8.vendor, info->vendor, PClassInfo2::kVendorSize);
  NarrowField(info8.version, info->version, PClassInfo2::kVersionSize);
  NarrowField(info8.sdkVersion, info->sdkVersion, PClassInfo2::kVersionSize);
  return addEntry(entry);
}

bool CPluginFactory::addEntry(const ClassEntry& entry) {
  // createInstance calls the function without a null check, so it is refused here. For a repeated
  // identifier the first registration wins.
  if (!entry.createFunc || isRegistered(entry.info8.cid)) return false;
  mClasses.push_back(entry);
  return true;
}

bool CPluginFactory::isRegistered(const TUID cid) const { return findEntry(cid) != nullptr; }

void CPluginFactory::removeAllClasses() { mClasses.clear(); }

// The pointer goes into the vector, so it is valid only until a class is added or the list is
// cleared.
const CPluginFactory::ClassEntry* CPluginFactory::entryAt(int32 index) const {
  if (index < 0 || index >= static_cast<int32>(mClasses.size())) return nullptr;
  return &mClasses[static_cast<size_t>(index)];
}

const CPluginFactory::ClassEntry* CPluginFactory::findEntry(const char* cid) const {
  if (!cid) return nullptr;
  for (const ClassEntry& entry : mClasses) {
    // Identifiers are raw bytes that may contain zeros, so they are compared at full length, not
    // as strings.
    if (std::memcmp(entry.info8.cid, cid, sizeof(TUID)) == 0) return &entry;
  }
  return nullptr;
}

// ---- FUnknown ----

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (iid && (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
              FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
              FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) ||
              FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid))) {
    // The caller receives its own reference and must release it.
    addRef();
    *obj = static_cast<IPluginFactory3*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef() { return ++mRefCount; }

uint32 PLUGIN_API CPluginFactory::release() {
  // The count is kept in a local because the member is gone after the delete.
  const uint32 count = --mRefCount;
  if (count == 0) delete this;
  return count;
}

// ---- Factory ----

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
  if (!info) return kInvalidArgument;
  *info = mFactoryInfo;
  return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() { return static_cast<int32>(mClasses.size()); }

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  const ClassEntry* entry = entryAt(index);
  if (!info || !entry) return kInvalidArgument;
  std::memcpy(info->cid, entry->info8.cid, sizeof(TUID));
  info->cardinality = entry->info8.cardinality;
  CopyField(info->category, entry->info8.category, PClassInfo::kCategorySize);
  CopyField(info->name, entry->info8.name, PClassInfo::kNameSize);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  const ClassEntry* entry = entryAt(index);
  if (!info || !entry) return kInvalidArgument;
  *info = entry->info8;
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  const ClassEntry* entry = entryAt(index);
  if (!info || !entry) return kInvalidArgument;
  *info = entry->info16;
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!iid) return kInvalidArgument;
  const ClassEntry* entry = findEntry(cid);
  // A null class identifier also ends here, as findEntry returns null for it.
  if (!entry) return kNoInterface;
  FUnknown* instance = entry->createFunc(entry->context);
  if (!instance) return kOutOfMemory;
  const tresult result = instance->queryInterface(iid, obj);
  // Drops the creation reference. After a successful query the caller's reference keeps the object
  // alive; after a failed one this release lets it go.
  instance->release();
  if (result != kResultOk) {
    *obj = nullptr;
    return kNoInterface;
  }
  return kResultOk;
}

// The host context is not kept, and the host is told so by the result.
tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown*) { return kNotImplemented; }

}  // namespace Steinberg
