#pragma once
// The links of one edit view, keyed by document line: they follow insertions
// and deletions, tell the drawer where and how to show them and open the
// active one. CLinkTTHandler shows the active link's full target as a tip.

#include "Interface/Editor/ILinkManager.h"
#include "Interface/SDK/IToolTipManager.h"

#include <boost/signals2/trackable.hpp>

#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Editor
{

class IViewEdit;

class CLinkManager : public ILinkManager, public boost::signals2::trackable
{
public:
    // Follows the view's document buffer; registers the process's link tip
    // handler when the main frame has a tip manager to take it.
    explicit CLinkManager(IViewEdit* pView);
    CLinkManager(const CLinkManager&) = delete;
    CLinkManager& operator=(const CLinkManager&) = delete;

    void AddLink(const SLink& link) override;
    void RemoveLink(int nLine) override;
    void Clear() override;
    void SetActive(int nLine) override;
    int OpenActive() override;
    int GetActive() override;
    QM::SDK::CFileLink GetTarget(int nLine) override;
    bool HasLink(int nLine) override;
    bool IsActive(int nLine) override;
    std::wstring GetText(int nLine) override;
    std::wstring GetDisplayText(int nLine, Win::CDC* pDC) override;
    Win::RECT GetLinkRect(int nLine) override;

private:
    void OnDelete(const CTextIterator& from, const CTextIterator& to);
    void OnInsert(const CTextIterator& from, const CTextIterator& to);
    const SLink* Find(int nLine) const;

    IViewEdit* m_pView;
    std::vector<SLink> m_aLinks;
    int m_nActive = -1;
};

class CLinkTTHandler : public QM::SDK::IToolTipHandelr
{
public:
    explicit CLinkTTHandler(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}
    ~CLinkTTHandler() override { m_nValid = 100; }

    // The tip of a link: its path, and "(line)" when it leads to a line.
    static std::wstring TextOf(const QM::SDK::CFileLink& target);

    void Release() override;
    // True when the active view has an active link; never raises.
    bool CheckPosition(int x, int y) override;
    bool CheckCaret() override { return false; }
    std::wstring GetText() override;
    CTextIterator GetTextPosition() override;
    Win::POINT GetScreenPoint() override { return Win::POINT{0, 0}; }
    int GetPriority() override { return 0; }

    int m_nValid = 10;

private:
    ILinkManager* ActiveLinks();

    QM::SDK::IApplication* m_pApp;
    Win::POINT m_pt{0, 0};
};

} // namespace QM::Editor
