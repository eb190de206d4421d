#include "Win/Gui/Keys.h"

#include "Win/Gui/Messages.h"

#include <Qt>

#include <array>
#include <utility>

namespace Win
{

namespace
{

struct SKeyPair
{
    int nQt;
    UINT nVk;
};

// Keys whose code is not the character itself. The first entry for a virtual-key code is
// the one QtKeyFromVk gives back.
constexpr SKeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT},
    {Qt::Key_Printer, VK_PRINT},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_SysReq, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    // Shifted digits of a US keyboard
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

UINT KeypadVk(int nQtKey)
{
    if (nQtKey >= Qt::Key_0 && nQtKey <= Qt::Key_9)
        return VK_NUMPAD0 + UINT(nQtKey - Qt::Key_0);
    switch (nQtKey)
    {
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return VK_DECIMAL;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    default:
        return 0;
    }
}

} // namespace

UINT VkFromQtKey(int nQtKey, bool bKeypad)
{
    if (bKeypad)
        if (const UINT vk = KeypadVk(nQtKey))
            return vk;
    if (nQtKey >= Qt::Key_A && nQtKey <= Qt::Key_Z)
        return UINT('A' + (nQtKey - Qt::Key_A));
    if (nQtKey >= Qt::Key_0 && nQtKey <= Qt::Key_9)
        return UINT('0' + (nQtKey - Qt::Key_0));
    if (nQtKey >= Qt::Key_F1 && nQtKey <= Qt::Key_F24)
        return VK_F1 + UINT(nQtKey - Qt::Key_F1);
    for (const auto& k : kKeys)
        if (k.nQt == nQtKey)
            return k.nVk;
    return 0;
}

int QtKeyFromVk(UINT nVk)
{
    if (nVk >= 'A' && nVk <= 'Z')
        return Qt::Key_A + int(nVk - 'A');
    if (nVk >= '0' && nVk <= '9')
        return Qt::Key_0 + int(nVk - '0');
    if (nVk >= VK_F1 && nVk <= VK_F24)
        return Qt::Key_F1 + int(nVk - VK_F1);
    if (nVk >= VK_NUMPAD0 && nVk <= VK_NUMPAD0 + 9)
        return Qt::Key_0 + int(nVk - VK_NUMPAD0);
    switch (nVk)
    {
    case VK_MULTIPLY:
        return Qt::Key_Asterisk;
    case VK_ADD:
        return Qt::Key_Plus;
    case VK_SUBTRACT:
        return Qt::Key_Minus;
    case VK_DECIMAL:
        return Qt::Key_Period;
    case VK_DIVIDE:
        return Qt::Key_Slash;
    default:
        break;
    }
    for (const auto& k : kKeys)
        if (k.nVk == nVk)
            return k.nQt;
    return 0;
}

std::wstring VkName(UINT nVk)
{
    if ((nVk >= 'A' && nVk <= 'Z') || (nVk >= '0' && nVk <= '9'))
        return std::wstring(1, wchar_t(nVk));
    if (nVk >= VK_F1 && nVk <= VK_F24)
        return L"F" + std::to_wstring(nVk - VK_F1 + 1);
    if (nVk >= VK_NUMPAD0 && nVk <= VK_NUMPAD0 + 9)
        return L"Num " + std::to_wstring(nVk - VK_NUMPAD0);
    static const std::pair<UINT, const wchar_t*> kNames[] = {
        {VK_BACK, L"Backspace"},   {VK_TAB, L"Tab"},
        {VK_RETURN, L"Enter"},     {VK_SHIFT, L"Shift"},
        {VK_CONTROL, L"Ctrl"},     {VK_MENU, L"Alt"},
        {VK_PAUSE, L"Pause"},      {VK_CAPITAL, L"Caps Lock"},
        {VK_ESCAPE, L"Esc"},       {VK_SPACE, L"Space"},
        {VK_PRIOR, L"Page Up"},    {VK_NEXT, L"Page Down"},
        {VK_END, L"End"},          {VK_HOME, L"Home"},
        {VK_LEFT, L"Left"},        {VK_UP, L"Up"},
        {VK_RIGHT, L"Right"},      {VK_DOWN, L"Down"},
        {VK_INSERT, L"Ins"},       {VK_DELETE, L"Del"},
        {VK_HELP, L"Help"},        {VK_APPS, L"Menu"},
        {VK_MULTIPLY, L"Num *"},   {VK_ADD, L"Num +"},
        {VK_SUBTRACT, L"Num -"},   {VK_DECIMAL, L"Num ."},
        {VK_DIVIDE, L"Num /"},     {VK_OEM_1, L";"},
        {VK_OEM_PLUS, L"="},       {VK_OEM_COMMA, L","},
        {VK_OEM_MINUS, L"-"},      {VK_OEM_PERIOD, L"."},
        {VK_OEM_2, L"/"},          {VK_OEM_3, L"`"},
        {VK_OEM_4, L"["},          {VK_OEM_5, L"\\"},
        {VK_OEM_6, L"]"},          {VK_OEM_7, L"'"},
        {VK_NUMLOCK, L"Num Lock"}, {VK_SCROLL, L"Scroll Lock"},
    };
    for (const auto& [vk, name] : kNames)
        if (vk == nVk)
            return name;
    return {};
}

} // namespace Win
