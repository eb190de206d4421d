#pragma once
// The shared controls' picture, over the picture loader.

#include "Interface/Controls/IImage.h"
#include "Lib/controls/PictureLoader.h"

namespace Controls
{

class CImage : public IImage
{
public:
    bool Load(const std::wstring& sPath) override;
    void Draw(Win::CDC* pDC, const Win::RECT& rect) override;
    std::wstring GetPath() override { return m_loader.GetPath(); }
    Win::SIZE GetSize() override;
    void Release() override { delete this; }

    const std::wstring& GetLastError() const { return m_loader.GetLastError(); }

private:
    CPictureLoader m_loader;
};

} // namespace Controls
