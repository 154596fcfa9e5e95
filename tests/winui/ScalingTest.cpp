// The native window at 100, 125, 150 and 200%: the designed places scaled, fonts and images
// made for the DPI, and every caption whole, both as laid out and in a real window moved to
// another DPI.
#include "winui/Scaling.h"
#include "platform/TextWindows.h"
#include "tests/winui/WindowDriving.h"
#include "winui/TextMeasure.h"
#include "winui/WindowFonts.h"

#include <commctrl.h>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::win;
using namespace dorvane::win::test;

namespace {

constexpr int Dpis[] = {96, 120, 144, 192};

bool Overlap(const TRect& a, const TRect& b) {
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

std::string Show(const TRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width) +
           "x" + std::to_string(r.Height);
}

TEST(Scaling, DesignedLengthsScaleToTheNearestPixel) {
    const struct {
        int Design, Dpi, Expected;
    } table[] = {{11, 96, 11},  {11, 120, 14}, {11, 144, 17},     {11, 192, 22}, {13, 120, 16},
                 {21, 144, 32}, {17, 120, 21}, {1008, 144, 1512}, {0, 192, 0}};
    for (const auto& row : table)
        EXPECT_EQ(Scaled(row.Design, row.Dpi), row.Expected) << row.Design << " at " << row.Dpi;
}

// The client area at each DPI, as designed and at its smallest, and a size in between.
TEST(Scaling, TheLayoutIsTheDesignedOneScaledAndNothingMeetsThatDidNotAt100) {
    for (const auto& [width, height] :
         {std::pair{WindowDesignWidth, DesignHeight}, std::pair{WindowMinWidth, MinHeight},
          std::pair{WindowDesignWidth + 101, DesignHeight + 37}}) {
        const auto designed = LayOut(width, height);
        for (const int dpi : Dpis) {
            SCOPED_TRACE(testing::Message() << width << "x" << height << " at " << dpi);
            const int w = Scaled(width, dpi), h = Scaled(height, dpi);
            const auto placed = ScaledLayOut(w, h, dpi);
            ASSERT_EQ(placed.size(), designed.size());
            for (std::size_t i = 0; i < placed.size(); ++i) {
                const TRect d = designed[i].Rect, p = placed[i].Rect;
                SCOPED_TRACE(testing::Message() << static_cast<int>(placed[i].Control) << " "
                                                << Show(p) << " from " << Show(d));
                EXPECT_EQ(placed[i].Control, designed[i].Control);
                // Each edge where the design's lands at this scale, within the rounding.
                EXPECT_LE(std::abs(p.Left - d.Left * dpi / 96), 1);
                EXPECT_LE(std::abs(p.Top - d.Top * dpi / 96), 1);
                EXPECT_LE(std::abs(p.Left + p.Width - (d.Left + d.Width) * dpi / 96), 1);
                EXPECT_LE(std::abs(p.Top + p.Height - (d.Top + d.Height) * dpi / 96), 1);
                // Inside the client area; what reached its edge at 100% reaches it still.
                EXPECT_GE(p.Left, 0);
                EXPECT_LE(p.Left + p.Width, w);
                EXPECT_LE(p.Top + p.Height, h);
                EXPECT_EQ(d.Left + d.Width == width, p.Left + p.Width == w);
                EXPECT_EQ(d.Top + d.Height == height, p.Top + p.Height == h);
                for (std::size_t j = i + 1; j < placed.size(); ++j)
                    if (!Overlap(designed[i].Rect, designed[j].Rect)) {
                        EXPECT_FALSE(Overlap(p, placed[j].Rect))
                            << static_cast<int>(placed[j].Control) << " " << Show(placed[j].Rect);
                    }
            }
            if (dpi == 96) {
                for (std::size_t i = 0; i < placed.size(); ++i)
                    EXPECT_EQ(placed[i].Rect, designed[i].Rect);
            }
        }
    }
}

// The captions and what each needs beside its text: a check box's or a radio button's box, a
// push button's frame.
enum class TKind { Label, Check, Push };
const struct {
    TControl Control;
    TKind Kind;
} Captions[] = {
    {TControl::rdbPkg, TKind::Check},    {TControl::rdbZL, TKind::Check},
    {TControl::lblDest, TKind::Label},   {TControl::btnPkg, TKind::Push},
    {TControl::btnZL, TKind::Push},      {TControl::btnDest, TKind::Push},
    {TControl::chkNoz, TKind::Check},    {TControl::chkShowAddr, TKind::Check},
    {TControl::btnUnPack, TKind::Push},  {TControl::chkKeep, TKind::Check},
    {TControl::chkAddNew, TKind::Check}, {TControl::btnPack, TKind::Push},
    {TControl::btnTest, TKind::Push},    {TControl::lblFilter, TKind::Label},
};

int LineHeight(HWND control) {
    HDC dc = GetDC(control);
    HGDIOBJ was =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, was);
    ReleaseDC(control, dc);
    return static_cast<int>(metrics.tmHeight);
}

// How many pixels a caption needs beyond its control's width: its text and, beside it, a check
// box's or a radio button's box, or a push button's frame (negative: room to spare).
int Overflow(HWND control, TKind kind, int dpi) {
    const int text = TTextMeasure(control).Width(TextOf(control));
    const int beside = kind == TKind::Check  ? MetricFor(SM_CXMENUCHECK, dpi) + Scaled(4, dpi)
                       : kind == TKind::Push ? 2 * MetricFor(SM_CXEDGE, dpi) + Scaled(4, dpi)
                                             : 0;
    return text + beside - PlaceOf(control).right;
}

LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return font;
}

// The window, at its designed size, told it is now on a screen of `dpi`, with the place the
// system would suggest: its client area's size in inches kept, at the same top-left corner. (The
// tests' program does not declare itself aware of DPIs, so that its frame stays as it is.)
RECT MoveToDpi(TMainWindow& window, int dpi) {
    RECT client{}, outer{};
    GetClientRect(window.Handle(), &client);
    GetWindowRect(window.Handle(), &outer);
    const RECT suggested{outer.left, outer.top,
                         outer.right + Scaled(WindowDesignWidth, dpi) - client.right,
                         outer.bottom + Scaled(DesignHeight, dpi) - client.bottom};
    SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    return suggested;
}

TEST(ScaledWindow, MovedToEachDpiItTakesTheSuggestedPlaceAndItsControlsGrowAndFit) {
    TBoxLog boxes;
    TMainWindow form(TestServices(boxes));
    ASSERT_EQ(form.Dpi(), 96); // the tests' own prefix is at 100%
    std::vector<int> over96;
    for (const auto& caption : Captions)
        over96.push_back(Overflow(form.Control(caption.Control), caption.Kind, 96));
    const auto at96 = [&] {
        std::vector<RECT> places;
        for (const TControl control : AllControls)
            places.push_back(PlaceOf(form.Control(control)));
        return places;
    }();
    // Up the scales and back to 100%, where the window is as it was made.
    for (const int dpi : {120, 144, 192, 96}) {
        SCOPED_TRACE(testing::Message() << "at " << dpi);
        const RECT suggested = MoveToDpi(form, dpi);
        EXPECT_EQ(form.Dpi(), dpi);
        RECT outer{};
        GetWindowRect(form.Handle(), &outer);
        EXPECT_TRUE(outer.left == suggested.left && outer.top == suggested.top &&
                    outer.right == suggested.right && outer.bottom == suggested.bottom);
        RECT client{};
        GetClientRect(form.Handle(), &client);
        EXPECT_EQ(client.right, Scaled(WindowDesignWidth, dpi));
        EXPECT_EQ(client.bottom, Scaled(DesignHeight, dpi));

        // Every control where the scaled layout puts it, grown with the scale.
        const auto placed = ScaledLayOut(client.right, client.bottom, dpi);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const RECT place = PlaceOf(form.Control(placed[i].Control));
            const TRect& r = placed[i].Rect;
            SCOPED_TRACE(static_cast<int>(placed[i].Control));
            EXPECT_EQ(place.left, r.Left);
            EXPECT_EQ(place.top, r.Top);
            EXPECT_EQ(place.right, r.Width);
            EXPECT_EQ(place.bottom, r.Height);
        }
        for (std::size_t i = 0; i < AllControls.size(); ++i) {
            const RECT place = PlaceOf(form.Control(AllControls[i]));
            EXPECT_LE(std::abs(place.bottom - MulDiv(at96[i].bottom, dpi, 96)), 1)
                << static_cast<int>(AllControls[i]);
        }

        // The fonts made for the scale.
        // The captions' rounded down (14, not 13.75, would outgrow the places).
        EXPECT_EQ(FontOf(form.Control(TControl::btnUnPack)).lfHeight, -(11 * dpi / 96));
        EXPECT_EQ(FontOf(form.Control(TControl::edtFilter)).lfHeight, -(11 * dpi / 96));
        EXPECT_EQ(FontOf(form.Control(TControl::tvContents)).lfHeight, -(11 * dpi / 96));
        EXPECT_STREQ(FontOf(form.Control(TControl::tvContents)).lfFaceName, WindowFace);
        EXPECT_EQ(FontOf(form.Control(TControl::memDebug)).lfHeight, -Scaled(13, dpi));
        NONCLIENTMETRICSW metrics{};
        ASSERT_TRUE(NonClientMetricsFor(metrics, dpi));
        EXPECT_EQ(FontOf(form.Control(TControl::stsInfo)).lfHeight, metrics.lfStatusFont.lfHeight);
        EXPECT_LE(LineHeight(form.Control(TControl::stsInfo)),
                  PlaceOf(form.Control(TControl::stsInfo)).bottom);
        // The list's check boxes drawn at the scale.
        int cx = 0, cy = 0;
        const auto checks = reinterpret_cast<HIMAGELIST>(
            SendMessageW(form.Control(TControl::tvContents), LVM_GETIMAGELIST, LVSIL_STATE, 0));
        ASSERT_NE(checks, nullptr);
        ASSERT_TRUE(ImageList_GetIconSize(checks, &cx, &cy));
        EXPECT_EQ(cx, Scaled(16, dpi));
        EXPECT_EQ(cy, Scaled(16, dpi));
        EXPECT_EQ(form.ContentsList().BoxSize(), Scaled(16, dpi));

        // Every caption as whole as at 100%, across and down: what it needs beyond its place
        // grows no more than the scale.
        for (std::size_t i = 0; i < std::size(Captions); ++i) {
            HWND control = form.Control(Captions[i].Control);
            SCOPED_TRACE(Utf8(TextOf(control)));
            const int over = Overflow(control, Captions[i].Kind, dpi);
            EXPECT_LE(over, std::max(0, Scaled(over96[i], dpi))) << "at 100%: " << over96[i];
            EXPECT_LE(LineHeight(control) + (Captions[i].Kind == TKind::Push ? 4 : 0),
                      PlaceOf(control).bottom);
        }
    }
    for (std::size_t i = 0; i < AllControls.size(); ++i) {
        const RECT place = PlaceOf(form.Control(AllControls[i]));
        EXPECT_TRUE(place.left == at96[i].left && place.top == at96[i].top &&
                    place.right == at96[i].right && place.bottom == at96[i].bottom)
            << static_cast<int>(AllControls[i]);
    }
}

TEST(ScaledWindow, ItsSmallestSizeScalesToo) {
    TBoxLog boxes;
    TMainWindow form(TestServices(boxes));
    for (const int dpi : Dpis) {
        SCOPED_TRACE(dpi);
        MoveToDpi(form, dpi);
        MINMAXINFO limits{};
        SendMessageW(form.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        const SIZE smallest =
            OuterSizeFor(Scaled(WindowMinWidth, dpi), Scaled(MinHeight, dpi),
                         static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_STYLE)),
                         static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE)), dpi);
        EXPECT_EQ(limits.ptMinTrackSize.x, smallest.cx);
        EXPECT_EQ(limits.ptMinTrackSize.y, smallest.cy);
    }
}

} // namespace
