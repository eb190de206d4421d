#pragma once
// A table of a database, or the result of a statement typed in an SQL document: as far as the
// database object keeps and hands it out. Its data and structure are built on this.

#include "Plugins/MySQL/Components/SQLBase.h"

#include <string>

namespace DbDesk
{

class CSQLTable : public CSQLBase
{
public:
    // bNewTable: made in the client and not yet on the server.
    CSQLTable(const std::wstring& sName, const std::wstring& sDatabase, CSQLConnectionThread* pMySQL, int bNewTable);

    const std::wstring& GetName() const { return m_sName; }
    int IsNewTable() const { return m_bNewTable; }
    // Cleared once the table has been created on the server.
    void SetNewTable(int bNewTable) { m_bNewTable = bNewTable; }
    // Set only while a reload of the databases carries a pending table over.
    bool IsKept() const { return m_bKept; }
    void SetKept(bool bKept) { m_bKept = bKept; }

private:
    std::wstring m_sName;
    int m_bNewTable;
    bool m_bKept = false;
};

} // namespace DbDesk
