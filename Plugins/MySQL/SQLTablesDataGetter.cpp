#include "Plugins/MySQL/SQLTablesDataGetter.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLSynxDocFactory.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"

#include <algorithm>

namespace DbDesk
{

CSQLTablesDataGetter::CSQLTablesDataGetter(CDbDeskViewCtrl* pTree, QM::SDK::IApplication* pApplication)
    : m_pTree(pTree), m_pApplication(pApplication)
{
}

CSQLTablesDataGetter::~CSQLTablesDataGetter() = default;

void CSQLTablesDataGetter::AddGetter(std::shared_ptr<QM::DbDesk::ISQLTablesDataGetter> pGetter)
{
    m_aGetters.push_back(std::move(pGetter));
}

void CSQLTablesDataGetter::RemoveGetter(const std::shared_ptr<QM::DbDesk::ISQLTablesDataGetter>& pGetter)
{
    std::erase_if(m_aGetters, [&](const auto& p) { return p.get() == pGetter.get(); });
}

bool CSQLTablesDataGetter::OutsideGettersAsked() const
{
    QM::SDK::IDocManager* pDocuments = m_pApplication ? m_pApplication->GetDocManager() : nullptr;
    QM::SDK::IDocument* pActive = pDocuments ? pDocuments->GetActiveDocument() : nullptr;
    if (!pActive)
        return false;
    // The file's own databases are those of the tree: an SQL file is known as the factory of SQL
    // documents knows it (its name's ending in any letter case).
    std::wstring sName = pActive->GetPathName();
    if (sName.empty())
        sName = pActive->GetTitle();
    return !CSQLSynxDocFactory::IsSqlName(sName);
}

QM::DbDesk::TSQLNameList CSQLTablesDataGetter::GetTableNames()
{
    QM::DbDesk::TSQLNameList aResult;
    std::vector<std::wstring> aLive;
    if (m_pTree)
        m_pTree->GetTableNames(aLive);
    for (std::wstring& sName : aLive)
        aResult.emplace_back(std::move(sName), 0);
    try
    {
        if (OutsideGettersAsked())
            for (const auto& pGetter : std::vector(m_aGetters))
            {
                QM::DbDesk::TSQLNameList aMore = pGetter->GetTableNames();
                aResult.insert(aResult.end(), aMore.begin(), aMore.end());
            }
    }
    catch (...)
    {
        // Another plug-in's fault ends the list; what was gathered stands.
    }
    return aResult;
}

QM::DbDesk::TSQLNameList CSQLTablesDataGetter::GetFieldNames(const std::wstring& sTable)
{
    QM::DbDesk::TSQLNameList aResult;
    std::vector<std::wstring> aLive;
    if (m_pTree && m_pTree->GetColumnNames(sTable, aLive))
    {
        for (std::wstring& sName : aLive)
            aResult.emplace_back(std::move(sName), 0);
        return aResult;
    }
    try
    {
        if (OutsideGettersAsked())
            for (const auto& pGetter : std::vector(m_aGetters))
            {
                aResult = pGetter->GetFieldNames(sTable);
                if (!aResult.empty())
                    break;
            }
    }
    catch (...)
    {
        aResult.clear();
    }
    return aResult;
}

} // namespace DbDesk
