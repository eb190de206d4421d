#pragma once
// The keyword definitions of SQL completion, read once from "Plugins/MySQLData/sql_keys.xml":
// per <keyword>, its parameters (plain words, a table name, field, values, table and set lists)
// linked to their parents, the parameters they depend on and the controllers that decide when
// they are offered. Links that would make completion walk in a circle (a parent chain that comes
// back, a failed-controller-test chain that leads back to its owner) are refused with a log line.

#include "Plugins/MySQL/Components/SQLSemanticParser/SQLParams.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QM::Base
{
class CException;
}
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
    // Called with what a deferred read of the file met: QM::Base::CXmlError for a missing or
    // malformed file (the keywords read before a later error kept).
    using TLoadFailure = std::function<void(const QM::Base::CException&)>;

    // The file below the program folder, read when the keywords are first asked for (the first
    // PHP or SQL document): a start that opens none reads no XML for them. A failure of that read
    // goes to onFailure, once.
    void Load(QM::SDK::IApplication* pApplication, CDbDeskViewCtrl* pTree,
              QM::DbDesk::ISQLTablesDataGetterManager* pTables, TLoadFailure onFailure = {});
    // The file of that path, read at once; QM::Base::CXmlError for a missing or malformed file,
    // the keywords read before a later error kept.
    void LoadFile(const std::wstring& sPath, QM::DbDesk::ISQLTablesDataGetterManager* pTables);

    // A copy of the keyword objects' list, one per definition in file order (a document keyword's
    // object is a CSQLDocQueryStringInterface); the objects themselves are shared.
    std::vector<std::shared_ptr<CSQLQueryStringInterface>> GetKeywords() const
    {
        Read();
        return m_aKeywords;
    }
    const std::vector<SSQLKeywordDef>& GetDefinitions() const
    {
        Read();
        return m_aDefinitions;
    }
    // How many parent and controller links the last load refused as loops.
    int GetRefusedLinks() const
    {
        Read();
        return m_nRefused;
    }

    static std::wstring FileIn(const std::wstring& sProgramFolder);

private:
    SSQLKeywordDef ReadKeyword(const std::wstring& sMarkup) const;
    void Link(SSQLKeywordDef& keyword);
    // The deferred read of Load, if it has not run yet.
    void Read() const;
    void ReadNow(const std::wstring& sPath, QM::DbDesk::ISQLTablesDataGetterManager* pTables);

    std::vector<std::shared_ptr<CSQLQueryStringInterface>> m_aKeywords;
    std::vector<SSQLKeywordDef> m_aDefinitions;
    QM::SDK::IApplication* m_pApplication = nullptr;
    CDbDeskViewCtrl* m_pTree = nullptr;
    QM::DbDesk::ISQLTablesDataGetterManager* m_pTables = nullptr;
    int m_nRefused = 0;
    // What Load left for the first question; the mutex lets a question from another thread wait
    // for a read under way.
    std::wstring m_sPending;
    TLoadFailure m_onFailure;
    mutable bool m_bPending = false;
    mutable std::mutex m_readLock;
};

} // namespace DbDesk
