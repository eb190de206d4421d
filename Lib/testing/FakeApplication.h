#pragma once
// For tests of a component without the host program: an application that keeps components and
// preferences (in memory) and answers as the host does where it has no part: no main frame, no
// document manager and no active edit view raise the host's exceptions, the other services are
// absent (null). A component initialised with it registers its preferences with their defaults.

#include "Interface/Base/Check.h"
#include "Interface/SDK/Component.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/testing/FakePreferences.h"

#include <atomic>
#include <string>
#include <vector>

namespace QM::Testing
{

class CFakeApplication : public QM::SDK::CStorageImpl<QM::SDK::IApplication>
{
public:
    void Release() override {}
    std::vector<std::wstring> GetPlugins() override { return {}; }
    std::wstring GetDataFolder() override { return m_sDataFolder; }
    std::wstring GetProgramFolder() override { return m_sProgramFolder; }
    QM::SDK::IQMRegistryManager* GetRegistryManager() override { return nullptr; }
    // The frame a test lends (a running host's), else what the host raises when it has no main
    // frame (a tool without windows).
    QM::SDK::IMainFrame* GetMainFrame() override
    {
        ++m_nMainFrameAsked;
        QM::SDK::IMainFrame* pFrame = m_pMainFrame;
        QM_CHECK_ALIVE(pFrame);
        return pFrame;
    }
    QM::SDK::IPropertyBar* GetPropertyBar() override { return nullptr; }
    QM::SDK::IASManager* GetASManager() override { return &m_prefs; }
    QM::SDK::IDocManager* GetDocManager() override { return m_pDocManager; }
    QM::SDK::IWatchCtrl* GetWatchCtrl() override { return nullptr; }
    void SetWatchCtrl(QM::SDK::IWatchCtrl*) override {}
    QM::Encoding::IEncoding* GetEncoding() override { return nullptr; }
    void WriteProfileString(const std::wstring&, const std::wstring&, const std::wstring&) override {}
    std::wstring GetProfileString(const std::wstring&, const std::wstring&, const std::wstring& sDefault) override
    {
        return sDefault;
    }
    void WriteProfileInt(const std::wstring&, const std::wstring&, int) override {}
    int GetProfileInt(const std::wstring&, const std::wstring&, int nDefault) override { return nDefault; }
    QM::SDK::IView* GetActiveView() override { return nullptr; }
    // The view a test made active, as the host answers for the view of the active document.
    QM::Editor::IViewEdit* GetActiveViewEdit() override
    {
        if (m_pActiveViewEdit == nullptr)
            throw QM::SDK::CNoSuchActiveViewEditException();
        return m_pActiveViewEdit;
    }
    QM::Editor::IViewEdit* FindActiveViewEdit() override { return m_pActiveViewEdit; }
    QM::SDK::IResourceManager* GetResourceManager() override { return nullptr; }
    QM::SDK::IThreadManager* GetThreadManager() override { return m_pThreadManager; }
    Win::CDocTemplate* CreateDocTemplate(const std::wstring&, Win::CRuntimeClass*, Win::CRuntimeClass*) override
    {
        return nullptr;
    }
    void AddDocTemplate(Win::CDocTemplate*) override {}
    Win::POSITION GetFirstDocTemplatePosition() override { return nullptr; }
    QM::SDK::IDocTemplate* GetNextDocTemplate(Win::POSITION&) override { return nullptr; }
    QM::SDK::IReopenManager* GetReopenManager() override { return nullptr; }
    QM::SDK::IPathNavigator* GetPathNavigator() override { return nullptr; }
    QM::SDK::IPlugin* GetPlugin(const std::wstring&) override { return nullptr; }
    QM::SDK::IRSSReader* GetRSSReader() override { return nullptr; }
    Controls::IControlService* GetControlService() override { return nullptr; }
    void RedrawAllChildren() override {}
    QM::SDK::IFinderController* GetFinderController() override { return nullptr; }
    void SaveSession() override {}
    QM::SDK::IStopCloseManager* GetStopCloseManager() override { return nullptr; }
    void WriteCrashDump(const std::wstring&, QM::Editor::IDocBuffer*) override {}

    CFakeASManager m_prefs;
    QM::Editor::IViewEdit* m_pActiveViewEdit = nullptr;
    // Lent by a test; none by default.
    QM::SDK::IMainFrame* m_pMainFrame = nullptr;
    // How often the frame was asked for: an application that has ended is asked nothing.
    std::atomic<int> m_nMainFrameAsked{0};
    QM::SDK::IThreadManager* m_pThreadManager = nullptr;
    QM::SDK::IDocManager* m_pDocManager = nullptr;
    std::wstring m_sDataFolder;
    std::wstring m_sProgramFolder;
};

} // namespace QM::Testing
