// The interface id of the adapter's own interface, for the module and for the host tools.

#include "vst3/IDisplayValues.h"

namespace tidewell {

DEF_CLASS_IID(IDisplayValues)

} // namespace tidewell
