#include "Plugins/MySQL/Components/SQLSemanticParser/SQLKeysHolder.h"

#include "Plugins/MySQL/Components/SQLSemanticParser/SQLQueryStringInterface.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Lib/helpers/LeadingNumber.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"

#include <set>

namespace DbDesk
{

namespace
{

// The parameter kinds in the order their objects join a keyword's list.
enum class EKind
{
    Plain,
    TableName,
    FieldList,
    ValuesList,
    TableList,
    SetList
};
struct SKind
{
    const wchar_t* szElement;
    EKind eKind;
};
constexpr SKind kKinds[] = {{L"sqlparam", EKind::Plain},           {L"sqltablenameparam", EKind::TableName},
                            {L"sqlfieldlistparam", EKind::FieldList}, {L"sqlvalueslistparam", EKind::ValuesList},
                            {L"sqltablelistparam", EKind::TableList}, {L"sqlsetlistparam", EKind::SetList}};

std::shared_ptr<SSQLParam> MakeParam(EKind eKind, bool bDocument, const SSQLParamInfo& info)
{
    switch (eKind)
    {
    case EKind::Plain:
        return bDocument ? std::make_shared<SSQLDocParam>(info) : std::make_shared<SSQLParam>(info);
    case EKind::TableName:
        return std::make_shared<SSQLTableNameParam>(info);
    case EKind::FieldList:
        return std::make_shared<SSQLFieldListParam>(info);
    case EKind::ValuesList:
        return std::make_shared<SSQLValuesListParam>(info);
    case EKind::TableList:
        return std::make_shared<SSQLTableListParam>(info);
    case EKind::SetList:
        return std::make_shared<SSQLSetListParam>(info);
    }
    return nullptr;
}

// The first parameter of that name (exact case); null for an empty name or none.
SSQLParam* Named(const std::vector<std::shared_ptr<SSQLParam>>& aParams, const std::wstring& sName)
{
    if (sName.empty())
        return nullptr;
    for (const auto& p : aParams)
        if (p->GetName() == sName)
            return p.get();
    return nullptr;
}

// Whether the walk a failed-controller-test check makes from pFrom reaches pTarget.
bool ControllersReach(SSQLParam* pFrom, const SSQLParam* pTarget, std::set<const SSQLParam*>& seen)
{
    if (pFrom == pTarget)
        return true;
    if (!seen.insert(pFrom).second)
        return false;
    for (const auto& pController : pFrom->GetControllers())
        if (pController->FollowsWatchedControllers() && ControllersReach(pController->GetWatched(), pTarget, seen))
            return true;
    return false;
}

void LogRefused(const std::wstring& sKeyword, const std::wstring& sWhat)
{
    QM::Log::CMessageWriter(__FILE__, __LINE__, L"sql_keys.xml: keyword \"" + sKeyword + L"\": " + sWhat +
                                                    L" would make completion go round in a circle; left out");
}

} // namespace

std::wstring CSQLKeysHolder::FileIn(const std::wstring& sProgramFolder)
{
    return sProgramFolder + L"Plugins/MySQLData/sql_keys.xml";
}

void CSQLKeysHolder::Load(QM::SDK::IApplication* pApplication, CDbDeskViewCtrl* pTree,
                          QM::DbDesk::ISQLTablesDataGetterManager* pTables, TLoadFailure onFailure)
{
    std::lock_guard lock(m_readLock);
    m_pApplication = pApplication;
    m_pTree = pTree;
    m_pTables = pTables;
    m_aKeywords.clear();
    m_aDefinitions.clear();
    m_nRefused = 0;
    m_sPending = FileIn(pApplication ? pApplication->GetProgramFolder() : std::wstring());
    m_onFailure = std::move(onFailure);
    m_bPending = true;
}

void CSQLKeysHolder::Read() const
{
    std::lock_guard lock(m_readLock);
    if (!m_bPending)
        return;
    m_bPending = false;
    // The lists are filled once, here; every answer after it reads them as they are.
    auto* pSelf = const_cast<CSQLKeysHolder*>(this);
    try
    {
        pSelf->ReadNow(m_sPending, m_pTables);
    }
    catch (const QM::Base::CException& e)
    {
        if (m_onFailure)
            m_onFailure(e);
    }
}

void CSQLKeysHolder::LoadFile(const std::wstring& sPath, QM::DbDesk::ISQLTablesDataGetterManager* pTables)
{
    std::lock_guard lock(m_readLock);
    m_bPending = false;
    ReadNow(sPath, pTables);
}

void CSQLKeysHolder::ReadNow(const std::wstring& sPath, QM::DbDesk::ISQLTablesDataGetterManager* pTables)
{
    m_pTables = pTables;
    m_aKeywords.clear();
    m_aDefinitions.clear();
    m_nRefused = 0;
    QM::XML::CXmlParser file;
    file.LoadFile(sPath);
    std::vector<std::wstring> aKeywords;
    file.GetNodeStrings(aKeywords, L"/root/keyword", false);
    for (const std::wstring& sMarkup : aKeywords)
    {
        SSQLKeywordDef keyword = ReadKeyword(sMarkup);
        Link(keyword);
        if (keyword.m_bDocument)
            m_aKeywords.push_back(
                std::make_shared<CSQLDocQueryStringInterface>(keyword.m_sName, keyword.m_aParams, m_pTables));
        else
            m_aKeywords.push_back(
                std::make_shared<CSQLQueryStringInterface>(keyword.m_sName, keyword.m_aParams, m_pTables));
        m_aDefinitions.push_back(std::move(keyword));
    }
}

SSQLKeywordDef CSQLKeysHolder::ReadKeyword(const std::wstring& sMarkup) const
{
    QM::XML::CXmlParser element;
    element.Load(sMarkup, false);
    SSQLKeywordDef keyword;
    keyword.m_sName = element.GetNodeString(L"/keyword/@name", true);
    keyword.m_bDocument = element.GetNodeString(L"/keyword/@new", true) == L"1";
    for (const SKind& kind : kKinds)
    {
        const std::wstring sElement = kind.szElement;
        std::vector<std::wstring> aParams;
        element.GetNodeStrings(aParams, L"/keyword/" + sElement, false);
        for (const std::wstring& sParam : aParams)
        {
            QM::XML::CXmlParser param;
            param.Load(sParam, false);
            const std::wstring sPrefix = L"/" + sElement + L"/";
            const auto attribute = [&](const wchar_t* szName) { return param.GetNodeString(sPrefix + szName, true); };
            SSQLParamInfo info;
            info.m_sName = attribute(L"@name");
            const std::wstring sPriority = attribute(L"@priority");
            info.m_nPriority = sPriority.empty() ? -1 : QM::Helpers::LeadingInt(sPriority);
            info.m_nAbsolutly = QM::Helpers::LeadingInt(attribute(L"@absolutly"));
            info.m_sParent = attribute(L"@parent");
            info.m_sDepend = attribute(L"@depend");
            // Any text at all sets the flag, "0" too.
            info.m_bAutoInsert = !attribute(L"@autoinsert").empty();
            info.m_bNeedAC = !attribute(L"@needac").empty();
            info.m_pTables = m_pTables;
            std::vector<std::wstring> aControllers;
            param.GetNodeStrings(aControllers, sPrefix + L"/controller", false);
            for (const std::wstring& sController : aControllers)
            {
                QM::XML::CXmlParser controller;
                controller.Load(sController, false);
                info.m_aControllers.push_back({controller.GetNodeString(L"/controller/@type", true),
                                               controller.GetNodeString(L"/controller/@value", true),
                                               controller.GetNodeString(L"/controller/@value2", true)});
            }
            keyword.m_aParams.push_back(MakeParam(kind.eKind, keyword.m_bDocument, info));
        }
    }
    return keyword;
}

void CSQLKeysHolder::Link(SSQLKeywordDef& keyword)
{
    const auto& aParams = keyword.m_aParams;
    for (const auto& pParam : aParams)
    {
        SSQLParam* p = pParam.get();
        if (SSQLParam* pParent = Named(aParams, p->GetParentName()))
        {
            // The chain above the parent must not come back to this one (nor be this one).
            bool bLoop = false;
            std::set<const SSQLParam*> seen;
            for (SSQLParam* q = pParent; q && !bLoop; q = q->GetParent())
                bLoop = q == p || !seen.insert(q).second;
            if (bLoop)
            {
                ++m_nRefused;
                LogRefused(keyword.m_sName, L"\"" + p->GetName() + L"\" under \"" + pParent->GetName() + L"\"");
            }
            else
                p->SetParent(pParent);
        }
        if (SSQLParam* pDepend = Named(aParams, p->GetDependName()))
            p->SetDepend(pDepend);
        for (const SSQLControllerInfo& info : p->GetControllerInfos())
        {
            SSQLParam* pWatched = Named(aParams, info.m_sValue);
            if (!pWatched)
                continue;
            auto pController = CSQLParamController::Create(pWatched, info.m_sType, info.m_sValue2);
            std::set<const SSQLParam*> seen;
            if (pController->FollowsWatchedControllers() && ControllersReach(pWatched, p, seen))
            {
                ++m_nRefused;
                LogRefused(keyword.m_sName, L"the " + info.m_sType + L" controller of \"" + p->GetName() +
                                                L"\" on \"" + pWatched->GetName() + L"\"");
                continue;
            }
            p->AddController(std::move(pController));
        }
    }
}

} // namespace DbDesk
