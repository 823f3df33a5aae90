/*
 * Gets the component factory from a host object in two ways: the first function throws a result
 * code when the query fails, while the second answers an empty reference for its caller to test.
 */
#include "AAX_SDK/Interfaces/AAX_InterfaceRef.h"

AAX_InterfaceRef<AAX_IACFComponentFactory> AAX_QueryComponentFactory(IACFUnknown* hostObject) {
  if (!hostObject) throw kACFRaisedNullHostObject;
  AAX_InterfaceRef<AAX_IACFComponentFactory> factory;
  const AAX_Result result = factory.QueryFrom(hostObject, IID_AAX_ComponentFactory);
  if (result != AAX_SUCCESS) throw result;
  return factory;
}

AAX_InterfaceRef<AAX_IACFComponentFactory> AAX_ComponentFactoryOrNone(IACFUnknown* root) {
  AAX_InterfaceRef<AAX_IACFComponentFactory> factory;
  if (factory.QueryFrom(root, IID_AAX_ComponentFactory) != AAX_SUCCESS) return factory;
  factory.Checked();
  return factory;
}
