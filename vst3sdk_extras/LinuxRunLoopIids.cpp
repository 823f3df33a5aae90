// The identifiers of the Linux run-loop interfaces, which the packaged subset declares
// without defining. Plug-in and host side both need them.
#include "pluginterfaces/gui/iplugview.h"

#if SMTG_OS_LINUX
namespace Steinberg {
namespace Linux {

DEF_CLASS_IID(IEventHandler)
DEF_CLASS_IID(ITimerHandler)
DEF_CLASS_IID(IRunLoop)

}  // namespace Linux
}  // namespace Steinberg
#endif
