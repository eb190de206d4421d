#pragma once
// The program's shared icons (IApplication::GetResourceManager): two lists of
// 16x16 icons that components take for their commands and trees.

#include "Interface/Base/IBase.h"

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

namespace QM::SDK
{

class IResourceManager : public QM::Base::IBase
{
public:
    // A new icon of entry nPos of the main list; the caller destroys it
    // (Win::DestroyIcon). An index outside the list raises QM::Base::CWorkError.
    virtual Win::HICON GetMainIcon(int nPos) = 0;
    // The same for the list of text-editing icons.
    virtual Win::HICON GetTextEditIcon(int nPos) = 0;
};

} // namespace QM::SDK
