#pragma once
// Which tables and fields there are, for SQL completion: the MySQL plug-in answers from the
// databases of its connected connections, then asks the outside getters other plug-ins register
// (a framework plug-in that knows its project's tables) while the active document is no SQL file.
// The plug-in "MySQL Plugin" stores the manager under "ISQLTablesDataGetterManager".
// User-interface thread only.

#include "Interface/SDK/Component.h"
#include "Interface/SDK/IPlugin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM::DbDesk
{

// Names with a word each: 0 for the live databases' names; an outside getter's word is carried
// through unchanged.
using TSQLNameList = std::vector<std::pair<std::wstring, std::int32_t>>;

class ISQLTablesDataGetter
{
public:
    virtual ~ISQLTablesDataGetter() = default;
    virtual TSQLNameList GetTableNames() = 0;
    virtual TSQLNameList GetFieldNames(const std::wstring& sTable) = 0;
};

class ISQLTablesDataGetterManager : public QM::SDK::IComponent1<QM::SDK::IPlugin>
{
public:
    // The application is given at construction; the plug-in never calls it.
    void InitComponent(QM::SDK::IPlugin*) override {}
    std::wstring GetComponentName() override { return L"ISQLTablesDataGetterManager"; }

    // Appended, a getter already listed too: it is then asked twice.
    virtual void AddGetter(std::shared_ptr<ISQLTablesDataGetter> pGetter) = 0;
    // Every entry of that object; nothing when it is not listed.
    virtual void RemoveGetter(const std::shared_ptr<ISQLTablesDataGetter>& pGetter) = 0;
    // The live databases' tables, then every getter's, in their order; names are neither sorted
    // nor made unique. A getter that raises ends the list there.
    virtual TSQLNameList GetTableNames() = 0;
    // The table's fields in every live database that holds it (its name ignoring case); when
    // there are none, the first getter's non-empty answer.
    virtual TSQLNameList GetFieldNames(const std::wstring& sTable) = 0;
};

} // namespace QM::DbDesk
