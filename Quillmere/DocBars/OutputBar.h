#pragma once
// The shared "Output" docking bar at the bottom of the main frame: an output window in a bar,
// with a context menu. Lines may be added from any thread (the output window queues them).
//
// The find-output manager of the find subsystem owns the output's line handling and fills the
// bar's context menu ("Copy Selected", "Copy Line", "Clear All"); it reaches the bar through
// IOutputBarExtension, which the frame hands over once that subsystem exists.

#include "Interface/SDK/IDocBarManager.h"

#include <boost/signals2/trackable.hpp>

#include <memory>
#include <string>

namespace QM::SDK
{
class IMainFrame;
class IOutputWnd;
class IContextMenu;
class IContextMenuManager;
} // namespace QM::SDK

class IOutputBarExtension
{
public:
    virtual ~IOutputBarExtension() = default;
    // The bar's output window, once the bar is made.
    virtual void Init(QM::SDK::IOutputWnd* pOutput) = 0;
    // The bar's context menu, while the frame fills its context menus.
    virtual void FillContextMenu(QM::SDK::IContextMenu* pMenu) = 0;
};

class COutputBar : public QM::SDK::IOutputBar, public boost::signals2::trackable
{
public:
    static constexpr int kReserved = 9;

    // Made during the frame's window creation: takes an output window from the frame and puts
    // it in a new bar at the bottom. The frame is not owned.
    explicit COutputBar(QM::SDK::IMainFrame* pMainFrame,
                        std::unique_ptr<IOutputBarExtension> pExtension = {});
    ~COutputBar() override;
    COutputBar(const COutputBar&) = delete;
    COutputBar& operator=(const COutputBar&) = delete;

    void AddLineWithTime(const std::wstring& sText, int nKind) override;
    void AddLine(const std::wstring& sText, int nKind) override;
    void AddLines(std::vector<std::wstring> aLines, int nKind) override;
    QM::SDK::IBar* GetBar() override { return m_pBar; }

    QM::SDK::IOutputWnd* GetOutputWnd() const { return m_pOutput; }
    QM::SDK::IContextMenu* GetContextMenu() const { return m_pContextMenu; }

    // The line AddLineWithTime makes of a text at a time of day.
    static std::wstring WithTime(const std::wstring& sText, int nHour, int nMinute, int nSecond);

private:
    void FillContextMenu(QM::SDK::IContextMenuManager* pManager);
    void ShowContextMenu(Win::POINT pt);

    QM::SDK::IMainFrame* m_pMainFrame;
    QM::SDK::IBar* m_pBar = nullptr;
    QM::SDK::IOutputWnd* m_pOutput = nullptr;
    QM::SDK::IContextMenu* m_pContextMenu = nullptr;
    std::unique_ptr<IOutputBarExtension> m_pExtension;
};
