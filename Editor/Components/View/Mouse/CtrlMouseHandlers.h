#pragma once
// What Ctrl+click can navigate to: each handler recognises its kind of target at a point of
// the view and goes there on the click.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IPathNavigator.h"

#include <string>

namespace QM::Editor
{

class IViewEdit;

class CCtrlMouseHandler
{
public:
    explicit CCtrlMouseHandler(IViewEdit* pView);
    virtual ~CCtrlMouseHandler() = default;
    CCtrlMouseHandler(const CCtrlMouseHandler&) = delete;
    CCtrlMouseHandler& operator=(const CCtrlMouseHandler&) = delete;

    // Whether there is a target at the client point; remembers it (range and text).
    virtual bool CheckPosition(int x, int y) = 0;
    // The text found by the last check, for the link highlight.
    virtual SDocRange GetRange() { return m_range; }
    // Goes to what the last successful check found.
    virtual bool Execute() = 0;
    virtual void Reset() {}

    const std::wstring& GetText() const { return m_sText; }

protected:
    IViewEdit* m_pView;
    SDocRange m_range;
    std::wstring m_sText;
};

// A quoted path or address ("lib/a.php", 'https://…', (page.html)): opened through the
// application's path navigator, which never hands a script or program to the desktop.
class CPathCMHandler : public CCtrlMouseHandler
{
public:
    using CCtrlMouseHandler::CCtrlMouseHandler;
    bool CheckPosition(int x, int y) override;
    bool Execute() override;

    // The check at a document position (the caret, for "Go To Link").
    bool CheckAt(const CTextIterator& at);
    const QM::SDK::CFileLink& GetTarget() const { return m_target; }

private:
    QM::SDK::CFileLink m_target;
};

} // namespace QM::Editor
