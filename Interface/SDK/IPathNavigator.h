#pragma once
// Following a link: a file path (with an optional anchor, line and column) or
// an outside address. Clickable text in the editor and the parsers hand a
// link to the application's navigator (IApplication::GetPathNavigator), which
// opens the target in the editor, positions the caret, or hands the target to
// the desktop.

#include <boost/signals2/signal.hpp>

#include <string>

namespace QM::SDK
{

class IDocument;

// One link, as the caller's link parser built it.
struct CFileLink
{
    // The file path or the outside address.
    std::wstring m_sPath;
    // The text after "#" in the link, or empty.
    std::wstring m_sAnchor;
    // Set when the link names an outside address (web, mail, call) for the desktop to open.
    int m_bExternal = 0;
    // Zero-based line for the caret, or -1 for none.
    int m_nLine = -1;
    // Zero-based character column on that line, or -1 for the line's start.
    int m_nColumn = -1;
};

struct IPathNavigator
{
    IPathNavigator() = default;
    IPathNavigator(const IPathNavigator&) = delete;
    IPathNavigator& operator=(const IPathNavigator&) = delete;

    // For other components (the recent-files list reads GetLastDocument here); the navigator
    // itself never fires it.
    boost::signals2::signal<void(), boost::signals2::optional_last_value<void>, int> sigNavigated;

    // Non-zero when the link was handled. bActivate is the document manager's visible flag and
    // allows the caret to be positioned; every caller passes 1.
    virtual int Navigate(const CFileLink& link, int bActivate) = 0;
    // Deletes the navigator.
    virtual void Release() = 0;
    // The document the last attempt to open a link in the editor gave (null when it gave none).
    virtual IDocument* GetLastDocument() = 0;

protected:
    virtual ~IPathNavigator() = default;
};

} // namespace QM::SDK
