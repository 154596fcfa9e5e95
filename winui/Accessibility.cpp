// Accessible names set through the system's annotation service, for controls without captions.
#include "winui/Accessibility.h"

#include "platform/TextWindows.h"
#include "winui/Handles.h"

#include <initguid.h>

#include <oleacc.h>

namespace dorvane::win {

// Picks the controls whose accessible name is neither empty nor the same as their initial text,
// then attaches those names to the windows that the caller's lookup finds.
std::vector<std::pair<TControl, std::wstring>> NamesToGive() {
    std::vector<std::pair<TControl, std::wstring>> names;
    for (const TControl control : AllControls) {
        const std::string_view name = AccessibleName(control);
        if (!name.empty() && name != InitialText(control))
            names.emplace_back(control, Wide(name));
    }
    return names;
}

int GiveAccessibleNames(const std::function<HWND(TControl)>& control) {
    IAccPropServices* raw = nullptr;
    // Nothing here initializes COM, so the calling thread needs it ready beforehand; if creation
    // fails, no control is named.
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&raw))) ||
        raw == nullptr)
        return 0;
    const TCom<IAccPropServices> service(raw);
    int named = 0;
    for (const auto& [which, name] : NamesToGive()) {
        HWND window = control(which);
        // A control with no window, or one whose annotation fails, is skipped and the rest still
        // get names, so the count can be below the size of the list.
        if (window != nullptr &&
            SUCCEEDED(service->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT),
                                              CHILDID_SELF, PROPID_ACC_NAME, name.c_str())))
            ++named;
    }
    return named;
}

} // namespace dorvane::win
