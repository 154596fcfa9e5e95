// Driving the native window in tests: its services answered, keys and clicks sent, runs waited for.
#pragma once

#include "tests/fixtures/ArchiveBuilder.h"
#include "tests/support/TempDir.h"
#include "winui/MainWindow.h"

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dorvane::win::test {

namespace fs = std::filesystem;

// A fresh folder for one test (the test support's), with the wide paths the window takes.
class TTestFolder {
public:
    fs::path Path() const { return dorvane::test::PathOf(Dir.Path()); }
    // The path of `name` below the folder, as the window shows paths.
    std::wstring operator/(const std::wstring& name) const;

private:
    dorvane::test::TTempDir Dir;
};

// The test support's file writing and reading, for wide paths.
void WriteBytes(const std::wstring& path, const fixtures::TBytes& bytes);
fixtures::TBytes ReadBytes(const std::wstring& path);

// The text of a window or control.
std::wstring TextOf(HWND window);
// The log's lines.
std::vector<std::wstring> LogLines(const TMainWindow& window);
// A control's place in its parent's client area: left, top, width, height.
RECT PlaceOf(HWND control);
bool IsChecked(HWND button);
// Clicks a button as the mouse does.
void Click(HWND button);
// Handles the messages pending for this thread, as the program's loop would, until `done`
// holds or `ms` have passed; whether it holds.
bool PumpUntil(TMainWindow& window, const std::function<bool()>& done, int ms = 5000);
// Handles what is pending now.
void PumpAll(TMainWindow& window);
// Hands `message` for `target` to the window as the program's loop does: first as a dialog
// key, then dispatched. Returns whether the window took it as a dialog key.
bool Deliver(TMainWindow& window, HWND target, UINT message, WPARAM wParam, LPARAM lParam = 0);

// What WM_DROPFILES carries when these paths are dropped.
HDROP MakeDrop(const std::vector<std::wstring>& paths);

// Every box the window showed, in order, and the window's state at that moment; each is
// answered by `Answer` (OK, or Yes for a question, unless it says otherwise).
struct TBoxSeen {
    TBox Box;
    std::wstring ButtonCaption; // the unpack button's caption while the box was up
    TRunState State = TRunState::Idle;
};
struct TBoxLog {
    std::vector<TBoxSeen> Seen;
    std::function<TBoxAnswer(const TBox&)> Answer;
    const TMainWindow* Window = nullptr;

    TBoxFunction Function();
    // The boxes whose text is `text`.
    std::vector<TBoxSeen> WithText(const std::wstring& text) const;
};

// The window's services for a test: boxes into `boxes`, no system dialog, no file manager.
TMainWindow::TServices TestServices(TBoxLog& boxes);

} // namespace dorvane::win::test
