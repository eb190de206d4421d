#pragma once
// Tool tips over text views: sources of tips (handlers) register with the
// main frame's manager, which asks them, highest priority first, what to show
// at the mouse or at the caret.

#include "Interface/Editor/IDocBuffer.h"
#include "Win/Types.h"

namespace Win
{
class CDC;
}

#include <memory>
#include <string>

namespace QM::SDK
{

// Tool tip types.
constexpr int kToolTipBlock = 0;
constexpr int kToolTipKeyboard = 1;
constexpr int kToolTipMouse = 2;

// Lets a handler paint inside its tool tip.
class ICustomToolTipDrawer
{
public:
    virtual void Release() = 0;
    // The client size measured for the tip's text; the drawer may replace it.
    virtual void AdjustSize(Win::SIZE& size) = 0;
    // After the tip has painted its text.
    virtual void Draw(Win::CDC* pDC, const Win::RECT& rcClient) = 0;

protected:
    virtual ~ICustomToolTipDrawer() = default;
};

class IToolTipHandelr
{
public:
    // Deletes a handler that owns itself; the manager never calls it.
    virtual void Release() = 0;
    // The mouse at (x, y), client coordinates of the active view: true when
    // the handler has a tip there.
    virtual bool CheckPosition(int x, int y) = 0;
    // True when the handler has a tip for the caret of the active view.
    virtual bool CheckCaret() = 0;
    // The tip's text.
    virtual std::wstring GetText() = 0;
    // Where a caret tip belongs; handlers without caret tips raise
    // CNotImplementedYetError.
    virtual QM::Editor::CTextIterator GetTextPosition() = 0;
    // Screen point of a mouse tip; (0, 0): at the mouse cursor.
    virtual Win::POINT GetScreenPoint() = 0;
    // Higher first.
    virtual int GetPriority() = 0;

    virtual ~IToolTipHandelr() = default;
};

class IToolTipManager
{
public:
    virtual void AddHandler(std::shared_ptr<IToolTipHandelr> pHandler) = 0;
    virtual void RemoveHandler(std::shared_ptr<IToolTipHandelr> pHandler) = 0;
    virtual void ShowToolTip(const std::wstring& sText, ICustomToolTipDrawer* pDrawer, int x, int y,
                             int nType) = 0;
    virtual void ShowToolTip(const std::wstring& sText, int x, int y, int nType) = 0;
    virtual void AddCustomDrawer(std::shared_ptr<IToolTipHandelr> pHandler,
                                 ICustomToolTipDrawer* pDrawer) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() = 0;
    // Whether a caret tip follows the caret: one is up, or a "(" or "," typed before the caret
    // waits for the parse that tells its call. A handler then answers for a caret anywhere in
    // a call, not only right after the character.
    virtual bool IsCaretFollowed() { return IsVisible(); }

protected:
    virtual ~IToolTipManager() = default;
};

} // namespace QM::SDK
