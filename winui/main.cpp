// Dorvane's window program for Windows: dorvane.exe [FILE [DEST]]. Shows the main window with
// the arguments taken in, and runs the message loop.
#include "winui/Arguments.h"
#include "winui/Boxes.h"
#include "winui/Handles.h"
#include "winui/LocalFiles.h"
#include "winui/MainWindow.h"

#include "platform/TextWindows.h"

#include <exception>
#include <new>
#include <windows.h>

namespace {

using namespace dorvane::win;

int ShowAndRun(int show) {
    const TArguments arguments = ReadArguments(ProgramArguments());
    switch (arguments.What) {
    case TArguments::TWhat::Help:
        ShowBox({.Caption = TMainWindow::AppTitle, .Text = UsageText()});
        return 0;
    case TArguments::TWhat::Version:
        ShowBox({.Caption = TMainWindow::AppTitle,
                 .Text = TMainWindow::AppTitle + L" " DORVANE_VERSION});
        return 0;
    case TArguments::TWhat::Bad:
        ShowBox({.Caption = TMainWindow::AppTitle,
                 .Text = arguments.Problem,
                 .Detail = UsageText(),
                 .Icon = TBoxIcon::Error});
        return 2;
    case TArguments::TWhat::Window:
        break;
    }
    TMainWindow window({.Destroyed = [] { PostQuitMessage(0); }});
    window.TakeArguments(arguments.Paths);
    window.Show(show);
    return RunMessageLoop(window);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    // The shell's folder picker, ShellExecuteW, the imaging of previews and dragging rows out
    // want it.
    const TOleApartment ole;
    try {
        return ShowAndRun(show);
    } catch (const std::bad_alloc&) {
        MessageBoxW(nullptr, L"Out of memory.", TMainWindow::AppTitle.c_str(),
                    MB_OK | MB_ICONERROR);
    } catch (const std::exception& e) {
        MessageBoxW(nullptr, dorvane::Wide(e.what()).c_str(), TMainWindow::AppTitle.c_str(),
                    MB_OK | MB_ICONERROR);
    }
    return 1;
}
