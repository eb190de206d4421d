#pragma once
// Parameters of SQL keyword definitions over a tables getter of the test's own.

#include "Plugins/MySQL/Components/SQLSemanticParser/SQLParams.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace SqlParamsTest
{

using namespace DbDesk;
using QM::DbDesk::TSQLNameList;

// Fixed tables with fixed fields.
class CTables : public QM::DbDesk::ISQLTablesDataGetterManager
{
public:
    void AddGetter(std::shared_ptr<QM::DbDesk::ISQLTablesDataGetter>) override {}
    void RemoveGetter(const std::shared_ptr<QM::DbDesk::ISQLTablesDataGetter>&) override {}
    TSQLNameList GetTableNames() override
    {
        TSQLNameList a;
        for (const std::wstring& s : m_aTables)
            a.emplace_back(s, 5);
        return a;
    }
    TSQLNameList GetFieldNames(const std::wstring& sTable) override
    {
        TSQLNameList a;
        for (const std::wstring& s : m_fields[sTable])
            a.emplace_back(s, 6);
        return a;
    }
    std::vector<std::wstring> m_aTables;
    std::map<std::wstring, std::vector<std::wstring>> m_fields;
};

template <class T> std::shared_ptr<T> Make(const std::wstring& sName, QM::DbDesk::ISQLTablesDataGetterManager* pTables = nullptr)
{
    SSQLParamInfo info;
    info.m_sName = sName;
    info.m_pTables = pTables;
    return std::make_shared<T>(info);
}

inline std::vector<std::wstring> Texts(const TSQLItems& items)
{
    std::vector<std::wstring> a;
    for (const SSQLACItemData& item : items)
        a.push_back(item.m_sText);
    return a;
}

} // namespace SqlParamsTest
