#pragma once
// The links of an edit view: a short label at the right-hand end of some
// document lines that leads to a file (and a line in it) or an address. The
// links stay on their lines while the text is edited; the view's link drawer
// asks where and how to draw them, the mouse which one is active.

#include "Interface/SDK/IPathNavigator.h"
#include "Win/Types.h"

#include <string>

namespace Win
{
class CDC;
}

namespace QM::Editor
{

// One link: the zero-based document line it belongs to, its label and where
// it leads (the path navigator's link: path, anchor, outside-address flag,
// zero-based line and column or -1).
struct SLink
{
    SLink() = default;
    // A target with a line shows it in the label: a target on line 11 gives
    // "label(12)".
    SLink(int nLine, const std::wstring& sLabel, const QM::SDK::CFileLink& target)
        : m_nLine(nLine), m_sLabel(sLabel), m_target(target)
    {
        if (target.m_nLine != -1)
            m_sLabel += L"(" + std::to_wstring(target.m_nLine + 1) + L")";
    }

    int m_nLine = 0;
    std::wstring m_sLabel;
    QM::SDK::CFileLink m_target;
};

class ILinkManager
{
public:
    // Several links may share a line.
    virtual void AddLink(const SLink& link) = 0;
    // The first link of the line; nothing when there is none.
    virtual void RemoveLink(int nLine) = 0;
    virtual void Clear() = 0;
    // -1: no link is active.
    virtual void SetActive(int nLine) = 0;
    // Opens the target of every link of the active line through the path
    // navigator; returns the number of links.
    virtual int OpenActive() = 0;
    virtual int GetActive() = 0;
    // The first link's target on the line; an empty target (line and column
    // -1) when there is none.
    virtual QM::SDK::CFileLink GetTarget(int nLine) = 0;
    virtual bool HasLink(int nLine) = 0;
    // The line is the active one (drawn underlined).
    virtual bool IsActive(int nLine) = 0;
    // The first link's label; empty when there is none.
    virtual std::wstring GetText(int nLine) = 0;
    // The label fitted to the link's rectangle, measured in pDC.
    virtual std::wstring GetDisplayText(int nLine, Win::CDC* pDC) = 0;
    // The link's rectangle, client coordinates.
    virtual Win::RECT GetLinkRect(int nLine) = 0;

protected:
    virtual ~ILinkManager() = default;
};

} // namespace QM::Editor
