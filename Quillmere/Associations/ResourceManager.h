#pragma once
// The program's two icon lists: bitmap 143 (30 icons) and bitmap 176 (11
// icons), strips of 16x16 icons drawn for this program
// (tools/data/draw_icons.py), RGB(192, 192, 192) being transparent.

#include "Interface/SDK/IResourceManager.h"

#include <memory>

namespace Win
{
class CImageList;
}

class CResourceManager : public QM::SDK::IResourceManager
{
public:
    static constexpr unsigned kMainBitmap = 143;
    static constexpr unsigned kTextEditBitmap = 176;

    CResourceManager();
    ~CResourceManager() override;

    // Fills both lists (start-up, once the windowing layer runs); until then they are empty.
    bool LoadImages();

    Win::HICON GetMainIcon(int nPos) override;
    Win::HICON GetTextEditIcon(int nPos) override;
    // The application owns the resource manager.
    void Release() override {}

    int GetMainIconCount() const;
    int GetTextEditIconCount() const;

private:
    std::unique_ptr<Win::CImageList> m_pMainIconList;
    std::unique_ptr<Win::CImageList> m_pTextEditIconList;
};
