#include "Win/Gui/Accel.h"

#include "Win/Gui/Keys.h"

#include <QKeySequence>

namespace Win
{

ACCEL MakeAccel(UINT nVk, int nModifiers, UINT nCmd)
{
    ACCEL accel;
    accel.fVirt = FVIRTKEY;
    if (nModifiers & 1)
        accel.fVirt |= FSHIFT;
    if (nModifiers & 2)
        accel.fVirt |= FCONTROL;
    if (nModifiers & 4)
        accel.fVirt |= FALT;
    accel.key = WORD(nVk);
    accel.cmd = WORD(nCmd);
    return accel;
}

std::wstring AccelText(const ACCEL& accel)
{
    const std::wstring sKey = VkName(accel.key);
    if (sKey.empty())
        return {};
    std::wstring sText;
    if (accel.fVirt & FCONTROL)
        sText += L"Ctrl+";
    if (accel.fVirt & FSHIFT)
        sText += L"Shift+";
    if (accel.fVirt & FALT)
        sText += L"Alt+";
    return sText + sKey;
}

QKeySequence AccelKeySequence(const ACCEL& accel)
{
    const int nKey = QtKeyFromVk(accel.key);
    if (nKey == 0)
        return {};
    Qt::KeyboardModifiers mods;
    if (accel.fVirt & FSHIFT)
        mods |= Qt::ShiftModifier;
    if (accel.fVirt & FCONTROL)
        mods |= Qt::ControlModifier;
    if (accel.fVirt & FALT)
        mods |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(mods, Qt::Key(nKey)));
}

} // namespace Win
