#pragma once
// The find user interface as the finder meets it, made the way the find component makes its
// own once the main frame exists: an output window from the frame in a docking bar "Search
// Result" at the bottom, both real. The find window that the component adds to it is not here:
// closing it and its "Find All" button are only recorded.
//
// One per running host: the frame keeps every bar it was given until it goes, so the bar is
// made at the first use and its window released when the application exits.
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IOutputWnd.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplUI.h"

#include <boost/bind/bind.hpp>
#include <boost/signals2/trackable.hpp>

namespace FindTest
{

class CSearchResultUI : public QM::Find::CFindReplUI, public boost::signals2::trackable
{
public:
    // The one of the running host, made at the first call.
    static CSearchResultUI& Of(QM::SDK::IApplication& application)
    {
        static CSearchResultUI* s_pUI = new CSearchResultUI(application);
        return *s_pUI;
    }

    void Init(QM::SDK::IApplication*, QM::Find::CFinder*) override {}
    // Stays for the whole run; its window goes with the application.
    void Release() override {}
    QM::SDK::IBar* GetOutputBar() override { return m_pBar; }
    QM::SDK::IOutputWnd* GetOutputWnd() override { return m_pWindow; }
    void CloseDialog() override { ++m_nClosed; }
    void EnableFindAll(bool bEnable) override { m_bFindAllEnabled = bEnable; }

    int m_nClosed = 0;
    bool m_bFindAllEnabled = true;

private:
    explicit CSearchResultUI(QM::SDK::IApplication& application)
    {
        QM::SDK::IMainFrame* pFrame = application.GetMainFrame();
        m_pWindow = pFrame->CreateOutputWindow();
        m_pBar = pFrame->GetDocBarManager()->CreateBar(L"Search Result", m_pWindow, 1, 0);
        application.sigAppExit.connect(boost::bind(&CSearchResultUI::OnAppExit, this));
    }
    void OnAppExit()
    {
        QM::Base::SafeRelease(m_pWindow);
        m_pWindow = nullptr;
    }

    QM::SDK::IOutputWnd* m_pWindow = nullptr;
    QM::SDK::IBar* m_pBar = nullptr;
};

} // namespace FindTest
