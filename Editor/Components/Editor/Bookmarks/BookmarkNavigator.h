#pragma once
// Jumps to bookmarks in the running program: the document line under the
// caret of the active edit view, the jump itself (opening a closed file), and
// the next/previous walk that passes over bookmarks it cannot reach.

#include <functional>
#include <string>

namespace QM::SDK
{
class IApplication;
class IStandartDocument;
} // namespace QM::SDK

namespace QM::Editor
{

class CBookmark;
class CBookmarkManager;
class IDocBuffer;

class CBookmarkNavigator
{
public:
    // Shows an error text to the user ("Error" caption, OK button).
    using TShowError = std::function<void(const std::wstring& sText)>;

    CBookmarkNavigator(CBookmarkManager& manager, QM::SDK::IApplication* pApp, TShowError fnShowError);

    // The active named document and the document line of its caret; false
    // without one or when the host fails.
    bool GetActiveDocumentLine(QM::SDK::IStandartDocument*& pDoc, int& nLine) const;
    // Activates the bookmark's document (opening its file), puts the caret at
    // the start of its line and centres it. Interactive: failures are told,
    // and a bookmark whose line is gone is removed.
    bool GoTo(CBookmark* pBookmark, bool bInteractive);
    // From the caret to the next (or previous) bookmark that can be reached.
    void Walk(bool bForward);
    // The text of the open document with this path; null when it is not open.
    IDocBuffer* BufferOf(const std::wstring& sFile) const;
    // Repaints the active edit view (its margin shows the bookmarks).
    void RefreshActiveView() const;

private:
    CBookmarkManager& m_manager;
    QM::SDK::IApplication* m_pApp;
    TShowError m_fnShowError;
};

} // namespace QM::Editor
