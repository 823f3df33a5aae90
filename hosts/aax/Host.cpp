/*
 * Wires up one host, lets a module register against it and reports what the module described. The
 * constructor gives the root object its answers and registers the classes, Register then passes
 * that root to the module, and the collections filled meanwhile are read back from the world as
 * text. The world owns the objects, and the member pointers only refer to them. The balance check
 * belongs at the end, because it gives up the references the host kept.
 */
#include "hosts/aax/Host.h"

#include <cstdio>
#include <sstream>

namespace aaxhost {

namespace {

// 'QxDn' for a value whose four bytes are printable characters.
std::string FourCharText(int32_t value) {
  // Unsigned, so the shifts bring in zeros: 0x5178446E yields 0x51, 0x78, 0x44 and 0x6E, which
  // read QxDn.
  const uint32_t bits = static_cast<uint32_t>(value);
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((bits >> shift) & 0xFF);
    // One unprintable byte rejects the whole value. Bytes from 0x80 up fail as well, whether char
    // is signed (negative) or unsigned (above 0x7E).
    if (c < 0x20 || c > 0x7E) return std::string();
    text += c;
  }
  return text + "'";
}

std::string PropertyText(int32_t id, int32_t value) {
  std::string text = std::to_string(id) + " = " + std::to_string(value);
  // These four properties are shown in hexadecimal only. Properties 11 to 14 keep the decimal and
  // gain the characters if printable, as in "11 = 1366836334 'QxDn'".
  if (id == 51 || id == 52 || id == 90 || id == 91) {
    return std::to_string(id) + " = " + HexText(static_cast<uint32_t>(value));
  }
  const std::string code = FourCharText(value);
  if (!code.empty() && (id == 11 || id == 12 || id == 13 || id == 14)) text += " " + code;
  return text;
}

void WriteComponent(std::ostringstream& out, const HostComponentDescriptor& component, int index) {
  out << "  component " << index << "\n";
  out << "    context fields:\n";
  for (const auto& field : component.fields) {
    out << "      " << field.index << " (offset " << field.index * 8 << "): " << field.declaration
        << "\n";
  }
  for (const auto& procedure : component.procedures) {
    out << "    process procedure: " << (procedure.procedure ? "registered" : "null")
        << ", properties:\n";
    // A procedure registered without a property map still gets its heading, and the loop goes on
    // to the next one.
    if (!procedure.properties) continue;
    for (const auto& property : procedure.properties->properties) {
      out << "      " << PropertyText(property.first, property.second) << "\n";
    }
  }
}

}  // namespace

std::string ResultText(Result result) {
  // Results from -29999 to 0 stay plain decimal. Others also show their bits, so -30000 becomes
  // "-30000 (0xFFFF8AD0)".
  if (result > -30000 && result <= 0) return std::to_string(result);
  return std::to_string(result) + " (" + HexText(static_cast<uint32_t>(result)) + ")";
}

Host::Host()
    : mRoot(&mWorld.Make<HostRoot>()),
      mFactory(&mWorld.Make<HostFactory>()),
      mDescriptionHost(&mWorld.Make<HostDescriptionHost>()),
      mHostDefinition(&mWorld.Make<HostDefinitionObject>()) {
  // Passing the owner makes a query on the root count its reference on the object handed out, not
  // on the root.
  mRoot->AnswerWith(ids::IID_Factory, mFactory->Face(), mFactory);
  mRoot->AnswerWith(ids::IID_DescHost, mDescriptionHost->Face(), mDescriptionHost);
  mRoot->AnswerWith(ids::IID_HostDef, mHostDefinition->Face(), mHostDefinition);
  RegisterDescriptionClasses(mWorld);
}

Result Host::Register(const Module& module, bool& definitionReceived) {
  Unknown* definition = nullptr;
  const Result result = module.Entries().registerPlugin(Root(), &definition);
  definitionReceived = definition != nullptr;
  // Gives back the reference that came with the pointer; without this the definition would stay
  // held. Only the flag leaves the function.
  if (definition) definition->Release();
  return result;
}

std::vector<HostCollection*> Host::Collections() const {
  std::vector<HostCollection*> collections;
  for (HostObject* object : mWorld.ObjectsOf("C")) {
    // Unchecked cast: it holds only while every object of kind "C" is a HostCollection.
    collections.push_back(static_cast<HostCollection*>(object));
  }
  return collections;
}

std::string Host::DescriptionText() const {
  std::ostringstream out;
  for (const HostCollection* collection : Collections()) {
    out << "package";
    for (const std::string& name : collection->packageNames) out << " \"" << name << "\"";
    // The upper 16 bits are the first number and the next two bytes the others: 0x00010203 prints
    // as 1.2.3.
    const uint32_t version = collection->packageVersion;
    out << ", manufacturer \"" << collection->manufacturer << "\", version " << HexText(version)
        << " (" << (version >> 16) << "." << ((version >> 8) & 0xFF) << "." << (version & 0xFF)
        << ")\n";
    for (const HostCollection::Effect& effect : collection->effects) {
      out << "effect \"" << effect.id << "\"\n";
      const HostEffectDescriptor* descriptor = effect.descriptor;
      if (!descriptor) continue;
      out << "  names:";
      for (const std::string& name : descriptor->names) out << " \"" << name << "\"";
      out << "\n  category:";
      for (uint32_t category : descriptor->categories) out << " " << category;
      out << "\n  create procedures:";
      for (const auto& procedure : descriptor->procedures) {
        out << " kind " << procedure.kind
            << (procedure.kind == 0   ? " (effect parameters)"
                : procedure.kind == 1 ? " (GUI)"
                                      : "");
      }
      out << "\n";
      int index = 1;
      for (const HostComponentDescriptor* component : descriptor->components) {
        WriteComponent(out, *component, index++);
      }
    }
  }
  return out.str();
}

std::vector<std::string> Host::FinishAndCheckBalance() {
  // Has to come first, or references kept by the host would be listed as if the module still held
  // them.
  mWorld.ReleaseKept();
  return mWorld.Unbalanced();
}

}  // namespace aaxhost
