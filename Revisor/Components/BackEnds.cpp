#include "Revisor/Components/BackEnds.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Win/Process.h"

namespace QM::Revisor
{

// The first row of each table is the tool's path.

const std::vector<SVcsVariable>& CSvnImpl::GetVariableTable() const
{
    static const std::vector<SVcsVariable> aTable{
        {L"vc_svn_path", L"vc_svn_path", L"svn path", L""},
        {L"vc_svn_update", L"update", L"svn update", L"update [path]"},
        {L"vc_svn_commit", L"commit", L"svn commit", L"commit [path]"},
        {L"vc_svn_add", L"add", L"svn add", L"add [path]"},
        {L"vc_svn_remove", L"remove", L"svn delete", L"delete [path]"},
    };
    return aTable;
}

const std::vector<SVcsVariable>& CGitImpl::GetVariableTable() const
{
    static const std::vector<SVcsVariable> aTable{
        {L"vc_git_path", L"vc_git_path", L"git path", L""},
        {L"vc_git_commit", L"commit", L"commit", L"commit [path]"},
        {L"vc_git_add", L"add", L"add", L"add -v [path]"},
        {L"vc_git_remove", L"remove", L"remove", L"rm -r [path]"},
        {L"vc_git_push", L"push", L"push", L"push"},
        {L"vc_git_pull", L"pull", L"pull", L"pull -v \"origin\""},
    };
    return aTable;
}

const std::vector<SVcsVariable>& CTortoiseSvnImpl::GetVariableTable() const
{
    static const std::vector<SVcsVariable> aTable{
        {L"vc_tortoisesvn_path", L"vc_tortoisesvn_path", L"tortoise svn path", L""},
        {L"vc_tortoisesvn_update", L"update", L"tortoise svn update", L"/command:update /path:\"[path]\""},
        {L"vc_tortoisesvn_commit", L"commit", L"tortoise svn commit", L"/command:commit /path:\"[path]\""},
        {L"vc_tortoisesvn_add", L"add", L"tortoise svn add", L"/command:add /path:\"[path]\""},
        {L"vc_tortoisesvn_remove", L"remove", L"tortoise svn remove", L"/command:remove /path:\"[path]\""},
    };
    return aTable;
}

const std::vector<SVcsVariable>& CMercurialImpl::GetVariableTable() const
{
    static const std::vector<SVcsVariable> aTable{
        {L"vc_hg_path", L"vc_hg_path", L"mercurial path", L""},
        {L"vc_hg_commit", L"commit", L"commit", L"commit [path]"},
        {L"vc_hg_add", L"add", L"add", L"add [path]"},
        {L"vc_hg_remove", L"remove", L"remove", L"rm [path]"},
        {L"vc_hg_push", L"push", L"push", L"push"},
        {L"vc_hg_pull", L"pull", L"pull", L"pull -u"},
    };
    return aTable;
}

std::wstring CVCSImlp::GetPathKey() const
{
    return GetVariableTable().front().pszKey;
}

void CVCSImlp::RegisterSettings(QM::SDK::IASManager* pPrefs)
{
    if (!pPrefs)
        return;
    const std::vector<SVcsVariable>& aTable = GetVariableTable();
    for (std::size_t i = 0; i < aTable.size(); ++i)
    {
        const SVcsVariable& row = aTable[i];
        QM::SDK::IPreferenceVariable* pVariable = pPrefs->RegisterVariable(row.pszName);
        if (!pVariable)
            continue;
        if (i > 0)
            pVariable->SetString(row.pszDefault, true); // a stored template stays in force
        if (QM::SDK::IPropInfo* pInfo = pVariable->GetPropInfo())
        {
            pInfo->SetName(row.pszCaption);
            pInfo->SetDescription(row.pszCaption);
        }
        // The tool is any executable file: no file-name filter.
        if (i == 0)
            if (QM::SDK::IVarViewInfo* pView = pVariable->GetViewInfo())
                pView->SetBrowseFile(L"", L"");
        m_mapVariables[row.pszKey] = pVariable;
    }
    m_aOperations.clear();
    const std::wstring sPathKey = GetPathKey();
    for (const auto& [sKey, pVariable] : m_mapVariables)
        if (sKey != sPathKey)
            m_aOperations.push_back(sKey);
}

std::wstring CVCSImlp::GetToolPath() const
{
    const auto it = m_mapVariables.find(GetPathKey());
    return it != m_mapVariables.end() && it->second ? it->second->GetString() : std::wstring();
}

std::wstring CVCSImlp::ResolveToolPath() const
{
    std::wstring sPath = GetToolPath();
    if (sPath.empty() && !GetDefaultProgram().empty())
        if (const std::optional<std::wstring> found = Win::FindProgram(GetDefaultProgram()))
            sPath = *found;
    return sPath;
}

std::optional<std::wstring> CVCSImlp::GetTemplate(const std::wstring& sOperation) const
{
    if (sOperation == GetPathKey())
        return std::nullopt;
    const auto it = m_mapVariables.find(sOperation);
    if (it == m_mapVariables.end() || !it->second || !m_mapVariables.count(GetPathKey()))
        return std::nullopt;
    return it->second->GetString();
}

} // namespace QM::Revisor
