// The native window's message boxes, handed to a function that tests can replace.
#pragma once

#include "window/WindowView.h"

#include <windows.h>

#include <functional>
#include <string>

namespace dorvane::win {

// The message boxes the window shows. The window hands each box to a function, so that a test
// can see the box and answer it without a person.

// The icons, buttons and answers are the window model's.
using dorvane::TBoxAnswer;
using dorvane::TBoxButtons;
using dorvane::TBoxIcon;

struct TBox {
    HWND Owner = nullptr; // disabled while the box is up; the box is centred on the screen
    std::wstring Caption{};
    std::wstring Text{};
    std::wstring Detail{}; // a second line under the text, the file concerned or a summary
    TBoxIcon Icon = TBoxIcon::None;
    TBoxButtons Buttons = TBoxButtons::Ok;
};

using TBoxFunction = std::function<TBoxAnswer(const TBox& box)>;

// Shows the box and waits for its answer. Escape and the close button answer OK, or No.
TBoxAnswer ShowBox(const TBox& box);

} // namespace dorvane::win
