#include "src/plugin/Utils.h"

#if defined(__ANDROID__)
#include <sys/system_properties.h>
#endif

namespace pagelift::plugin {

// The one platform switch of the library: the app's sources are one set for
// every platform, and only Android has a build fingerprint.
std::string Utils::BuildFingerprint()
{
#if defined(__ANDROID__)
    char value[PROP_VALUE_MAX] = {};
    __system_property_get("ro.build.fingerprint", value);
    return value;
#else
    return {};
#endif
}

} // namespace pagelift::plugin
