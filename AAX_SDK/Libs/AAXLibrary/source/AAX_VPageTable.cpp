/*
 * Forwards page-table operations to two versions of a host interface, both looked up once in the
 * constructor. The number in a method's name is that of the host slot it calls: 3 to 11 go through
 * the first version, 12 to 19 through the second. The argument pointer is handed on as it came,
 * and the host's result is the method's result whenever the version is there.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VPageTable.h"

#include "AAX_SDK/Libs/AAXLibrary/source/AAX_ForwardCall.h"

// Both versions are asked of the host object itself, not the second of the first, so either can be
// present without the other. The queries give the proxy references of its own, which lets the
// creator release its reference once construction is over.
AAX_VPageTable::AAX_VPageTable(IACFUnknown* hostObject) {
  if (!hostObject) return;
  mPageTable.QueryFrom(hostObject, IID_AAX_PageTable_V1);
  mPageTableV2.QueryFrom(hostObject, IID_AAX_PageTable_V2);
}

// Releases every held host interface; defined here so that only the library calls the host.
AAX_VPageTable::~AAX_VPageTable() = default;

// Every operation answers -20009 when its version is missing.
AAX_Result AAX_VPageTable::ForwardV1Slot3(void* argument) {
  AAX_FORWARD(mPageTable, AAX_ERROR_UNIMPLEMENTED, Slot3(argument));
}
AAX_Result AAX_VPageTable::ForwardV1Slot4(void* argument) {
  AAX_FORWARD(mPageTable, AAX_ERROR_UNIMPLEMENTED, Slot4(argument));
}
AAX_Result AAX_VPageTable::ForwardV1Slot5(void* argument) {
  AAX_FORWARD(mPageTable, AAX_ERROR_UNIMPLEMENTED, Slot5(argument));
}
AAX_Result AAX_VPageTable::ForwardV1Slot6(void* argument) {
  AAX_FORWARD(mPageTable, AAX_ERROR_UNIMPLEMENTED, Slot6(argument));
}
AAX_Result AAX_VPageTable::ForwardV1Slot7(void* argument) {
  AAX_FORWARD(mPageTable, AAX_ERROR_UNIMPLEMENTED, Slot7(argument));
}
AAX_Result AAX_VPageTable::ForwardV1Slot8(void* argument) {
  AAX_FORWARD(mPageTable, AAX_ERROR_UNIMPLEMENTED, Slot8(argument));
}
AAX_Result AAX_VPageTable::ForwardV1Slot9(void* argument) {
  AAX_FORWARD(mPageTable, AAX_ERROR_UNIMPLEMENTED, Slot9(argument));
}
AAX_Result AAX_VPageTable::ForwardV1Slot10(void* argument) {
  AAX_FORWARD(mPageTable, AAX_ERROR_UNIMPLEMENTED, Slot10(argument));
}
AAX_Result AAX_VPageTable::ForwardV1Slot11(void* argument) {
  AAX_FORWARD(mPageTable, AAX_ERROR_UNIMPLEMENTED, Slot11(argument));
}
// From here on the second version's holder decides. With only the first version present,
// ForwardV1Slot11 still reaches the host while this method answers -20009, and HasFirstVersion is
// true all the same.
AAX_Result AAX_VPageTable::ForwardV2Slot12(void* argument) {
  AAX_FORWARD(mPageTableV2, AAX_ERROR_UNIMPLEMENTED, Slot12(argument));
}
AAX_Result AAX_VPageTable::ForwardV2Slot13(void* argument) {
  AAX_FORWARD(mPageTableV2, AAX_ERROR_UNIMPLEMENTED, Slot13(argument));
}
AAX_Result AAX_VPageTable::ForwardV2Slot14(void* argument) {
  AAX_FORWARD(mPageTableV2, AAX_ERROR_UNIMPLEMENTED, Slot14(argument));
}
AAX_Result AAX_VPageTable::ForwardV2Slot15(void* argument) {
  AAX_FORWARD(mPageTableV2, AAX_ERROR_UNIMPLEMENTED, Slot15(argument));
}
AAX_Result AAX_VPageTable::ForwardV2Slot16(void* argument) {
  AAX_FORWARD(mPageTableV2, AAX_ERROR_UNIMPLEMENTED, Slot16(argument));
}
AAX_Result AAX_VPageTable::ForwardV2Slot17(void* argument) {
  AAX_FORWARD(mPageTableV2, AAX_ERROR_UNIMPLEMENTED, Slot17(argument));
}
AAX_Result AAX_VPageTable::ForwardV2Slot18(void* argument) {
  AAX_FORWARD(mPageTableV2, AAX_ERROR_UNIMPLEMENTED, Slot18(argument));
}
// The holder and the slot number have to change together when an operation is added: slots 12 and
// up are called on mPageTableV2 throughout.
AAX_Result AAX_VPageTable::ForwardV2Slot19(void* argument) {
  AAX_FORWARD(mPageTableV2, AAX_ERROR_UNIMPLEMENTED, Slot19(argument));
}
