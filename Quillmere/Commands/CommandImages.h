#pragma once
// Where the command storage puts the images of the commands it registers: the kit's shared
// toolbar image list together with its map from command identifier to image, which menus and
// toolbars read when they draw an entry.

#include "Interface/SDK/ICommand.h"

class ICommandImages
{
public:
    virtual ~ICommandImages() = default;

    // Adds the picture to the shared image list and makes it the image of the command
    // identifier; the new index, -1 when it could not be added.
    virtual int AddCommandIcon(int nCommandId, Win::HICON hIcon) = 0;
    virtual int AddCommandBitmap(int nCommandId, Win::CBitmap* pBitmap) = 0;
    // The image bound to the identifier, -1 for none.
    virtual int GetCommandImage(int nCommandId) = 0;
};
