#pragma once
// The plug-in's answer to which tables and fields there are (ISQLTablesDataGetterManager): the
// database tree's connected databases first, then the outside getters while the active document
// is no SQL file.

#include "Interface/DbDesk/ISQLTablesDataGetter.h"

namespace QM::SDK
{
class IApplication;
}

namespace DbDesk
{

class CDbDeskViewCtrl;

class CSQLTablesDataGetter : public QM::DbDesk::ISQLTablesDataGetterManager
{
public:
    CSQLTablesDataGetter(CDbDeskViewCtrl* pTree, QM::SDK::IApplication* pApplication);
    ~CSQLTablesDataGetter() override;

    void AddGetter(std::shared_ptr<QM::DbDesk::ISQLTablesDataGetter> pGetter) override;
    void RemoveGetter(const std::shared_ptr<QM::DbDesk::ISQLTablesDataGetter>& pGetter) override;
    QM::DbDesk::TSQLNameList GetTableNames() override;
    QM::DbDesk::TSQLNameList GetFieldNames(const std::wstring& sTable) override;

private:
    // Whether the outside getters may be asked: an active document that is no SQL file.
    bool OutsideGettersAsked() const;

    CDbDeskViewCtrl* m_pTree;
    QM::SDK::IApplication* m_pApplication;
    std::vector<std::shared_ptr<QM::DbDesk::ISQLTablesDataGetter>> m_aGetters;
};

} // namespace DbDesk
