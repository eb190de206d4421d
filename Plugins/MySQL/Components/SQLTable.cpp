#include "Plugins/MySQL/Components/SQLTable.h"

namespace DbDesk
{

CSQLTable::CSQLTable(const std::wstring& sName, const std::wstring& sDatabase, CSQLConnectionThread* pMySQL,
                     int bNewTable)
    : CSQLBase(pMySQL, sDatabase), m_sName(sName), m_bNewTable(bNewTable)
{
}

} // namespace DbDesk
