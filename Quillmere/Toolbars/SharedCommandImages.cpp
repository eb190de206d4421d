#include "Quillmere/Toolbars/SharedCommandImages.h"

#include "Kit/ToolBarImages.h"

int CSharedCommandImages::AddCommandIcon(int nCommandId, Win::HICON hIcon)
{
    Kit::CToolBarImages& images = Kit::CToolBarImages::Get();
    const int nImage = images.AddIcon(hIcon);
    if (nImage >= 0)
        images.SetCommandImage(Win::UINT(nCommandId), nImage, true);
    return nImage;
}

int CSharedCommandImages::AddCommandBitmap(int nCommandId, Win::CBitmap* pBitmap)
{
    Kit::CToolBarImages& images = Kit::CToolBarImages::Get();
    const int nImage = images.AddBitmap(pBitmap);
    if (nImage >= 0)
        images.SetCommandImage(Win::UINT(nCommandId), nImage, false);
    return nImage;
}

int CSharedCommandImages::GetCommandImage(int nCommandId)
{
    return Kit::CToolBarImages::Get().GetCommandImage(Win::UINT(nCommandId));
}
