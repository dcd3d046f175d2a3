#pragma once

#include <functional>

#include "adapter/driver_library/CDriverLibrary.h"
#include "adapter/driver_library/CLinkSettings.h"

// The calls that configure the adapter's next link, answered the way the
// driver keeps them: into the CLinkSettings of the backend's open session.
// What each argument means is read here once, for every backend.
class CLinkSettingsCalls : public CDriverLibrary {
public:
#define ZARNWELL_LINK_SETTINGS_DECLARE(result, name, params, args) result name params final;
    ZARNWELL_LINK_SETTINGS_FUNCTIONS(ZARNWELL_LINK_SETTINGS_DECLARE)
#undef ZARNWELL_LINK_SETTINGS_DECLARE

protected:
    // Runs `use` on the settings of the open session, under the backend's own
    // lock; false, without running it, when no session is open.
    virtual bool WithSettings(const std::function<void(CLinkSettings&)>& use) = 0;
};
