// The controls' tab stops, their places for a given size, and their first texts.
#include "window/Controls.h"

#include "window/WindowTexts.h"

namespace dorvane {

bool TakesTab(TControl control) {
    switch (control) {
    case TControl::prgFile:
    case TControl::lblDest:
    case TControl::stsInfo:
        return false;
    default:
        return true;
    }
}

std::array<TPlaced, 15> LayOut(int width, int height) {
    const int dx = width - DesignWidth;
    const int dy = height - DesignHeight;
    std::array<TPlaced, 15> placed{};
    std::size_t i = 0;
    for (const TControlPlace& p : Places) {
        TRect r = p.Design;
        if (p.Anchors & Right)
            (p.Anchors & Left) ? r.Width += dx : r.Left += dx;
        if (p.Anchors & Bottom)
            r.Height += dy;
        placed[i++] = {p.Control, r};
    }
    placed[i++] = {TControl::stsInfo, {0, height - StatusHeight, width, StatusHeight}};
    placed[i] = {TControl::prgFile,
                 {0, height - StatusHeight - ProgressHeight, width, ProgressHeight}};
    return placed;
}

std::string_view InitialText(TControl control) {
    switch (control) {
    case TControl::rdbPkg:
        return texts::PkgRadio;
    case TControl::rdbZL:
        return texts::ZlRadio;
    case TControl::lblDest:
        return texts::DestLabel;
    case TControl::edtPkg:
        return texts::DefaultArchive;
    case TControl::edtZL:
        return texts::DefaultZl;
    case TControl::btnPkg:
    case TControl::btnZL:
    case TControl::btnDest:
        return texts::Browse;
    case TControl::chkNoz:
        return texts::RawCopy;
    case TControl::chkShowAddr:
        return texts::ShowAddr;
    case TControl::btnUnPack:
        return texts::Unpack;
    default:
        return {};
    }
}

} // namespace dorvane
