// The controls' tab stops, their places for a given size, and their first texts.
#include "window/Controls.h"

#include "window/WindowTexts.h"

namespace dorvane {

// Answers what a face needs to build its controls from constant tables and switches alone; no
// state is kept, so the calls may come in any order. LayOut splits the width with FirstAreaWidth,
// then has Anchored shift the designed rectangles by how far their area differs from its designed
// size. AccessibleName falls back on InitialText where the caption is name enough, and
// MnemonicTarget leads a label's letter on to its edit box. A control without a case takes the
// default branch, so here it would be a tab stop.
bool TakesTab(TControl control) {
    switch (control) {
    case TControl::prgFile:
    case TControl::lblDest:
    case TControl::stsInfo:
    case TControl::lblFilter:
        return false;
    default:
        return true;
    }
}

namespace {

// A control's designed place moved and stretched by a change of its area's size.
TRect Anchored(const TControlPlace& p, int dx, int dy) {
    TRect r = p.Design;
    // With both side edges kept the control stretches; with Right alone it moves at its designed
    // width.
    if (p.Anchors & Right)
        (p.Anchors & Left) ? r.Width += dx : r.Left += dx;
    // The pane's two halves must use this same rounded half, or the gap between them would change.
    // For dy = 5 it is 2: the tree ends at 252 instead of 250, the preview starts at 257 instead
    // of 255 and grows by the other 3, ending at 436.
    const int half = dy / 2;
    if (p.Anchors & HalfTop)
        r.Top += half;
    if (p.Anchors & HalfBottom)
        r.Height += half;
    else if (p.Anchors & Bottom)
        r.Height += (p.Anchors & HalfTop) ? dy - half : dy;
    return r;
}

} // namespace

// At 1009 wide the first area stays 648 and the pane gets 361; at 1007 the first area gives up the
// pixel, 647 and 360. Plain division would round both toward zero.
int FirstAreaWidth(int width) {
    const int extra = width - WindowDesignWidth;
    // Halved toward minus infinity, so that each pixel of a change goes to one area only.
    return DesignWidth + (extra >= 0 ? extra / 2 : -((1 - extra) / 2));
}

std::array<TPlaced, AllControls.size()> LayOut(int width, int height, bool pane) {
    const int first = pane ? FirstAreaWidth(width) : width;
    const int dx = first - DesignWidth;
    const int paneDx = width - first - PaneDesignWidth;
    const int dy = height - DesignHeight;
    std::array<TPlaced, AllControls.size()> placed{};
    std::size_t i = 0;
    for (const TControlPlace& p : Places)
        placed[i++] = {p.Control, Anchored(p, dx, dy)};
    placed[i++] = {TControl::stsInfo, {0, height - StatusHeight, width, StatusHeight}};
    placed[i++] = {TControl::prgFile,
                   {0, height - StatusHeight - ProgressHeight, width, ProgressHeight}};
    for (const TControlPlace& p : PanePlaces) {
        TRect r = pane ? Anchored(p, paneDx, dy) : TRect{};
        r.Left += first;
        placed[i++] = {p.Control, r};
    }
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
    case TControl::chkKeep:
        return texts::Keep;
    case TControl::chkAddNew:
        return texts::AddNew;
    case TControl::btnPack:
        return texts::Pack;
    case TControl::btnTest:
        return texts::Test;
    case TControl::lblFilter:
        return texts::FilterLabel;
    default:
        return {};
    }
}

// The three browse buttons share one caption, so each is named here by what it browses for.
std::string_view AccessibleName(TControl control) {
    switch (control) {
    case TControl::edtPkg:
        return texts::PkgBoxName;
    case TControl::edtZL:
        return texts::ZlBoxName;
    case TControl::edtDest:
        return texts::DestDialogTitle;
    case TControl::btnPkg:
        return texts::BrowsePkgName;
    case TControl::btnZL:
        return texts::BrowseZlName;
    case TControl::btnDest:
        return texts::BrowseDestName;
    case TControl::memDebug:
        return texts::LogName;
    case TControl::prgFile:
        return texts::ProgressName;
    case TControl::stsInfo:
        return texts::StatusName;
    case TControl::btnPack:
        return texts::PackName;
    case TControl::edtFilter:
    case TControl::lblFilter:
        return texts::FilterName;
    case TControl::tvContents:
        return texts::ContentsName;
    case TControl::pnlPreview:
        return texts::PreviewName;
    case TControl::rdbPkg:
        return texts::PkgBoxName;
    case TControl::rdbZL:
        return texts::ZlBoxName;
    case TControl::lblDest:
        return texts::DestDialogTitle;
    default:
        return InitialText(control);
    }
}

std::string_view Mnemonic(TControl control) {
    switch (control) {
    case TControl::rdbPkg:
        return "K";
    case TControl::rdbZL:
        return "Z";
    case TControl::lblDest:
        return "В";
    case TControl::chkNoz:
        return "Н";
    case TControl::chkShowAddr:
        return "П";
    case TControl::btnUnPack:
        return "Р";
    case TControl::chkKeep:
        return "З";
    case TControl::chkAddNew:
        return "Д";
    case TControl::btnPack:
        return "У";
    case TControl::btnTest:
        return "Т";
    case TControl::lblFilter:
        return "Ф";
    default:
        return {};
    }
}

// Only the two labels pass the key on; a radio button keeps it, so its letter does not lead to the
// edit box beside it.
TControl MnemonicTarget(TControl control) {
    switch (control) {
    case TControl::lblDest:
        return TControl::edtDest;
    case TControl::lblFilter:
        return TControl::edtFilter;
    default:
        return control;
    }
}

} // namespace dorvane
