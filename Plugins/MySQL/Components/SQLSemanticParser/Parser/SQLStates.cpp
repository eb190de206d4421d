#include "Plugins/MySQL/Components/SQLSemanticParser/Parser/SQLStates.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/SynRegion.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Lib/xml/XmlParser.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLRegions.h"

#include <map>
#include <mutex>

namespace DbDesk
{

using namespace QM::SyntaxParser;

// ---- keywords -----------------------------------------------------------------------------------

std::size_t LoadSqlKeywords(const std::wstring& sPath, CKeywordTable& table, CKeywordTable::Value nValue)
{
    std::vector<std::wstring> aNames;
    try
    {
        QM::XML::CXmlParser parser;
        parser.LoadFile(sPath);
        // A keyword's name, then its parameters' names, keyword by keyword.
        parser.GetNodeStrings(aNames, L"/root/keyword/@name | /root/keyword/sqlparam/@name", true);
    }
    catch (const QM::Base::CException&)
    {
        // No file, or no XML: no word is a keyword, and the text is still lexed.
        return 0;
    }
    std::size_t nAdded = 0;
    for (const std::wstring& sName : aNames)
    {
        if (sName.empty())
            continue;
        try
        {
            table.AddKeyword(sName, nValue);
            ++nAdded;
        }
        catch (const CHashException&)
        {
            // Listed twice or too long: the other words still count.
        }
    }
    return nAdded;
}

std::shared_ptr<const CKeywordTable> SharedSqlKeywords(const std::wstring& sPath)
{
    // Every SQL document and every parse-only set-up makes a lexer: the file is read once.
    static std::mutex mutex;
    static std::map<std::wstring, std::shared_ptr<const CKeywordTable>> tables;
    std::lock_guard lock(mutex);
    auto& pTable = tables[sPath];
    if (!pTable)
    {
        auto pNew = std::make_shared<CKeywordTable>();
        LoadSqlKeywords(sPath, *pNew, 1);
        pTable = std::move(pNew);
    }
    return pTable;
}

// ---- comparers ----------------------------------------------------------------------------------

namespace
{

CTokenComparer* Any()
{
    return new CAllTokenComparer;
}

CTokenComparer* Punct(const wchar_t* sz)
{
    return new CTokenComparer(TokenPunct, sz);
}

// What the server reads after "--" as the end of the dashes' word: a blank or a control
// character (the line break and the end of the text among them).
bool EndsDashes(wchar_t ch)
{
    return ch <= 0x20 || ch == 0x7F;
}

// A "-" that the next character makes the first of two.
class CFirstDashComparer : public CTokenComparer
{
public:
    explicit CFirstDashComparer(const CSQLStatesSystem* pSystem) : CTokenComparer(TokenPunct, L"-"), m_pSystem(pSystem) {}
    bool IsMatch(const CToken& token) const override
    {
        return KindAndTextMatch(token) && m_pSystem->NextChar() == L'-';
    }

private:
    const CSQLStatesSystem* m_pSystem;
};

// The second "-" of "--", glued to the first, followed by a blank or a control character: the
// server's comment. "--x" is two minus signs.
class CSecondDashComparer : public CTokenComparer
{
public:
    explicit CSecondDashComparer(const CSQLStatesSystem* pSystem) : CTokenComparer(TokenPunct, L"-"), m_pSystem(pSystem) {}
    bool IsMatch(const CToken& token) const override
    {
        return KindAndTextMatch(token) && !token.HasSpaceBefore() && EndsDashes(m_pSystem->NextChar());
    }

private:
    const CSQLStatesSystem* m_pSystem;
};

} // namespace

// ---- states -------------------------------------------------------------------------------------

CSQLState::CSQLState(CSQLStatesSystem* pSystem) : CState(pSystem), m_pSys(pSystem) {}

void CSQLBaseState::BuildRules()
{
    const SSQLRegionSet& r = m_pSys->Regions();
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    AddEnterToken(Any());
    AddRule((new CEnterRule(m_pSys->m_pString, this, pMaker))->AddRegion(r.m_pBase)->AddRegion(r.m_pStringOpen));
    AddRule((new CEnterRule(m_pSys->m_pCommentBegin, this, pMaker))->AddRegion(r.m_pBase));
    AddRule((new CEnterRule(m_pSys->m_pGrate, this, pMaker))->AddRegion(r.m_pBase)->AddRegion(r.m_pCommentOpen));
    AddRule((new CEnterRule(m_pSys->m_pLineComment, this, pMaker))->AddRegion(r.m_pBase));
    AddRule((new CKeywordSimpleRule(new CKeywordNoCaseComparer(m_pSys->GetKeywords()), this, pMaker))
                ->AddRegion(r.m_pBase)
                ->AddRegion(r.m_pKeyword));
    AddRule(new CSimpleRule(Any(), this, pMaker));
}

void CSQLBaseState::OnActivate()
{
    m_pSys->ArmIdent();
}

CState* CSQLBaseState::FindNextState(const CToken& token)
{
    OnActivate();
    const std::wstring_view sText = token.GetText();
    if (token.GetType() == TokenPunct && sText.size() == 1 && sText[0] == L';')
    {
        const SSQLRegionSet& r = m_pSys->Regions();
        CRegionMaker* pMaker = m_pSys->GetRegionMaker();
        pMaker->CloseRegions(r.m_pBase, nullptr, GetContext());
        pMaker->ExtendFirstRegion(token);
        pMaker->CloseRegions(r.m_pSeparator, nullptr, GetContext());
        return this;
    }
    return CState::FindNextState(token);
}

void CSQLStringState::BuildRules()
{
    const SSQLRegionSet& r = m_pSys->Regions();
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"'"));
    AddEnterToken(Punct(L"\""));
    AddEnterToken(Punct(L"`"));
    // The closer is made again from the opening quote at every entry.
    AddRule((new COutRule(Punct(L"'"), this, pMaker))->AddRegion(r.m_pString)->AddRegion(r.m_pStringClose));
    AddRule(new CEnterRule(m_pSys->m_pBackSlash, this, pMaker));
    AddRule(new CSimpleRule(Any(), this, pMaker));
    m_bRestart = false;
}

bool CSQLStringState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    if (m_aRules.empty())
        throw QM::Base::CCriticalError(std::string("m_aRules.size()"), __LINE__, __FILE__);
    // Most texts open with the quote the last one had: its closer stays.
    const auto* pOld = dynamic_cast<const COutRule*>(m_aRules.front());
    if (pOld && pOld->GetComparer() && pOld->GetComparer()->GetText() == token.GetText())
        return true;
    const SSQLRegionSet& r = m_pSys->Regions();
    CStateRuleBase* pClose = (new COutRule(new CTokenComparer(token), this, m_pSys->GetRegionMaker()))
                                 ->AddRegion(r.m_pString)
                                 ->AddRegion(r.m_pStringClose);
    delete m_aRules.front();
    m_aRules.front() = pClose;
    return true;
}

void CSQLStringBackSlashState::InitParentState()
{
    SetParentState(m_pSys->m_pString);
}

void CSQLStringBackSlashState::BuildRules()
{
    InitParentState();
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    AddEnterToken(Punct(L"\\"));
    // An escaped backslash or quote of either kind goes back to the text without ending it.
    AddRule(new CSimpleRule(Punct(L"\\"), m_pSys->m_pString, pMaker));
    AddRule(new CSimpleRule(Punct(L"\""), m_pSys->m_pString, pMaker));
    AddRule(new CSimpleRule(Punct(L"'"), m_pSys->m_pString, pMaker));
    AddRule((new COneRegionOutRule(Any(), this, pMaker))->AddRegion(m_pSys->Regions().m_pString));
    m_bRestart = false;
}

void CSQLStringBackSlashState::FlushRegion()
{
    m_pSys->GetRegionMaker()->CloseRegions(m_pSys->Regions().m_pString, nullptr, GetContext());
}

void CSQLGrateCommentState::BuildRules()
{
    SetParentState(m_pSys->m_pLineCommentContent);
    AddEnterToken(Punct(L"#"));
    AddRule(new CPhpOutRule(Any(), this, m_pSys->GetRegionMaker()));
    m_bRestart = false;
}

void CSQLLineCommentState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(new CFirstDashComparer(m_pSys));
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    AddRule(new CEnterRule(m_pSys->m_pLineCommentContent, this, pMaker));
    // "--x": the dashes stay plain text.
    AddRule(new CPhpOutRule(Any(), this, pMaker));
    m_bRestart = false;
}

void CSQLLineCommentState::FlushRegion()
{
    m_pSys->GetRegionMaker()->CloseRegions(m_pSys->Regions().m_pBase, nullptr, GetContext());
}

void CSQLLineCommentContentState::BuildRules()
{
    const SSQLRegionSet& r = m_pSys->Regions();
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(new CSecondDashComparer(m_pSys));
    AddRule((new COutRule(new CTokenComparer(TokenLineBreak, L""), this, pMaker))
                ->AddRegion(r.m_pComment)
                ->AddRegion(r.m_pBase));
    AddRule(new CSimpleRule(Any(), this, pMaker));
    m_bRestart = false;
}

void CSQLCommentBeginState::BuildRules()
{
    const SSQLRegionSet& r = m_pSys->Regions();
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"/"));
    AddRule((new CEnterRule(m_pSys->m_pCommentContent, this, pMaker))->AddRegion(r.m_pCommentOpen));
    AddRule((new CPhpOutRule(Any(), this, pMaker))->AddRegion(r.m_pBase));
    m_bRestart = false;
}

void CSQLCommentBeginState::FlushRegion()
{
    m_pSys->GetRegionMaker()->CloseRegions(m_pSys->Regions().m_pBase, nullptr, GetContext());
}

void CSQLCommentContentState::BuildRules()
{
    const SSQLRegionSet& r = m_pSys->Regions();
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"/"));
    AddEnterToken(Punct(L"*"));
    // "*" then "/" glued to it; of a run of "*" the last one closes.
    AddRule((new CComposeRuleOut(this, pMaker))
                ->AddRegion(r.m_pComment)
                ->AddComparer(Punct(L"*"))
                ->AddComparer(new CTokenComparerNoSpace(TokenPunct, L"/"))
                ->AddRegion(r.m_pCommentClose));
    AddRule(new CSimpleRule(Any(), this, pMaker));
    m_bRestart = false;
}

void CSQLCommentContentState::FlushRegion()
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    if (pMaker->HasSecondRegion())
        pMaker->MergeSecondRegion(0);
    pMaker->CloseRegions(m_pSys->Regions().m_pComment, nullptr, GetContext());
}

// ---- the system ---------------------------------------------------------------------------------

CSQLStatesSystem::CSQLStatesSystem(CSQLRegionKeeper* pRegions, QM::SDK::IApplication* pApplication)
    : CSQLStatesSystem(pRegions, pApplication ? KeywordFileIn(pApplication->GetProgramFolder()) : std::wstring())
{
}

CSQLStatesSystem::CSQLStatesSystem(CSQLRegionKeeper* pRegions, const std::wstring& sKeywordFile)
    : m_pKeeper(pRegions), m_pRegionSet(pRegions ? &pRegions->GetRegionSet() : nullptr)
{
    if (!m_pRegionSet)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    MakeStates();
    m_pKeywords = SharedSqlKeywords(sKeywordFile);
}

std::wstring CSQLStatesSystem::KeywordFileIn(const std::wstring& sProgramFolder)
{
    return sProgramFolder + L"Plugins/MySQLData/sqlkw.xml";
}

void CSQLStatesSystem::MakeStates()
{
    // In list order; the system deletes them in the same order.
    m_pBase = AddState(new CSQLBaseState(this));
    m_pBackSlash = AddState(new CSQLStringBackSlashState(this));
    m_pString = AddState(new CSQLStringState(this));
    m_pGrate = AddState(new CSQLGrateCommentState(this));
    m_pLineComment = AddState(new CSQLLineCommentState(this));
    m_pLineCommentContent = AddState(new CSQLLineCommentContentState(this));
    m_pCommentBegin = AddState(new CSQLCommentBeginState(this));
    m_pCommentContent = AddState(new CSQLCommentContentState(this));
}

CState* CSQLStatesSystem::GetStartState()
{
    return m_pBase;
}

wchar_t CSQLStatesSystem::NextChar() const
{
    return GetTokenizer() ? GetTokenizer()->GetNextChar() : 0;
}

} // namespace DbDesk
