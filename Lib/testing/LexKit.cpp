#include "Lib/testing/LexKit.h"

#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/Reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <stdexcept>

namespace QM::Testing::Lex
{

using namespace QM::SyntaxParser;

bool CRegionLog::OnParseBegin(const SChangedRange& range, std::shared_ptr<IReader>)
{
    m_nMode = range.m_nMode;
    m_aSeen.clear();
    return true;
}

bool CRegionLog::OnRegion(const SStateRegion& r)
{
    m_aSeen.push_back({r.m_pRegion, r.m_ptStart, r.m_ptEnd, r.m_nContext});
    return false;
}

QM::Base::CTextPoint PointOf(const std::wstring& sText, std::size_t nOffset)
{
    QM::Base::CTextPoint pt;
    for (std::size_t i = 0; i < nOffset && i < sText.size(); ++i)
        if (sText[i] == L'\n')
            pt = QM::Base::CTextPoint(0, pt.y + 1);
        else
            ++pt.x;
    return pt;
}

std::string Narrow(const std::wstring& s)
{
    std::string sOut;
    for (wchar_t ch : s)
        sOut += ch < 0x80 ? char(ch) : '?';
    return sOut;
}

std::string Format(const Labels& labels, const std::wstring& sText, const std::vector<SRegionSeen>& aSeen,
                   std::size_t nFrom, std::size_t nCount)
{
    // Line starts once, so that long texts format in one pass.
    std::vector<std::size_t> aLineStarts{0};
    for (std::size_t n = 0; n < sText.size(); ++n)
        if (sText[n] == L'\n')
            aLineStarts.push_back(n + 1);
    auto offsetOf = [&](const QM::Base::CTextPoint& pt)
    {
        if (pt.y < 0)
            return std::size_t(0);
        if (std::size_t(pt.y) >= aLineStarts.size())
            return sText.size();
        return std::min(aLineStarts[pt.y] + std::size_t(std::max(pt.x, 0)), sText.size());
    };
    std::ostringstream os;
    for (std::size_t i = nFrom; i < aSeen.size() && i - nFrom < nCount; ++i)
    {
        const SRegionSeen& s = aSeen[i];
        if (os.tellp() > 0)
            os << ' ';
        const auto it = labels.find(s.pRegion);
        if (it != labels.end())
            os << it->second;
        else
            os << (s.pRegion ? Narrow(s.pRegion->GetKey()) : std::string("?"));
        os << '"';
        const std::size_t a = offsetOf(s.ptStart), b = offsetOf(s.ptEnd);
        for (wchar_t ch : sText.substr(a, b > a ? b - a : 0))
            os << (ch == L'\n' ? std::string("\\n") : Narrow(std::wstring(1, ch)));
        os << '"';
        if (s.nContext)
            os << '@' << std::hex << s.nContext << std::dec;
    }
    return os.str();
}

int CheckRangeReparse(const FMakeText& fnMake, const Labels& labels, const std::wstring& sText,
                      const std::vector<std::wstring>& aPieces, unsigned nSeed, int nRuns, int nEdits,
                      bool bContexts, const FEditSeen& fnEdit)
{
    std::mt19937 random(nSeed);
    int nRestarts = 0;
    for (int nRun = 0; nRun < nRuns; ++nRun)
    {
        // A window of the text, so that edits land everywhere in it.
        const std::size_t nLength = std::min<std::size_t>(sText.size(), 600);
        const std::size_t nFrom = std::uniform_int_distribution<std::size_t>(0, sText.size() - nLength)(random);
        std::unique_ptr<ILexText> pDoc = fnMake(sText.substr(nFrom, nLength));
        ILexText& doc = *pDoc;
        doc.Parse();
        for (int nEdit = 0; nEdit < nEdits; ++nEdit)
        {
            const std::wstring sBefore = doc.Text();
            const std::vector<SRegionSeen> aBefore = fnEdit ? doc.Stored() : std::vector<SRegionSeen>();
            const std::size_t nSize = doc.Text().size();
            const std::size_t nAt = std::uniform_int_distribution<std::size_t>(0, nSize)(random);
            const int nKind = int(random() % 3);
            if (nSize == 0 || nKind == 0)
                doc.Insert(nAt, aPieces[random() % aPieces.size()]);
            else if (nKind == 1)
            {
                // A piece of the text itself, copied elsewhere.
                const std::size_t nSrc = std::uniform_int_distribution<std::size_t>(0, nSize - 1)(random);
                doc.Insert(nAt, doc.Text().substr(nSrc, 1 + random() % 12));
            }
            else
                doc.Erase(nAt, std::uniform_int_distribution<std::size_t>(0, std::min<std::size_t>(10, nSize - nAt))(
                                   random));
            const bool bInside = doc.LastMode() != SChangedRange::Full;
            if (bInside)
                ++nRestarts;
            if (fnEdit)
                fnEdit(sBefore, aBefore, nAt, bInside);
            std::vector<SRegionSeen> aStored = doc.Stored();
            std::unique_ptr<ILexText> pFresh = fnMake(doc.Text());
            pFresh->Parse();
            std::vector<SRegionSeen> aFull = pFresh->Stored();
            if (!bContexts)
                for (auto* pList : {&aStored, &aFull})
                    for (SRegionSeen& seen : *pList)
                        seen.nContext = 0;
            if (aStored != aFull)
            {
                std::size_t i = 0;
                while (i < aStored.size() && i < aFull.size() && aStored[i] == aFull[i])
                    ++i;
                const std::size_t nShow = i > 4 ? i - 4 : 0;
                ADD_FAILURE() << "run " << nRun << " edit " << nEdit << " differs from a full parse at region " << i
                              << "; text before the edit:\n"
                              << Narrow(sBefore) << "\nafter:\n"
                              << Narrow(doc.Text()) << "\nre-parsed: " << Format(labels, doc.Text(), aStored, nShow, 10)
                              << "\nfull:      " << Format(labels, doc.Text(), aFull, nShow, 10);
                return nRestarts;
            }
        }
    }
    return nRestarts;
}

void CheckRandomInput(const FMakeText& fnMake, const std::vector<std::wstring>& aPieces, unsigned nSeed,
                      int nTexts, const std::function<void(ILexText&)>& fnCheck)
{
    std::mt19937 random(nSeed);
    for (int n = 0; n < nTexts; ++n)
    {
        std::wstring s;
        const int nPieces = int(random() % 80);
        for (int i = 0; i < nPieces; ++i)
            if (random() % 10 == 0)
                s += wchar_t(1 + random() % 0x2FF); // any character at all, controls included
            else
                s += aPieces[random() % aPieces.size()];
        std::unique_ptr<ILexText> pDoc = fnMake(s);
        ASSERT_NO_THROW(pDoc->Parse()) << Narrow(s);
        if (fnCheck)
            fnCheck(*pDoc);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// ---- the document -------------------------------------------------------------------------------

// Stands for the host until the parser hands over its region maker, then builds it and passes
// every call on. It takes every token first when the host does (known only once it is built).
class CLexDocument::CLateHost : public CStatesSystemBase
{
public:
    explicit CLateHost(FMakeHost fnMake) : m_fnMake(std::move(fnMake)) {}
    CState* GetStartState() override { return Host().GetStartState(); }
    void SetActiveObject(CTokenizer* pTokenizer) override
    {
        m_pTokenizer = pTokenizer;
        if (m_pHost)
            m_pHost->SetActiveObject(pTokenizer);
    }
    void SetRegionMaker(CRegionMaker* pRegionMaker) override
    {
        if (m_pHost)
            return m_pHost->SetRegionMaker(pRegionMaker);
        m_pHost.reset(m_fnMake(pRegionMaker));
        m_bIntercepts = m_pHost->InterceptsTokens();
        if (m_pTokenizer)
            m_pHost->SetActiveObject(m_pTokenizer);
    }
    void OnRegionChange(CState* pState, const SStateRegion* pRegion) override
    {
        Host().OnRegionChange(pState, pRegion);
    }
    void AddStatesSystem(CStatesSystemBase* pSystem) override { Host().AddStatesSystem(pSystem); }
    CState* GetEntryState(CState* pHostStart) override { return Host().GetEntryState(pHostStart); }
    CState* GetStateForRegion(std::uint32_t nContext) override { return Host().GetStateForRegion(nContext); }
    bool InterceptsTokens() const override { return true; }
    CState* InterceptToken(CState* pState, const CToken& token) override
    {
        return m_bIntercepts ? m_pHost->InterceptToken(pState, token) : nullptr;
    }

    CStatesSystemBase& Host()
    {
        if (!m_pHost)
            throw std::logic_error("the host is made when the parser hands over its region maker");
        return *m_pHost;
    }
    CStatesSystemBase* Get() const { return m_pHost.get(); }

private:
    FMakeHost m_fnMake;
    std::unique_ptr<CStatesSystemBase> m_pHost;
    CTokenizer* m_pTokenizer = nullptr;
    bool m_bIntercepts = false;
};

CLexDocument::CLexDocument(IBaseParserConstructor& constructor, FMakeHost fnHost, CStatesSystemBase* pGuest,
                           const std::wstring& sText)
    : m_pReader(std::make_shared<CSimpleReader>()), m_pGuest(pGuest)
{
    SetText(sText);
    m_pHost = new CLateHost(std::move(fnHost));
    m_created = constructor.CreateParser(m_pReader, m_pHost);
    // Served at once (the parser has no worker): after each parse the log holds every stored
    // region, and the change the parse began with.
    m_created.m_pParser->AddBackgroundConsumer(&m_log);
    if (pGuest)
    {
        pGuest->SetRegionMaker(m_created.m_pParser->GetRegionMaker());
        m_created.m_pParser->AddStatesSystem(pGuest);
    }
}

CLexDocument::~CLexDocument() = default;

CStatesSystemBase* CLexDocument::Host() const
{
    return m_pHost->Get();
}

void CLexDocument::SetText(const std::wstring& sText)
{
    m_sText = sText;
    m_pReader->SetText(sText);
}

void CLexDocument::Parse()
{
    m_created.m_pParser->Parse(true);
}

void CLexDocument::Insert(std::size_t nOffset, const std::wstring& s)
{
    const QM::Base::CTextPoint from = PointOf(m_sText, nOffset);
    SetText(m_sText.substr(0, nOffset) + s + m_sText.substr(nOffset));
    m_created.m_pParser->ParseRange(s, from, PointOf(m_sText, nOffset + s.size()), true);
}

void CLexDocument::Erase(std::size_t nOffset, std::size_t nCount)
{
    const QM::Base::CTextPoint from = PointOf(m_sText, nOffset), to = PointOf(m_sText, nOffset + nCount);
    const std::wstring sGone = m_sText.substr(nOffset, nCount);
    SetText(m_sText.substr(0, nOffset) + m_sText.substr(nOffset + nCount));
    m_created.m_pParser->ParseRange(sGone, from, to, false);
}

std::vector<SRegionSeen> CLexDocument::Stored()
{
    return m_log.m_aSeen;
}

int CLexDocument::LastMode()
{
    return m_log.m_nMode;
}

} // namespace QM::Testing::Lex
