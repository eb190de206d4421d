#pragma once
// The parameters of SQL keyword definitions (sql_keys.xml) and the controllers that decide when a
// parameter is offered: each parameter decides whether it is present in the upper-cased statement
// text handed to it, keeps what it matched, and adds its completion candidates (its word, the
// tables or fields of the connected databases, a values template). All comparisons are exact,
// against upper-case text; table names from the getter are upper-cased before they are compared.

#include "Interface/DbDesk/ISQLTablesDataGetter.h"

#include <memory>
#include <string>
#include <vector>

namespace DbDesk
{

struct SSQLParam;

// One completion candidate.
struct SSQLACItemData
{
    SSQLACItemData(std::wstring sText, int nKind, bool bNeedAC, int nImage)
        : m_sText(std::move(sText)), m_bNeedAC(bNeedAC), m_nKind(nKind), m_nImage(nImage)
    {
    }
    enum EKind : int
    {
        kWord = 0,
        kTable = 1,
        kField = 2
    };
    std::wstring m_sText;
    // Once applied, the item opens the completion list again.
    bool m_bNeedAC;
    int m_nKind;
    // 0: the kind's own image.
    int m_nImage;
    bool operator==(const SSQLACItemData&) const = default;
};
using TSQLItems = std::vector<SSQLACItemData>;

// Whether the character belongs to an SQL word: no operator, bracket, quote, separator or blank.
bool IsSQLWordChar(wchar_t ch);
// The name without the double quotes, single quotes and backquotes at its two ends.
std::wstring TrimSQLQuotes(const std::wstring& sName);

// One <controller> of a parameter element.
struct SSQLControllerInfo
{
    std::wstring m_sType;
    std::wstring m_sValue;
    std::wstring m_sValue2;
};

// One parameter element as read from the file.
struct SSQLParamInfo
{
    std::wstring m_sName;
    int m_nPriority = -1;
    int m_nAbsolutly = 0;
    std::wstring m_sParent;
    std::wstring m_sDepend;
    bool m_bAutoInsert = false;
    bool m_bNeedAC = false;
    QM::DbDesk::ISQLTablesDataGetterManager* m_pTables = nullptr;
    std::vector<SSQLControllerInfo> m_aControllers;
};

// A condition on another parameter of the same keyword; the plain controller always passes.
class CSQLParamController
{
public:
    // By the type text (exact case): IF_PARSED, IF_NOT_PARSED, IF_LIST_SIZE_EQUAL,
    // IF_LIST_SIZE_GREATER, IF_FAILED_CONTROLLER_TEST; any other text, the plain controller.
    static std::shared_ptr<CSQLParamController> Create(SSQLParam* pWatched, const std::wstring& sType,
                                                       const std::wstring& sValue2);
    explicit CSQLParamController(SSQLParam* pWatched = nullptr) : m_pWatched(pWatched) {}
    virtual ~CSQLParamController() = default;
    virtual bool Test() { return true; }
    SSQLParam* GetWatched() const { return m_pWatched; }
    // Whether the test runs the watched parameter's own controllers.
    virtual bool FollowsWatchedControllers() const { return false; }

protected:
    SSQLParam* m_pWatched;
};

struct SSQLParam
{
    explicit SSQLParam(const SSQLParamInfo& info);
    virtual ~SSQLParam() = default;
    SSQLParam(const SSQLParam&) = delete;
    SSQLParam& operator=(const SSQLParam&) = delete;

    // The parent records this one as its child.
    virtual void SetParent(SSQLParam* pParent);
    virtual void SetDepend(SSQLParam* pOther) { m_pDepend = pOther; }
    // Adds (or replaces) the candidates this parameter offers.
    virtual void CollectItems(TSQLItems& out);
    virtual void AddController(std::shared_ptr<CSQLParamController> pController);
    // One candidate per table (kind 1) or per field of the table (kind 2), in the getter's order.
    virtual void CollectTables(TSQLItems& out);
    virtual void CollectFields(TSQLItems& out, std::wstring sTable);
    // Drops the leading blanks (code 32); answers the first character left, 0 for none.
    virtual wchar_t SkipLeadingSpaces(std::wstring& sText);
    virtual bool IsComplete() { return true; }
    // Whether the parameter is present in the text; records what it matched.
    virtual bool Parse(std::wstring& sText);
    virtual bool IsAutoInsert() { return m_bAutoInsert; }
    virtual bool IsParsed() { return m_bParsed; }
    virtual bool HasChild() { return m_bHasChild; }
    virtual std::wstring GetTypeName() { return L"SSQLParam"; }
    virtual std::wstring GetText() { return m_sText; }
    virtual std::wstring GetName() { return m_sName; }
    virtual std::vector<std::wstring> GetTables() { return {}; }
    virtual SSQLParam* GetParent() { return m_pParent; }
    virtual SSQLParam* GetChild() { return m_pChild; }
    virtual int GetPriority() { return m_nPriority; }
    virtual int GetAbsolutly() { return m_nAbsolutly; }

    // Every controller passes (in the order added; an empty list passes).
    bool TestControllers();
    SSQLParam* GetDepend() const { return m_pDepend; }
    bool NeedsAC() const { return m_bNeedAC; }
    const std::wstring& GetParentName() const { return m_sParentName; }
    const std::wstring& GetDependName() const { return m_sDependName; }
    const std::vector<SSQLControllerInfo>& GetControllerInfos() const { return m_aControllerInfos; }
    const std::vector<std::shared_ptr<CSQLParamController>>& GetControllers() const { return m_aControllers; }

protected:
    // The getter's table names, empty without a getter.
    QM::DbDesk::TSQLNameList TableNames() const;

    std::wstring m_sName;
    std::wstring m_sText;
    int m_nPriority;
    int m_nAbsolutly;
    bool m_bHasChild = false;
    SSQLParam* m_pParent = nullptr;
    SSQLParam* m_pDepend = nullptr;
    SSQLParam* m_pChild = nullptr;
    bool m_bAutoInsert;
    bool m_bParsed = false;
    bool m_bNeedAC;
    QM::DbDesk::ISQLTablesDataGetterManager* m_pTables;
    std::vector<std::shared_ptr<CSQLParamController>> m_aControllers;
    std::wstring m_sParentName;
    std::wstring m_sDependName;
    std::vector<SSQLControllerInfo> m_aControllerInfos;
};

// A word of a document-mode keyword: with a parent, present wherever the parent's word is not.
struct SSQLDocParam : SSQLParam
{
    using SSQLParam::SSQLParam;
    bool Parse(std::wstring& sText) override;
};

// A table name at the start of the text.
struct SSQLTableNameParam : SSQLParam
{
    using SSQLParam::SSQLParam;
    bool Parse(std::wstring& sText) override;
    void CollectItems(TSQLItems& out) override { CollectTables(out); }
    std::wstring GetTypeName() override { return L"SSQLTableNameParam"; }
};

// A bracketed list of values: "(a, b, c)" counts 3.
struct SSQLValuesListParam : SSQLParam
{
    using SSQLParam::SSQLParam;
    bool Parse(std::wstring& sText) override;
    void CollectItems(TSQLItems& out) override;
    std::wstring GetTypeName() override { return L"SSQLValuesListParam"; }
    int GetCount() const { return m_nCount; }

protected:
    bool m_bOpen = false;
    int m_nCount = 0;
};

// The fields of the depend parameter's table inside an open bracket.
struct SSQLFieldListParam : SSQLValuesListParam
{
    using SSQLValuesListParam::SSQLValuesListParam;
    void CollectItems(TSQLItems& out) override;
    bool IsComplete() override { return !m_bOpen; }
    std::wstring GetTypeName() override { return L"SSQLFieldListParam"; }
};

// "A, B, ...": the known tables the text names, one after the other.
struct SSQLTableListParam : SSQLValuesListParam
{
    using SSQLValuesListParam::SSQLValuesListParam;
    bool Parse(std::wstring& sText) override;
    void CollectItems(TSQLItems& out) override;
    std::wstring GetTypeName() override { return L"SSQLTableListParam"; }
    std::vector<std::wstring> GetTables() override { return m_aTables; }

private:
    std::vector<std::wstring> m_aTables;
};

// The fields (or tables) a SET or WHERE part names.
struct SSQLSetListParam : SSQLValuesListParam
{
    using SSQLValuesListParam::SSQLValuesListParam;
    bool Parse(std::wstring& sText) override;
    void CollectItems(TSQLItems& out) override;
    bool IsComplete() override { return !m_bEmptyText; }
    std::wstring GetTypeName() override { return L"SSQLSetListParam"; }

private:
    bool m_bEmptyText = false;
};

} // namespace DbDesk
