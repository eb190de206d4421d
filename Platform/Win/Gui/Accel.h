#pragma once
// Accelerator tables: a key with its modifiers that sends a command identifier to a window as
// a menu click does (WM_COMMAND with 1 in the high word). The entries keep the Windows
// layout; the kit's keyboard manager turns them into the toolkit's shortcuts.

#include "Win/Types.h"

#include <string>

class QKeySequence;

namespace Win
{

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL
{
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
    friend bool operator==(const ACCEL&, const ACCEL&) = default;
};

// An accelerator of a virtual-key code with modifier bits 1 Shift, 2 Ctrl, 4 Alt (other bits
// are ignored).
ACCEL MakeAccel(UINT nVk, int nModifiers, UINT nCmd);
// How menus show it: "Ctrl+Shift+F5"; empty when the key has no name.
std::wstring AccelText(const ACCEL& accel);
// Layer code: the toolkit's key sequence; empty when the key has no toolkit key.
QKeySequence AccelKeySequence(const ACCEL& accel);

} // namespace Win
