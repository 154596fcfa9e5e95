// The window's controls: who they are, where they stand, how they follow a resize, and their
// first texts.
#pragma once

#include <array>
#include <string_view>

namespace dorvane {

// The window's controls. The order is that of the keyboard: Tab goes through them as they are
// listed here (those that take it). The numbers are the native window's control identifiers.
enum class TControl : int {
    edtPkg = 101,
    btnUnPack,
    edtDest,
    memDebug,
    prgFile,
    btnPkg,
    btnDest,
    chkShowAddr,
    chkNoz,
    edtZL,
    btnZL,
    rdbPkg,
    rdbZL,
    lblDest,
    stsInfo,
    // The pane the window gains at its right: what the archive holds, chosen and previewed.
    chkKeep,
    chkAddNew,
    btnPack,
    btnTest,
    lblFilter,
    edtFilter,
    tvContents,
    pnlPreview,
};

// Every control, in the order of the keyboard.
inline constexpr std::array<TControl, 23> AllControls{
    TControl::edtPkg,    TControl::btnUnPack,  TControl::edtDest,   TControl::memDebug,
    TControl::prgFile,   TControl::btnPkg,     TControl::btnDest,   TControl::chkShowAddr,
    TControl::chkNoz,    TControl::edtZL,      TControl::btnZL,     TControl::rdbPkg,
    TControl::rdbZL,     TControl::lblDest,    TControl::stsInfo,   TControl::chkKeep,
    TControl::chkAddNew, TControl::btnPack,    TControl::btnTest,   TControl::lblFilter,
    TControl::edtFilter, TControl::tvContents, TControl::pnlPreview};

// Whether Tab stops at the control at all (a radio button only while it is the chosen one).
bool TakesTab(TControl control);

// The first controls' area as designed, and the smallest it may be made.
inline constexpr int DesignWidth = 648;
inline constexpr int DesignHeight = 471;
inline constexpr int MinWidth = 527;
inline constexpr int MinHeight = 243;
// The contents pane at their right, as designed. A window wider or narrower than designed shares
// the difference between the two areas, half each.
inline constexpr int PaneDesignWidth = 360;
// The whole client area, as designed and at its smallest: where the first area is at its own.
inline constexpr int WindowDesignWidth = DesignWidth + PaneDesignWidth;
inline constexpr int WindowMinWidth = WindowDesignWidth - 2 * (DesignWidth - MinWidth);
// Docked at the bottom: the status bar, and the progress bar just above it.
inline constexpr int StatusHeight = 19;
inline constexpr int ProgressHeight = 16;

struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

// The edges a control keeps its distance to when the window is resized. The pane's two halves
// share its height: the upper one takes half of a change (HalfBottom), the lower one moves by
// that half and takes the rest (HalfTop with Bottom).
enum TAnchor { Left = 1, Top = 2, Right = 4, Bottom = 8, HalfBottom = 16, HalfTop = 32 };

struct TControlPlace {
    TControl Control;
    TRect Design;
    int Anchors;
};

// The controls placed by their anchors (all but the two bars docked at the bottom).
inline constexpr std::array<TControlPlace, 13> Places{{
    {TControl::rdbPkg, {5, 10, 76, 17}, Left | Top},
    {TControl::rdbZL, {5, 40, 76, 17}, Left | Top},
    {TControl::lblDest, {5, 70, 78, 13}, Left | Top},
    {TControl::edtPkg, {90, 5, 393, 21}, Left | Top | Right},
    {TControl::edtZL, {90, 35, 392, 21}, Left | Top | Right},
    {TControl::edtDest, {90, 65, 393, 21}, Left | Top | Right},
    {TControl::btnPkg, {486, 5, 20, 21}, Top | Right},
    {TControl::btnZL, {486, 35, 20, 21}, Top | Right},
    {TControl::btnDest, {486, 65, 20, 21}, Top | Right},
    {TControl::chkNoz, {511, 10, 131, 17}, Top | Right},
    {TControl::chkShowAddr, {511, 40, 131, 16}, Top | Right},
    {TControl::btnUnPack, {511, 65, 131, 21}, Top | Right},
    {TControl::memDebug, {5, 95, 637, 336}, Left | Top | Right | Bottom},
}};

// The pane's controls, placed within the pane (its left edge is x = 0). The packing row sits
// under the option it goes with, the test button beside the pack button; each option takes a
// line of its own, so that no caption is cut at the window's smallest.
inline constexpr std::array<TControlPlace, 8> PanePlaces{{
    {TControl::chkKeep, {5, 10, 350, 17}, Left | Top | Right},
    {TControl::chkAddNew, {5, 35, 350, 17}, Left | Top | Right},
    {TControl::btnPack, {5, 58, 131, 21}, Left | Top},
    {TControl::btnTest, {141, 58, 93, 21}, Left | Top}, // fits the pane at its narrowest
    {TControl::lblFilter, {5, 92, 50, 13}, Left | Top},
    {TControl::edtFilter, {60, 88, 295, 21}, Left | Top | Right},
    {TControl::tvContents, {5, 118, 350, 132}, Left | Top | Right | HalfBottom},
    {TControl::pnlPreview, {5, 255, 350, 176}, Left | Right | HalfTop | Bottom},
}};

struct TPlaced {
    TControl Control;
    TRect Rect;
};

// Where every control stands in a client area of `width` x `height`: the anchored ones first,
// in the order of Places, then the status bar and the progress bar, then the pane's, in the
// order of PanePlaces. The bars span both areas.
// Without the pane (`pane` false), the first area takes the whole width and the pane's controls
// have no room.
std::array<TPlaced, AllControls.size()> LayOut(int width, int height, bool pane = true);
// The width of the first controls' area in a client area `width` wide; the pane has the rest.
int FirstAreaWidth(int width);

// The name a screen reader gives the control: its caption, or for an edit box its label's.
std::string_view AccessibleName(TControl control);
// The letter, upper-case, of the control's caption that Alt reaches it by (UTF-8), or none. An
// edit box is reached by its label's. Each is unique among the window's controls. The captions
// keep their texts as they stand: each face binds the letter as a shortcut and names it in a tip.
std::string_view Mnemonic(TControl control);
// The control Alt with its mnemonic reaches: a label's edit box, else the control itself.
TControl MnemonicTarget(TControl control);

// The text a control is made with: a caption, or an edit box's default; empty for the rest.
// The destination's default depends on the user's home, so the window model sets it.
std::string_view InitialText(TControl control);

} // namespace dorvane
