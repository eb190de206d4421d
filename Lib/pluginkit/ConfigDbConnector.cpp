#include "Lib/pluginkit/ConfigDbConnector.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Lib/pluginkit/FrameworkDetect.h"
#include "Win/File.h"

#include <algorithm>

namespace QM::PluginKit
{

namespace
{

QM::Projectory::IProjectory* ProjectOf(QM::SDK::IApplication* pApplication)
{
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(pApplication);
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    return pProject;
}

} // namespace

void WipeString(std::wstring& s)
{
    // Through a volatile pointer, so that the stores are not dropped as dead before the clear.
    volatile wchar_t* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i)
        p[i] = L'\0';
    s.clear();
}

CConfigDbConnector::CConfigDbConnector(QM::SDK::IApplication* pApplication, std::wstring sRelativePath,
                                       Extractor fnExtract)
    : CConfigDbConnector(pApplication, std::vector<std::wstring>{std::move(sRelativePath)}, std::move(fnExtract), true)
{
}

CConfigDbConnector::CConfigDbConnector(QM::SDK::IApplication* pApplication, std::vector<std::wstring> aRelativePaths,
                                       Extractor fnExtract, bool bUserRequired)
    : m_pApplication(pApplication), m_aRelativePaths(std::move(aRelativePaths)), m_fnExtract(std::move(fnExtract)),
      m_bUserRequired(bUserRequired)
{
    if (m_aRelativePaths.empty())
        m_aRelativePaths.emplace_back();
}

CConfigDbConnector::~CConfigDbConnector()
{
    Clear();
}

void CConfigDbConnector::Clear()
{
    WipeString(m_values.Password);
    m_values.Clear();
}

bool CConfigDbConnector::HasProjectConnection()
{
    QM::Projectory::IProjectory* pProject = ProjectOf(m_pApplication);
    const std::wstring sFolder = pProject->GetProjectFolder();
    if (sFolder.empty())
    {
        Clear();
        return false;
    }
    std::wstring sRoot = sFolder;
    if (sRoot.back() != L'/')
        sRoot += L'/';
    for (const std::wstring& sRelative : m_aRelativePaths)
        if (Win::IsFile(sRoot + sRelative))
            return ReadSettings(sRoot + sRelative);
    Clear();
    return false;
}

bool CConfigDbConnector::ReadSettings(const std::wstring& sPath)
{
    Clear();
    std::vector<std::wstring> aLines;
    // A pipe or device of that name would block the reader.
    if (!Win::IsFile(sPath) || !ReadTextLines(sPath, aLines))
        return false;
    QM::DbDesk::SSQLConnectionInfo info;
    const bool bFound = m_fnExtract && m_fnExtract(aLines, info) && (!m_bUserRequired || !info.UserName.empty());
    if (bFound)
        m_values = std::move(info);
    WipeString(info.Password);
    return bFound;
}

void CConfigDbConnector::FollowProjectClose()
{
    m_projectClosed = ProjectOf(m_pApplication)->sigProjectClosed.connect([this](QM::Projectory::IProjectory*) { Clear(); });
}

} // namespace QM::PluginKit
