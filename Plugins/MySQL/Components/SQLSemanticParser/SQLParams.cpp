#include "Plugins/MySQL/Components/SQLSemanticParser/SQLParams.h"

#include "Lib/helpers/LeadingNumber.h"
#include "Win/CharType.h"

#include <algorithm>

namespace DbDesk
{

bool IsSQLWordChar(wchar_t ch)
{
    static constexpr std::wstring_view kDelimiters = L"+-*/~`!@#$%^&()=|\\[]{}:;\"'<,>.? \t\n\r";
    return ch != 1 && kDelimiters.find(ch) == std::wstring_view::npos;
}

// ---- controllers --------------------------------------------------------------------------------

namespace
{

class CIfParsed : public CSQLParamController
{
public:
    using CSQLParamController::CSQLParamController;
    bool Test() override { return m_pWatched->IsParsed(); }
};

class CIfNotParsed : public CSQLParamController
{
public:
    using CSQLParamController::CSQLParamController;
    bool Test() override { return !m_pWatched->IsParsed(); }
};

// The list count of the watched values list against N, read at each test. A watched parameter of
// another kind has no count: the controller answers false.
class CListSize : public CSQLParamController
{
public:
    CListSize(SSQLParam* pWatched, std::wstring sNumber, bool bGreater)
        : CSQLParamController(pWatched), m_sNumber(std::move(sNumber)), m_bGreater(bGreater)
    {
    }
    bool Test() override
    {
        const auto* pList = dynamic_cast<const SSQLValuesListParam*>(m_pWatched);
        if (!pList)
            return false;
        const int n = QM::Helpers::LeadingInt(m_sNumber);
        return m_bGreater ? pList->GetCount() > n : pList->GetCount() == n;
    }

private:
    std::wstring m_sNumber;
    bool m_bGreater;
};

class CIfFailedControllerTest : public CSQLParamController
{
public:
    using CSQLParamController::CSQLParamController;
    bool Test() override { return !m_pWatched->TestControllers(); }
    bool FollowsWatchedControllers() const override { return true; }
};

} // namespace

std::shared_ptr<CSQLParamController> CSQLParamController::Create(SSQLParam* pWatched, const std::wstring& sType,
                                                                 const std::wstring& sValue2)
{
    if (pWatched)
    {
        if (sType == L"IF_PARSED")
            return std::make_shared<CIfParsed>(pWatched);
        if (sType == L"IF_NOT_PARSED")
            return std::make_shared<CIfNotParsed>(pWatched);
        if (sType == L"IF_LIST_SIZE_EQUAL")
            return std::make_shared<CListSize>(pWatched, sValue2, false);
        if (sType == L"IF_LIST_SIZE_GREATER")
            return std::make_shared<CListSize>(pWatched, sValue2, true);
        if (sType == L"IF_FAILED_CONTROLLER_TEST")
            return std::make_shared<CIfFailedControllerTest>(pWatched);
    }
    return std::make_shared<CSQLParamController>();
}

// ---- the plain parameter ------------------------------------------------------------------------

SSQLParam::SSQLParam(const SSQLParamInfo& info)
    : m_sName(info.m_sName), m_sText(info.m_sName), m_nPriority(info.m_nPriority), m_nAbsolutly(info.m_nAbsolutly),
      m_bAutoInsert(info.m_bAutoInsert), m_bNeedAC(info.m_bNeedAC), m_pTables(info.m_pTables),
      m_sParentName(info.m_sParent), m_sDependName(info.m_sDepend), m_aControllerInfos(info.m_aControllers)
{
}

void SSQLParam::SetParent(SSQLParam* pParent)
{
    m_pParent = pParent;
    if (pParent)
    {
        pParent->m_pChild = this;
        pParent->m_bHasChild = true;
    }
}

void SSQLParam::AddController(std::shared_ptr<CSQLParamController> pController)
{
    m_aControllers.push_back(std::move(pController));
}

bool SSQLParam::TestControllers()
{
    for (const auto& pController : m_aControllers)
        if (!pController->Test())
            return false;
    return true;
}

void SSQLParam::CollectItems(TSQLItems& out)
{
    if (TestControllers())
        out.emplace_back(m_sName, SSQLACItemData::kWord, m_bNeedAC, 0);
}

QM::DbDesk::TSQLNameList SSQLParam::TableNames() const
{
    return m_pTables ? m_pTables->GetTableNames() : QM::DbDesk::TSQLNameList{};
}

void SSQLParam::CollectTables(TSQLItems& out)
{
    for (auto& [sName, nImage] : TableNames())
        out.emplace_back(std::move(sName), SSQLACItemData::kTable, false, nImage);
}

void SSQLParam::CollectFields(TSQLItems& out, std::wstring sTable)
{
    if (!m_pTables)
        return;
    for (auto& [sName, nImage] : m_pTables->GetFieldNames(sTable))
        out.emplace_back(std::move(sName), SSQLACItemData::kField, false, nImage);
}

wchar_t SSQLParam::SkipLeadingSpaces(std::wstring& sText)
{
    if (sText.empty())
        return 0;
    const std::size_t n = sText.find_first_not_of(L' ');
    sText.erase(0, n == std::wstring::npos ? sText.size() : n);
    return sText.empty() ? 0 : sText[0];
}

bool SSQLParam::Parse(std::wstring& sText)
{
    m_bParsed = !sText.empty() && sText.find(m_sName) != std::wstring::npos;
    return m_bParsed;
}

bool SSQLDocParam::Parse(std::wstring& sText)
{
    if (!m_pParent)
        return SSQLParam::Parse(sText);
    m_bParsed = sText.find(m_pParent->GetName()) == std::wstring::npos;
    return m_bParsed;
}

// ---- tables -------------------------------------------------------------------------------------

std::wstring TrimSQLQuotes(const std::wstring& s)
{
    static constexpr wchar_t kQuotes[] = L"\"'`";
    const std::size_t a = s.find_first_not_of(kQuotes);
    if (a == std::wstring::npos)
        return {};
    return s.substr(a, s.find_last_not_of(kQuotes) + 1 - a);
}

bool SSQLTableNameParam::Parse(std::wstring& sText)
{
    m_bParsed = false;
    if (sText.empty())
        return false;
    const std::wstring sTrimmed = TrimSQLQuotes(sText);
    // The longest table the text begins with as a whole word: with USERS and USERS_OLD,
    // "USERS_OLD WHERE" is USERS_OLD, never USERS followed by "_OLD".
    const std::wstring* pBest = nullptr;
    std::size_t nBest = 0;
    QM::DbDesk::TSQLNameList aTables = TableNames();
    for (const auto& [sName, nImage] : aTables)
    {
        const std::wstring sUpper = Win::ToUpperCase(sName);
        const std::size_t n = sUpper.size();
        if (n == 0 || n <= nBest || sTrimmed.compare(0, n, sUpper) != 0)
            continue;
        if (n < sTrimmed.size() && IsSQLWordChar(sTrimmed[n]))
            continue;
        pBest = &sName;
        nBest = n;
    }
    if (!pBest)
        return false;
    m_sText = *pBest;
    m_bParsed = true;
    return true;
}

// ---- lists --------------------------------------------------------------------------------------

bool SSQLValuesListParam::Parse(std::wstring& sText)
{
    m_bOpen = false;
    m_bParsed = false;
    if (sText.empty())
        return false;
    if (sText.find(L'(') != std::wstring::npos)
        m_bOpen = true;
    const std::size_t nClose = sText.find(L')');
    if (nClose == std::wstring::npos)
        return false;
    m_sText = sText.substr(0, nClose + 1);
    m_bOpen = false;
    m_nCount = int(std::count(sText.begin(), sText.end(), L',')) + 1;
    m_bParsed = true;
    return true;
}

void SSQLValuesListParam::CollectItems(TSQLItems& out)
{
    auto* pDepend = dynamic_cast<SSQLValuesListParam*>(m_pDepend);
    // Nothing to shape the template from: no counted list, or no candidate to extend.
    if (!pDepend || pDepend->GetCount() == 0 || out.empty())
        return;
    std::wstring sTemplate = L"(";
    for (int i = 1; i < pDepend->GetCount(); ++i)
        sTemplate += L", ";
    out.back().m_sText += sTemplate + L")";
}

void SSQLFieldListParam::CollectItems(TSQLItems& out)
{
    if (!m_bOpen || !m_pDepend)
        return;
    out.clear();
    CollectFields(out, m_pDepend->GetText());
}

bool SSQLTableListParam::Parse(std::wstring& sText)
{
    m_aTables.clear();
    const QM::DbDesk::TSQLNameList aTables = TableNames();
    m_nCount = 0;
    const auto nextName = [](const std::wstring& s)
    {
        std::wstring sName = TrimSQLQuotes(s);
        const auto it = std::find_if(sName.begin(), sName.end(), [](wchar_t ch) { return !IsSQLWordChar(ch); });
        sName.erase(it, sName.end());
        return sName;
    };
    std::wstring sName = nextName(sText);
    for (;;)
    {
        const auto it = std::find_if(aTables.begin(), aTables.end(),
                                     [&](const auto& table) { return Win::ToUpperCase(table.first) == sName; });
        if (sName.empty() || it == aTables.end())
            break;
        m_aTables.push_back(it->first);
        ++m_nCount;
        const std::size_t nComma = sText.find(L',');
        if (nComma == std::wstring::npos)
            break;
        sText.erase(0, nComma + 1);
        SkipLeadingSpaces(sText);
        sName = nextName(sText);
    }
    return false;
}

void SSQLTableListParam::CollectItems(TSQLItems& out)
{
    if (m_aTables.empty() && m_pParent)
        out.clear();
    CollectTables(out);
}

bool SSQLSetListParam::Parse(std::wstring& sText)
{
    m_bEmptyText = sText.empty();
    return false;
}

void SSQLSetListParam::CollectItems(TSQLItems& out)
{
    if (m_bEmptyText == (m_pParent != nullptr))
        out.clear();
    if (!m_pDepend)
    {
        CollectTables(out);
        return;
    }
    const std::wstring sType = m_pDepend->GetTypeName();
    if (sType == L"SSQLTableNameParam")
        CollectFields(out, m_pDepend->GetText());
    else if (sType == L"SSQLTableListParam")
    {
        const std::vector<std::wstring> aTables = m_pDepend->GetTables();
        if (aTables.empty())
            CollectTables(out);
        else if (aTables.size() == 1)
            CollectFields(out, aTables.front());
        else
            for (const std::wstring& sTable : aTables)
                out.emplace_back(sTable, SSQLACItemData::kTable, false, 0);
    }
}

} // namespace DbDesk
