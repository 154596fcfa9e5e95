// The contents pane's preview in the native window: an item's text, hex dump or picture.
#pragma once

#include "window/Preview.h"
#include "winui/Handles.h"

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dorvane::win {

// The preview: a read-only multi-line edit box for text (monospace for a hex dump) and, in its
// place while an image is shown, a picture scaled down to fit.
class TPreviewBox {
public:
    // `text` is the edit box (the pane's pnlPreview); `picture` a static control made for the
    // images; `textFont` and `hexFont` the fonts of the two kinds of text.
    void Attach(HWND text, HWND picture, HFONT textFont, HFONT hexFont);
    // The window's fonts were made anew (another DPI): the text shown takes its kind's new one.
    void SetFonts(HFONT textFont, HFONT hexFont);
    // Shows `preview`: an image the system cannot decode is shown as its hex dump.
    void Show(const TPreview& preview);
    // The box was moved: the picture takes its place, fitted anew.
    void Place(const RECT& where);
    // Whether a picture is shown rather than text.
    bool ShowsPicture() const { return Bitmap != nullptr; }

private:
    void ShowText(const TPreview& preview);
    void Fit();
    // The error shown is broken into lines that fit the box as it now is.
    void WrapMessage();
    // The static control shows `bitmap` (none: nothing), which this box keeps.
    void SetPicture(TBitmap bitmap);

    HWND Text = nullptr;
    HWND Picture = nullptr;
    HFONT TextFont = nullptr;
    HFONT HexFont = nullptr;
    std::vector<std::uint8_t> Image; // the image shown, decoded again for each size
    std::wstring Message;            // the error shown, wrapped again for each size
    TBitmap Bitmap;
};

// `bytes` decoded by the system's imaging and scaled down (never up) to fit `width` x `height`,
// keeping its proportions; null when they cannot be decoded.
TBitmap DecodeImage(std::span<const std::uint8_t> bytes, int width, int height);

} // namespace dorvane::win
