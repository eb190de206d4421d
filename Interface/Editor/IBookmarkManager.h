#pragma once
// The editor's bookmarks as other components use them: the debugger's margin
// asks whether a line carries one, the commands toggle them. Lines are
// 0-based document lines; a document is known by its full path, or by its
// title while it has never been saved.

#include <string>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

namespace QM::SDK
{
class IStandartDocument;
} // namespace QM::SDK

namespace QM::Editor
{

class IBookmarkManager
{
public:
    virtual ~IBookmarkManager() = default;

    // Removes the bookmark of the line, or adds a plain one.
    virtual void ToggleBookmark(QM::SDK::IStandartDocument* pDoc, int nLine) = 0;
    virtual void RemoveBookmark(QM::SDK::IStandartDocument* pDoc, int nLine) = 0;
    // The icon of the line's first bookmark (the plain one, or its digit); null without one.
    // The manager keeps the icon.
    virtual Win::HICON GetBookmarkIcon(QM::SDK::IStandartDocument* pDoc, int nLine) = 0;
    virtual bool HasBookmark(QM::SDK::IStandartDocument* pDoc, int nLine) = 0;
    // Number 0 to 9; moving a number that is used elsewhere asks the user first.
    virtual void ToggleNamedBookmark(QM::SDK::IStandartDocument* pDoc, int nLine, int nNumber) = 0;
    virtual void RemoveBookmarkAt(const std::wstring& sFile, int nLine) = 0;
};

} // namespace QM::Editor
