#pragma once

#include "platform/system/Messages.h"

#include <functional>
#include <string>

// Message-box styles and answers; only the OK button is offered.
constexpr UINT MB_OK = 0x00;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;

struct TMessageBoxCall {
    std::string Text; // UTF-8; a CR LF pair breaks the line
    std::string Caption;
    UINT Type = MB_OK;
};

// Shows a modal box with no owner window and waits for the user. Works before the application
// object exists: a temporary one is made for the box.
int MessageBox(const std::string& text, const std::string& caption, UINT type);

// Test seam: while set, calls go to the hook instead of the screen.
void SetMessageBoxHook(std::function<int(const TMessageBoxCall&)> hook);
