#pragma once
// The keyword definitions of SQL completion, read once from "Plugins/MySQLData/sql_keys.xml":
// per <keyword>, its parameters (plain words, a table name, field, values, table and set lists)
// linked to their parents, the parameters they depend on and the controllers that decide when
// they are offered. Links that would make completion walk in a circle (a parent chain that comes
// back, a failed-controller-test chain that leads back to its owner) are refused with a log line.

#include "Plugins/MySQL/Components/SQLSemanticParser/SQLParams.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace DbDesk
{

class CDbDeskViewCtrl;
class CSQLQueryStringInterface;

// One <keyword> element: its parameters by kind (plain words first), each kind in file order.
struct SSQLKeywordDef
{
    std::wstring m_sName;
    // new="1": a statement head of SQL files (its words are document parameters).
    bool m_bDocument = false;
    std::vector<std::shared_ptr<SSQLParam>> m_aParams;
};

class CSQLKeysHolder
{
public:
    // The file below the program folder; QM::Base::CXmlError for a missing or malformed file, the
    // keywords read before a later error kept.
    void Load(QM::SDK::IApplication* pApplication, CDbDeskViewCtrl* pTree,
              QM::DbDesk::ISQLTablesDataGetterManager* pTables);
    // The same for a file of that path.
    void LoadFile(const std::wstring& sPath, QM::DbDesk::ISQLTablesDataGetterManager* pTables);

    // A copy of the keyword objects' list, one per definition in file order (a document keyword's
    // object is a CSQLDocQueryStringInterface); the objects themselves are shared.
    std::vector<std::shared_ptr<CSQLQueryStringInterface>> GetKeywords() const { return m_aKeywords; }
    const std::vector<SSQLKeywordDef>& GetDefinitions() const { return m_aDefinitions; }
    // How many parent and controller links the last load refused as loops.
    int GetRefusedLinks() const { return m_nRefused; }

    static std::wstring FileIn(const std::wstring& sProgramFolder);

private:
    SSQLKeywordDef ReadKeyword(const std::wstring& sMarkup) const;
    void Link(SSQLKeywordDef& keyword);

    std::vector<std::shared_ptr<CSQLQueryStringInterface>> m_aKeywords;
    std::vector<SSQLKeywordDef> m_aDefinitions;
    QM::SDK::IApplication* m_pApplication = nullptr;
    CDbDeskViewCtrl* m_pTree = nullptr;
    QM::DbDesk::ISQLTablesDataGetterManager* m_pTables = nullptr;
    int m_nRefused = 0;
};

} // namespace DbDesk
