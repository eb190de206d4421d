#pragma once
// The program's command storage as the toolbar tests use it: no settings store (hot keys are
// not kept), no child frames, images into the kit's shared list.

#include "Quillmere/Commands/CommandsStorage.h"
#include "Quillmere/Toolbars/SharedCommandImages.h"

class CTestCommandsStorage : public CCommandsStorage
{
public:
    CTestCommandsStorage() : CCommandsStorage(nullptr, nullptr) { SetCommandImages(&m_images); }

private:
    CSharedCommandImages m_images;
};
