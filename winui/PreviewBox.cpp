// The native preview: text in a read-only edit box, pictures decoded by the system's imaging.
#include "winui/PreviewBox.h"

#include "platform/TextWindows.h"
#include "window/WindowTexts.h"
#include "winui/TextMeasure.h"

#include <shlwapi.h>
#include <wincodec.h>

#include <algorithm>

namespace dorvane::win {

namespace {

// Text with the system's line ends, as an edit box breaks lines.
std::wstring WithCrLf(std::string_view utf8) {
    const std::wstring wide = Wide(utf8);
    std::wstring out;
    // Room for one added '\r' per 16 characters; a text with more breaks still fits, as the string
    // grows by itself.
    out.reserve(wide.size() + wide.size() / 16);
    for (const wchar_t c : wide) {
        if (c == L'\n')
            out += L'\r';
        out += c;
    }
    return out;
}

// `text` with line breaks put between words so that no line is wider than `width` pixels as
// `measure` draws it: an error's explanation reads as a paragraph, not as one line to scroll.
std::wstring Wrapped(const TTextMeasure& measure, const std::wstring& text, int width) {
    std::wstring out, line;
    std::size_t at = 0;
    // The bound is inclusive so that the end of the text also closes a line: an empty text, or one
    // ending in '\n', takes a last pass with an empty word.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(L" \n", at), text.size());
        const std::wstring word = text.substr(at, end - at);
        // Only a line that already holds a word is broken, so a word wider than the box stands
        // whole on its own line. With room for five equal characters, "aa bb cc" becomes "aa bb"
        // and "cc".
        if (!line.empty() && measure.Width(line + L' ' + word) > width) {
            out += line + L"\r\n";
            line.clear();
        }
        line += (line.empty() ? L"" : L" ") + word;
        if (end == text.size() || text[end] == L'\n') {
            out += line;
            if (end < text.size())
                out += L"\r\n";
            line.clear();
        }
        at = end + 1;
    }
    return out;
}

template <class T> TCom<T> Take(T* raw) {
    return TCom<T>(raw);
}

} // namespace

TBitmap DecodeImage(std::span<const std::uint8_t> bytes, int width, int height) {
    // SHCreateMemStream takes its length as a UINT, so a larger size would be cut short by the
    // cast below. A box without width or height has nothing to scale to.
    if (bytes.empty() || width <= 0 || height <= 0 || bytes.size() > UINT_MAX)
        return nullptr;
    IWICImagingFactory* rawFactory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&rawFactory))))
        return nullptr;
    const auto factory = Take(rawFactory);
    const auto stream = Take(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    if (!stream)
        return nullptr;
    IWICBitmapDecoder* rawDecoder = nullptr;
    if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, &rawDecoder)))
        return nullptr;
    const auto decoder = Take(rawDecoder);
    IWICBitmapFrameDecode* rawFrame = nullptr;
    // Only the first frame is drawn, so an animation or a multi-page image shows as a still.
    if (FAILED(decoder->GetFrame(0, &rawFrame)))
        return nullptr;
    const auto frame = Take(rawFrame);
    IWICFormatConverter* rawConverter = nullptr;
    if (FAILED(factory->CreateFormatConverter(&rawConverter)))
        return nullptr;
    const auto converter = Take(rawConverter);
    // Whatever the source format, the pixels become four bytes each with premultiplied alpha,
    // matching the 32-bit bitmap made below.
    if (FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
        return nullptr;
    UINT w = 0, h = 0;
    if (FAILED(converter->GetSize(&w, &h)) || w == 0 || h == 0)
        return nullptr;
    // Scaled down to fit, never up.
    const double scale =
        std::min({1.0, static_cast<double>(width) / w, static_cast<double>(height) / h});
    // A very thin image would round down to nothing: 1000 x 1 in a 100 x 100 box scales to a
    // height of 0.1, kept here as 1.
    const UINT fitW = std::max(1u, static_cast<UINT>(w * scale));
    const UINT fitH = std::max(1u, static_cast<UINT>(h * scale));
    IWICBitmapScaler* rawScaler = nullptr;
    if (FAILED(factory->CreateBitmapScaler(&rawScaler)))
        return nullptr;
    const auto scaler = Take(rawScaler);
    if (FAILED(scaler->Initialize(converter.get(), fitW, fitH, WICBitmapInterpolationModeFant)))
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(fitW);
    info.bmiHeader.biHeight = -static_cast<LONG>(fitH); // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    TBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr)
        return nullptr;
    // Four bytes a pixel keep each row on the DWORD boundary a DIB needs, so no padding is added.
    const UINT stride = fitW * 4;
    // The imaging objects work on demand: pixels are pulled through scaler, converter and frame
    // here, so damaged image data may fail only at this point.
    if (FAILED(scaler->CopyPixels(nullptr, stride, stride * fitH, static_cast<BYTE*>(bits))))
        return nullptr;
    return bitmap;
}

void TPreviewBox::Attach(HWND text, HWND picture, HFONT textFont, HFONT hexFont) {
    Text = text;
    Picture = picture;
    TextFont = textFont;
    HexFont = hexFont;
    ShowWindow(Picture, SW_HIDE);
}

void TPreviewBox::SetFonts(HFONT textFont, HFONT hexFont) {
    const bool hex = reinterpret_cast<HFONT>(SendMessageW(Text, WM_GETFONT, 0, 0)) == HexFont;
    TextFont = textFont;
    HexFont = hexFont;
    SendMessageW(Text, WM_SETFONT, reinterpret_cast<WPARAM>(hex ? HexFont : TextFont), TRUE);
}

void TPreviewBox::SetPicture(TBitmap bitmap) {
    // The control hands back what it showed; a copy it made of ours is ours to delete.
    const auto was = reinterpret_cast<HBITMAP>(
        SendMessageW(Picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap.get())));
    if (was != nullptr && was != Bitmap.get())
        DeleteObject(was);
    // Replaced last: the comparison above needs the former handle, and the control has let go of
    // that bitmap by now.
    Bitmap = std::move(bitmap);
}

void TPreviewBox::Show(const TPreview& preview) {
    Image.clear();
    Message.clear();
    // Empties Bitmap too, so that the test after Fit() tells whether this image was decoded, not
    // whether an earlier one was.
    SetPicture(nullptr);
    if (preview.Kind == TPreview::TKind::Error) {
        // Kept without line breaks, so that each new width wraps the original wording and not an
        // earlier wrapping.
        Message = Wide(preview.Text);
        ShowText(preview);
        return;
    }
    if (preview.Kind == TPreview::TKind::Image) {
        Image = preview.Bytes;
        Fit();
        if (Bitmap) {
            SetWindowTextW(Text, L"");
            ShowWindow(Text, SW_HIDE);
            ShowWindow(Picture, SW_SHOW);
            return;
        }
        // Place() decodes again whenever Image is filled, which would bring back an image already
        // given up for its hex dump.
        Image.clear();
        ShowText(HexPreview(preview.Bytes, preview.Bytes.size()));
        return;
    }
    ShowText(preview);
}

void TPreviewBox::ShowText(const TPreview& preview) {
    SetPicture(nullptr);
    ShowWindow(Picture, SW_HIDE);
    SendMessageW(
        Text, WM_SETFONT,
        reinterpret_cast<WPARAM>(preview.Kind == TPreview::TKind::Hex ? HexFont : TextFont), FALSE);
    std::wstring shown = WithCrLf(preview.Text);
    // An error gets no such note: WrapMessage() rewrites the box from Message alone.
    if (preview.Cut && preview.Kind != TPreview::TKind::Error)
        shown += L"\r\n\r\n" + Wide(texts::PreviewCut);
    SetWindowTextW(Text, shown.c_str());
    ShowWindow(Text, SW_SHOW);
    if (!Message.empty())
        WrapMessage();
}

void TPreviewBox::WrapMessage() {
    RECT room{};
    // The formatting rectangle, not the client area, is where the edit box draws its text.
    SendMessageW(Text, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    if (room.right - room.left <= 0)
        return;
    // In the box's font, which ShowText set to the text's.
    const std::wstring shown = Wrapped(TTextMeasure(Text), Message, room.right - room.left);
    SetWindowTextW(Text, shown.c_str());
}

void TPreviewBox::Place(const RECT& where) {
    // Only the picture is moved here. The text box must already have its new size, since
    // WrapMessage() measures it.
    SetWindowPos(Picture, nullptr, where.left, where.top, where.right - where.left,
                 where.bottom - where.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!Image.empty())
        Fit();
    if (!Message.empty())
        WrapMessage();
}

void TPreviewBox::Fit() {
    RECT room{};
    GetClientRect(Picture, &room);
    // A client rectangle starts at 0,0, so right and bottom are the width and height. When
    // decoding fails, the picture shown before, if there is one, stays.
    TBitmap fitted = DecodeImage(Image, room.right, room.bottom);
    if (fitted)
        SetPicture(std::move(fitted));
}

} // namespace dorvane::win
