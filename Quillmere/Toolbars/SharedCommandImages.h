#pragma once
// The kit's shared toolbar image list as the place where the command storage puts the images
// of the commands it registers: an icon becomes the identifier's user image, a bitmap its
// standard image. Menus and toolbars then draw the command from the same list.

#include "Quillmere/Commands/CommandImages.h"

class CSharedCommandImages : public ICommandImages
{
public:
    int AddCommandIcon(int nCommandId, Win::HICON hIcon) override;
    int AddCommandBitmap(int nCommandId, Win::CBitmap* pBitmap) override;
    int GetCommandImage(int nCommandId) override;
};
