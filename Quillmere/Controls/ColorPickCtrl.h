#pragma once
// The control service's colour-pick control: the colour dialog with its hexadecimal field.

#include "Interface/Controls/IControlService.h"

namespace Controls
{

class CColorPickCtrl : public IColorPickCtrl
{
public:
    void Release() override { delete this; }
    bool PickColor(Win::COLORREF& crColor) override;

private:
    ~CColorPickCtrl() override = default;
};

} // namespace Controls
