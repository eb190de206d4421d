#pragma once
// The pixel sizes of characters in a view's editor font. Every view line keeps
// the one of its view, so that reading a cell can place it vertically without
// asking the view. It lives with the view cells, which call it, so that they need
// nothing of Interface/ (whose view buffer is made of them);
// Interface/Editor/ICharSizeInfo.h names it for the deliverables.

#include "Win/Types.h"

#include <string>

namespace QM::Editor
{

struct SDocCharData;
class IDocBuffer;

class ICharSizeInfo
{
public:
    virtual ~ICharSizeInfo() = default;

    // The size of "a" in the plain font: the width is the editor's column
    // unit, the height the height of every view line.
    virtual Win::SIZE GetDefaultCharSize() = 0;
    // The size of ch when it starts at pixel x of its line (x matters only
    // for a tab, which reaches to the next stop).
    virtual Win::SIZE GetCharSize(wchar_t ch, int x) = 0;
    // As GetCharSize, in the style the document cell asks for.
    virtual Win::SIZE GetCharSizeAt(const SDocCharData& cell, int x) = 0;
    // Passed on unchanged to the application's crash report.
    virtual void WriteCrashDump(const std::wstring& sPath, IDocBuffer* pBuffer) = 0;
};

} // namespace QM::Editor
