#include "Plugins/Brisk/Components/Project/BriskProjectCreator.h"

#include "Lib/pluginkit/FrameworkSiteCreator.h"
#include "Lib/pluginkit/Texts.h"
#include "Plugins/Brisk/Components/BriskSettings.h"
#include "Plugins/Brisk/Components/Project/BriskProjectWizard.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Win/Gui/Wnd.h"

#include <exception>

namespace Brisk
{

namespace
{

std::wstring Joined(const std::wstring& sFolder, const wchar_t* pszRelative)
{
    std::wstring s = sFolder;
    if (!s.empty() && s.back() != L'/')
        s += L'/';
    return s + pszRelative;
}

QM::SDK::IOutputBar* OutputBarOf(QM::SDK::IApplication* pApp)
{
    try
    {
        QM::SDK::IMainFrame* pMain = pApp ? pApp->GetMainFrame() : nullptr;
        return pMain ? pMain->GetOutputBar() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr; // a host without a main frame
    }
}

} // namespace

void CBriskProjectCreator::Init(QM::SDK::IApplication* pApp, const CBriskProjectWizard* pWizard,
                                CBriskSettings* pSettings)
{
    m_pApp = pApp;
    m_pWizard = pWizard;
    m_pSettings = pSettings;
}

std::wstring CBriskProjectCreator::CookieKeyFile(const std::wstring& sFolder, const std::wstring& sVersion)
{
    return Joined(sFolder, sVersion == kBrisk2Basic ? L"config/web.php" : L"frontend/config/main-local.php");
}

std::wstring CBriskProjectCreator::Brisk2DbFile(const std::wstring& sFolder, const std::wstring& sVersion)
{
    return Joined(sFolder, sVersion == kBrisk2Advanced ? L"common/config/main-local.php" : L"config/db.php");
}

std::wstring CBriskProjectCreator::Brisk1DbFile(const std::wstring& sFolder)
{
    return Joined(sFolder, L"protected/config/main.php");
}

int CBriskProjectCreator::Create(const std::wstring& sFolder)
{
    if (!m_pWizard)
        throw CBriskProjectExeption(L"Cannot create Brisk project", __LINE__, __FILE__);
    const std::wstring sVersionCode = m_pWizard->GetVersion();
    m_sTarget.clear();
    if (!m_fnFramework)
    {
        // The worker cannot ask: a folder that holds files takes the release only when the user
        // says so, asked before anything is fetched.
        QM::PluginKit::SUnpackPlan plan;
        plan.sTarget = sFolder;
        if (!QM::PluginKit::ConfirmUnpackInto(plan, L"Brisk", nullptr))
            throw CBriskProjectExeption(L"The folder " + sFolder + L" is not empty; nothing was made", __LINE__,
                                        __FILE__);
        m_pOutput = OutputBarOf(m_pApp);
        m_sInterpreter = (sVersionCode == kBrisk1 || sVersionCode == kBrisk2Advanced) && m_pSettings
                             ? m_pSettings->GetPhpExePath()
                             : std::wstring();
    }
    const std::wstring sWriting = QM::PluginKit::Tr("Writing configuration");
    std::exception_ptr error;
    Win::CWaitCursor wait;
    const bool bRan = QM::PluginKit::RunStepsWithProgressWindow(
        m_pApp, QM::PluginKit::Tr("Creating Brisk project"), 0, nullptr,
        [&](const Win::CStopFlag& stop, const QM::PluginKit::SWorkReports& reports)
        {
            const auto checkStop = [&]
            {
                if (stop.IsSet())
                    throw CBriskProjectExeption(L"Cancelled", __LINE__, __FILE__);
            };
            try
            {
                if (m_fnFramework)
                    m_fnFramework(sFolder, stop, reports);
                else
                {
                    // The project manager names the folder with a final "/"; the generator and the
                    // framework path get it without.
                    std::wstring sSite = sFolder;
                    while (sSite.size() > 1 && sSite.back() == L'/')
                        sSite.pop_back();
                    ObtainFramework(sSite, stop, reports);
                    checkStop();
                    if (sVersionCode == kBrisk1 || sVersionCode == kBrisk2Advanced)
                    {
                        reports.fnStep(QM::PluginKit::Tr("Running generator"), 0);
                        GenerateApplication(sSite, m_sInterpreter, stop);
                    }
                }
                checkStop();
                const std::wstring sVersion = m_pWizard->GetVersion();
                if (sVersion == kBrisk2Basic || sVersion == kBrisk2Advanced)
                {
                    reports.fnStep(sWriting, 0);
                    WriteCookieKey(sFolder);
                }
                if (!m_pWizard->IsUseDb())
                    return;
                checkStop();
                reports.fnStep(QM::PluginKit::kCreatingUserStep, 0);
                CreateDbUser();
                checkStop();
                reports.fnStep(QM::PluginKit::kCreatingDatabaseStep, 0);
                CreateDatabase();
                checkStop();
                reports.fnStep(sWriting, 0);
                if (sVersion == kBrisk1)
                    WriteBrisk1DbConfig(sFolder);
                else
                    WriteBrisk2DbConfig(sFolder);
            }
            catch (...)
            {
                error = std::current_exception();
            }
        });
    // The framework's folder is known from the unpacking on, whatever failed after it.
    if (!m_sTarget.empty() && m_pSettings)
        m_pSettings->SetFrameworkPath(m_sTarget);
    if (!bRan)
        throw CBriskProjectExeption(L"The project creation has no worker to run on", __LINE__, __FILE__);
    if (error)
        throw CBriskProjectExeption(QM::PluginKit::ErrorTextOf(error), __LINE__, __FILE__);
    return 0;
}

} // namespace Brisk
