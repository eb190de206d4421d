#pragma once
// One database of a server connection with its tables: those read from the server, the pending
// ones made in the client and not yet created, and one query table per SQL document.

#include "Plugins/MySQL/Components/SQLBase.h"

#include <map>
#include <string>
#include <vector>

namespace DbDesk
{

class CSQLTable;

// Names compared as the client finds tables: letter case aside.
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);

class CSQLDatabase : public CSQLBase
{
public:
    CSQLDatabase(const std::wstring& sName, CSQLConnectionThread* pMySQL);
    ~CSQLDatabase();

    std::wstring GetName() const { return m_sName; }

    // Reads the table list once (false, doing nothing, while it is read); the pending tables
    // follow at its end. A table listed again keeps its object; the objects of those not listed
    // (all of them after an error) stay alive, out of the list, until the database object goes,
    // as open documents and grids may point at them. Raises CSQLException on a server error.
    bool FetchTables();
    // The table list is read again at its next use; nothing is freed now.
    void ForgetTableList() { m_bTablesFetched = 0; }
    // Destroys the tables read from the server (pending and kept tables stay alive).
    void ClearTables();
    // The table named exactly sName, else the first whose name equals it ignoring case; null
    // when none.
    CSQLTable* FindTable(const std::wstring& sName) const;
    // The query table of one owner (an SQL document), made on its first request. Raises
    // CSQLException when the database cannot be selected.
    CSQLTable* OpenTable(int nOwnerKey);
    void ClearQueryTables();

    // A table made in the client: pending, and listed at the end.
    void CreateTable(const std::wstring& sName);
    // Drops a table found by name (ignoring case): a pending one only in the client, any other
    // on the server by its own name. False when there is none or the server refused.
    bool DropTable(const std::wstring& sName);
    // Takes a pending table over (from a database object that went): it talks through this
    // database's connection from now on.
    CSQLTable* AttachTable(CSQLTable* pTable);
    bool RemovePendingTable(const std::wstring& sName);
    // Destroys the pending table of exactly that name, made in the client and never created
    // (the user let it go); false when there is none.
    bool ForgetPendingTable(const std::wstring& sName);
    void RemovePendingTable(CSQLTable* pTable);
    void ClearPendingTables();

    const std::vector<CSQLTable*>& GetTables() const { return m_aTables; }
    const std::vector<CSQLTable*>& GetPendingTables() const { return m_aPendingTables; }

private:
    bool IsPending(const CSQLTable* pTable) const;

    std::wstring m_sName;
    int m_bTablesFetched = 0;
    std::vector<CSQLTable*> m_aTables;
    std::vector<CSQLTable*> m_aPendingTables;
    // Tables of an earlier list that the last one lacked; a later list that names one takes it
    // back.
    std::vector<CSQLTable*> m_aRetiredTables;
    std::map<int, CSQLTable*> m_mapQueryTables;
};

} // namespace DbDesk
