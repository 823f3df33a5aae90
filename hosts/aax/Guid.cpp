/*
 * Translates identifiers into short labels and labels back into identifiers. Both directions scan
 * one constant table, so a label taken from it leads back to the same identifier. An identifier
 * outside the table becomes braced hexadecimal text, which the reverse lookup does not understand.
 */
#include "hosts/aax/Guid.h"

#include <cstdio>

namespace aaxhost {

namespace {

struct NamedGuid {
  const char* label;
  Guid guid;
};

// Builds text and value from one token, so the label cannot drift from the constant: IID_GUI
// becomes {"IID_GUI", ids::IID_GUI}.
#define AAXHOST_NAMED(name) \
  { #name, ids::name }
const NamedGuid kNamedGuids[] = {
    AAXHOST_NAMED(IID_Unknown), AAXHOST_NAMED(IID_Factory),  AAXHOST_NAMED(CLS_HostSvc),
    AAXHOST_NAMED(IID_Trace),   AAXHOST_NAMED(IID_Diag),     AAXHOST_NAMED(IID_Assert),
    AAXHOST_NAMED(CLS_Coll),    AAXHOST_NAMED(IID_Coll),     AAXHOST_NAMED(CLS_EDesc),
    AAXHOST_NAMED(IID_EDesc),   AAXHOST_NAMED(IID_EDesc2),   AAXHOST_NAMED(CLS_CDesc),
    AAXHOST_NAMED(IID_CDesc),   AAXHOST_NAMED(IID_CDesc2),   AAXHOST_NAMED(IID_CDesc3),
    AAXHOST_NAMED(CLS_PMap),    AAXHOST_NAMED(IID_PMap),     AAXHOST_NAMED(IID_PMap2),
    AAXHOST_NAMED(IID_PMap3),   AAXHOST_NAMED(IID_DescHost), AAXHOST_NAMED(IID_HostDef),
    AAXHOST_NAMED(IID_Feature), AAXHOST_NAMED(IID_PlugDef),  AAXHOST_NAMED(IID_Ctl1),
    AAXHOST_NAMED(IID_Ctl2),    AAXHOST_NAMED(IID_Ctl3),     AAXHOST_NAMED(IID_Ctl4),
    AAXHOST_NAMED(IID_Ctl5),    AAXHOST_NAMED(IID_Auto),     AAXHOST_NAMED(IID_Tr1),
    AAXHOST_NAMED(IID_Tr2),     AAXHOST_NAMED(IID_PT1),      AAXHOST_NAMED(IID_PT2),
    AAXHOST_NAMED(CLS_PT),      AAXHOST_NAMED(IID_View1),    AAXHOST_NAMED(IID_View2),
    AAXHOST_NAMED(IID_Eff1),    AAXHOST_NAMED(IID_Eff2),     AAXHOST_NAMED(IID_Eff3),
    AAXHOST_NAMED(IID_Eff4),    AAXHOST_NAMED(IID_GUI),
};
#undef AAXHOST_NAMED

}  // namespace

std::string GuidText(const Guid& guid) {
  // Two braces, 32 digits and four hyphens make 38 characters, 39 with the terminator.
  char text[40];
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.d1), static_cast<unsigned>(guid.d2),
                static_cast<unsigned>(guid.d3), guid.d4[0], guid.d4[1], guid.d4[2], guid.d4[3],
                guid.d4[4], guid.d4[5], guid.d4[6], guid.d4[7]);
  return text;
}

std::string GuidLabel(const Guid& guid) {
  for (const NamedGuid& named : kNamedGuids) {
    if (named.guid == guid) return named.label;
  }
  // The fallback keeps unknown identifiers distinguishable instead of giving them all one label.
  return GuidText(guid);
}

// The match is exact, including case. On false, out keeps its earlier value, so the caller must
// check the result.
bool GuidOfLabel(const std::string& label, Guid& out) {
  for (const NamedGuid& named : kNamedGuids) {
    if (label == named.label) {
      out = named.guid;
      return true;
    }
  }
  return false;
}

}  // namespace aaxhost
