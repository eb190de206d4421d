// The entry of the editor library (Editor.so), looked up by the host when it loads it.

#include "Editor/Components/Editor/Editor.h"
#include "Interface/SDK/IApplication.h"

#include <new>

// The library's entry: a new editor component, owned by the caller.
extern "C" __attribute__((visibility("default"))) QM::SDK::IApplicationComponent* GetModuleComponent()
{
    try
    {
        return new QM::Editor::CEditor();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
