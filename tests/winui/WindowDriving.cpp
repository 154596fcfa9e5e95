// Driving the native window in tests: its services answered, keys and clicks sent, runs waited for.
#include "tests/winui/WindowDriving.h"

#include "platform/TextWindows.h"
#include "tests/support/HangGuard.h"
#include "winui/Handles.h"

#include <chrono>
#include <shlobj.h>

namespace dorvane::win::test {

// Drives the main window from a test by sending it messages and reading its controls back as text,
// lines and places. Clicks are sent straight to a button, while Deliver and PumpAll offer each
// message to the window's PreTranslate before dispatching it, and PumpUntil repeats that until a
// condition holds. TBoxLog stands in for message boxes: the function it gives to TestServices
// records each box with the window's state and answers at once, so no test waits for a user.
std::wstring TTestFolder::operator/(const std::wstring& name) const {
    return Wide(Dir / Utf8(name));
}

void WriteBytes(const std::wstring& path, const fixtures::TBytes& bytes) {
    fixtures::WriteFile(Utf8(path), bytes);
}

fixtures::TBytes ReadBytes(const std::wstring& path) {
    return fixtures::ReadFile(Utf8(path));
}

std::wstring TextOf(HWND window) {
    // One extra character leaves room for the terminating null that GetWindowTextW writes. The
    // reported length may exceed the real one, so the text is then cut to the count actually
    // copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::vector<std::wstring> LogLines(const TMainWindow& window) {
    const std::wstring text = TextOf(window.Control(TControl::memDebug));
    std::vector<std::wstring> lines;
    if (text.empty())
        return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L"\r\n", start);
        // On the last line `end` is npos, and substr clamps the huge count to the end of the text.
        // "a\r\nb" gives "a" and "b"; a text that ends in a line break gives an empty last line.
        lines.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos)
            return lines;
        start = end + 2;
    }
}

RECT PlaceOf(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    // The RECT is passed as two points, so both corners move from screen to the parent's client
    // coordinates in one call.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

bool IsChecked(HWND button) {
    return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Click(HWND button) {
    // A click on the unpack button returns once its run has ended.
    const dorvane::test::THangGuard guard("the click's handling (a run, for the unpack button)");
    SendMessageW(button, BM_CLICK, 0, 0);
}

void PumpAll(TMainWindow& window) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!window.PreTranslate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

bool PumpUntil(TMainWindow& window, const std::function<bool()>& done, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        // The time is looked at only between rounds, so a long handler can overrun `ms`. A
        // condition that already holds returns true without handling any message.
        if (std::chrono::steady_clock::now() > until)
            return false;
        PumpAll(window);
        Sleep(1);
    }
    return true;
}

bool Deliver(TMainWindow& window, HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = target;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    if (window.PreTranslate(msg))
        return true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return false;
}

HDROP MakeDrop(const std::vector<std::wstring>& paths) {
    std::wstring list;
    for (const std::wstring& path : paths)
        list += path + L'\0';
    // The list ends with a second null after the last path's own: "a" and "b" become a, null, b,
    // null, null.
    list += L'\0';
    // The size is in bytes: one path of 4 characters makes 6 wide characters with its nulls, 12
    // bytes after the 20 of DROPFILES.
    const std::size_t size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::copy(list.begin(), list.end(),
              reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES)));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TBoxFunction TBoxLog::Function() {
    // The function keeps a pointer to this log, so the log must stay in place for as long as the
    // window may show a box.
    return [this](const TBox& box) {
        TBoxSeen seen{box, {}, TRunState::Idle};
        if (Window != nullptr) {
            seen.ButtonCaption = TextOf(Window->Control(TControl::btnUnPack));
            seen.State = Window->Runner().State();
        }
        // The box is recorded before Answer runs, so an Answer that looks at Seen finds the
        // current box last.
        Seen.push_back(seen);
        if (Answer)
            return Answer(box);
        return box.Buttons == TBoxButtons::YesNo ? TBoxAnswer::Yes : TBoxAnswer::Ok;
    };
}

std::vector<TBoxSeen> TBoxLog::WithText(const std::wstring& text) const {
    std::vector<TBoxSeen> found;
    for (const TBoxSeen& seen : Seen)
        if (seen.Box.Text == text)
            found.push_back(seen);
    return found;
}

TMainWindow::TServices TestServices(TBoxLog& boxes) {
    TMainWindow::TServices services;
    services.Box = boxes.Function();
    services.OpenFolder = [](const std::wstring&) { return true; };
    services.BrowseFolder = [](HWND, const std::wstring&) { return std::wstring(); };
    services.OpenFile = [](OPENFILENAMEW&) { return false; };
    services.SaveFile = [](OPENFILENAMEW&) { return false; };
    return services;
}

} // namespace dorvane::win::test
