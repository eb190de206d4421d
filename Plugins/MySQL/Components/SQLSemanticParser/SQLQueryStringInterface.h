#pragma once
// The keyword objects of SQL completion: one per <keyword> of sql_keys.xml. Given the text of one
// statement from its start up to the caret, a keyword object decides whether the statement is
// its own (the upper-cased text begins with the keyword as a whole word), walks its parameters
// over the rest and leaves the candidates for what may be typed next; after a table name and a
// full stop it offers that table's fields instead. String-mode keywords (the SQL inside PHP
// strings) try their parameters by priority and eat the text each one matched; document-mode
// keywords (new="1", the statements of SQL files) show every parameter the same text.
// The objects and their parameters are shared by every document; their parse state means
// nothing between two calls. User-interface thread only.

#include "Plugins/MySQL/Components/SQLSemanticParser/SQLParams.h"

#include <memory>
#include <string>
#include <vector>

namespace DbDesk
{

class CSQLQueryStringInterface
{
public:
    // Sorts the parameters by ascending priority, equal priorities in their list order.
    CSQLQueryStringInterface(std::wstring sKeyword, std::vector<std::shared_ptr<SSQLParam>> aParams,
                             QM::DbDesk::ISQLTablesDataGetterManager* pTables);
    virtual ~CSQLQueryStringInterface() = default;
    CSQLQueryStringInterface(const CSQLQueryStringInterface&) = delete;
    CSQLQueryStringInterface& operator=(const CSQLQueryStringInterface&) = delete;

    // Appends the candidates for the end of the statement text. Errors of the parameters and the
    // tables getter pass on to the caller.
    virtual void CollectCandidates(std::wstring sText, TSQLItems* pOut);
    // Tries one parameter on the text; the string-mode version eats what the parameter matched.
    virtual bool ParseParameter(std::wstring& sText, SSQLParam* pParam, TSQLItems* pOut);

    // The keyword itself, opening the list again once applied.
    void AddKeywordCandidate(TSQLItems* pOut) const;
    // Drops leading spaces (code 32 only).
    static void TrimLeadingSpaces(std::wstring& sText);
    // Cuts the text before the first parameter name that stands in it between two spaces.
    void CutAtNextKeyword(std::wstring& sText);
    // After "table." (the start of a field name may follow): the table's fields, and true; the
    // keyword's parameters are then not asked.
    bool CollectTableFields(std::wstring& sText, TSQLItems* pOut);

    const std::wstring& GetKeyword() const { return m_keyword; }
    const std::vector<std::shared_ptr<SSQLParam>>& GetParams() const { return m_aParams; }
    int GetMaxPriority() const { return m_nMaxPriority; }

protected:
    // Steps shared by both modes: the state reset, the upper case, the keyword's test and its
    // removal, the table's fields. False when the walk over the parameters is not to follow.
    bool Begin(std::wstring& sText, TSQLItems* pOut);
    // The parameter tried on its own copy of the text: whether it was found there. Not found, it
    // offers its candidates (with its child's when that one is only offered with it).
    bool TryParameter(std::wstring& sText, SSQLParam* pParam, TSQLItems* pOut);

    std::wstring m_keyword;
    std::vector<std::shared_ptr<SSQLParam>> m_aParams;
    int m_nMaxPriority = 0;
    QM::DbDesk::ISQLTablesDataGetterManager* m_pTablesGetter;
    int m_nLevel = 0;
    int m_nGroup = 0;
    bool m_bStop = false;
};

// A statement head of SQL files: the parameters without a parent are always offered, those with
// one are tested on the same text, and what they find replaces the defaults.
class CSQLDocQueryStringInterface : public CSQLQueryStringInterface
{
public:
    using CSQLQueryStringInterface::CSQLQueryStringInterface;

    void CollectCandidates(std::wstring sText, TSQLItems* pOut) override;
    // Never changes the text and answers false.
    bool ParseParameter(std::wstring& sText, SSQLParam* pParam, TSQLItems* pOut) override;
};

} // namespace DbDesk
