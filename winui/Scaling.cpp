// The dots per inch of the system and of a window, and the designed places and metrics at them.
#include "winui/Scaling.h"

namespace dorvane::win {

namespace {

// Where the window's DPI is kept on it.
constexpr const wchar_t* DpiProperty = L"DorvaneDpi";

// The calls that know of a DPI per window came with Windows 10 (1607): looked up as the program
// runs, so that an older system still starts it, at the system's one DPI.
template <class TFunction> TFunction UserCall(const char* name) {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    if (user == nullptr)
        return nullptr;
    // Through the generic function type, which converts to any other without a warning.
    return reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(GetProcAddress(user, name)));
}

using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TGetDpiForSystem = UINT(WINAPI*)();
using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
using TSystemParametersInfoForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// The screen's DPI as older systems tell it: one for the whole session.
int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr)
        return DesignDpi;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : DesignDpi;
}

// A designed edge, scaled; one on the area's far side stays there.
int ScaledEdge(int design, int designEnd, int end, int dpi) {
    return design == designEnd ? end : Scaled(design, dpi);
}

} // namespace

int Scaled(int design, int dpi) {
    return MulDiv(design, dpi, DesignDpi);
}

int SystemDpi() {
    static const auto call = UserCall<TGetDpiForSystem>("GetDpiForSystem");
    if (call != nullptr)
        if (const UINT dpi = call(); dpi > 0)
            return static_cast<int>(dpi);
    return ScreenDpi();
}

int DpiOf(HWND window) {
    HWND top = window == nullptr ? nullptr : GetAncestor(window, GA_ROOT);
    if (top != nullptr)
        if (const auto kept = reinterpret_cast<INT_PTR>(GetPropW(top, DpiProperty)); kept > 0)
            return static_cast<int>(kept);
    static const auto call = UserCall<TGetDpiForWindow>("GetDpiForWindow");
    if (call != nullptr && window != nullptr)
        if (const UINT dpi = call(window); dpi > 0)
            return static_cast<int>(dpi);
    return SystemDpi();
}

void KeepDpi(HWND topLevel, int dpi) {
    SetPropW(topLevel, DpiProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(dpi)));
}

void ForgetDpi(HWND topLevel) {
    RemovePropW(topLevel, DpiProperty);
}

int MetricFor(int index, int dpi) {
    static const auto call = UserCall<TGetSystemMetricsForDpi>("GetSystemMetricsForDpi");
    if (call != nullptr)
        return call(index, static_cast<UINT>(dpi));
    return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

bool NonClientMetricsFor(NONCLIENTMETRICSW& metrics, int dpi) {
    metrics = {};
    metrics.cbSize = sizeof metrics;
    static const auto call = UserCall<TSystemParametersInfoForDpi>("SystemParametersInfoForDpi");
    if (call != nullptr &&
        call(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi)))
        return true;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return false;
    // The system's fonts are given at its own DPI.
    const int system = SystemDpi();
    for (LOGFONTW* font : {&metrics.lfCaptionFont, &metrics.lfSmCaptionFont, &metrics.lfMenuFont,
                           &metrics.lfStatusFont, &metrics.lfMessageFont})
        font->lfHeight = MulDiv(font->lfHeight, dpi, system);
    return true;
}

SIZE OuterSizeFor(int width, int height, DWORD style, DWORD exStyle, int dpi) {
    RECT r{0, 0, width, height};
    static const auto call = UserCall<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
    if (call == nullptr || !call(&r, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return {r.right - r.left, r.bottom - r.top};
}

std::array<TPlaced, AllControls.size()> ScaledLayOut(int width, int height, int dpi) {
    const int designWidth = MulDiv(width, DesignDpi, dpi);
    const int designHeight = MulDiv(height, DesignDpi, dpi);
    std::array<TPlaced, AllControls.size()> placed = LayOut(designWidth, designHeight);
    for (TPlaced& p : placed) {
        const TRect d = p.Rect;
        const int left = Scaled(d.Left, dpi);
        const int top = Scaled(d.Top, dpi);
        // Edges scaled, not sizes: two controls that meet at 100% meet at every scale.
        const int right = ScaledEdge(d.Left + d.Width, designWidth, width, dpi);
        const int bottom = ScaledEdge(d.Top + d.Height, designHeight, height, dpi);
        p.Rect = {left, top, right - left, bottom - top};
    }
    return placed;
}

} // namespace dorvane::win
