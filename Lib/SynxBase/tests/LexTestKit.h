#pragma once
// Helpers of the lexer-kit tests: named regions, a consumer that records what it
// is handed, and a scanner that cuts a text into tokens as the parser's
// tokenizer does (whitespace dropped, its start kept as the next token's lead).

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/Tokens.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace QM::SyntaxParser::Testing
{

// A region of the default-regions table stands here as a named object (the table
// itself comes with the parser component).
class CTestRegion : public ISynRegion
{
public:
    explicit CTestRegion(std::wstring sKey) : m_sKey(std::move(sKey)) {}

    QM::SDK::SPrefColor GetColor() override { return {}; }
    void SetBackColor(Win::COLORREF) override {}
    void SetTextColor(Win::COLORREF) override {}
    std::wstring GetName() override { return m_sKey.substr(m_sKey.find(L':') + 1); }
    std::wstring GetLanguage() override { return m_sKey.substr(0, m_sKey.find(L':')); }
    std::wstring GetKey() override { return m_sKey; }
    void SetFontStyle(int) override {}
    int GetFontStyle() override { return 0; }
    Win::HICON GetIcon() override { return nullptr; }
    int GetId() override { return -1; }

private:
    std::wstring m_sKey;
};

// One handed-over region, written compactly for comparisons: "Key x1,y1-x2,y2 ctx".
struct SSeen
{
    std::wstring sKey;
    int x1, y1, x2, y2;
    std::uint32_t nContext;

    bool operator==(const SSeen&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SSeen& s)
{
    return os << std::string(s.sKey.begin(), s.sKey.end()) << ' ' << s.x1 << ',' << s.y1 << '-' << s.x2 << ','
              << s.y2 << " ctx=" << s.nContext;
}

class CRecordingConsumer : public IStateRegionHandler
{
public:
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override { return true; }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override
    {
        m_aSeen.push_back({region.m_pRegion ? region.m_pRegion->GetKey() : L"<null>", region.m_ptStart.x,
                           region.m_ptStart.y, region.m_ptEnd.x, region.m_ptEnd.y, region.m_nContext});
        if (m_fnOnRegion)
            m_fnOnRegion();
        return false;
    }
    std::wstring GetHandlerName() override { return L"Recorder"; }

    std::vector<SSeen> m_aSeen;
    std::function<void()> m_fnOnRegion;
};

// A token made by hand: text at (x, y), its whitespace beginning nSpaces earlier.
template <class TToken> TToken MakeToken(const std::wstring& sText, int x = 0, int y = 0, int nSpaces = 0)
{
    TToken token;
    token.Set(sText, QM::Base::CTextPoint(x, y), QM::Base::CTextPoint(x - nSpaces, y));
    return token;
}

// Cuts sText as the parser's tokenizer does and calls fnToken for each token that
// reaches the states (spaces only at the very end of the text).
inline void Scan(CBaseSyntaxSystem& classes, const std::wstring& sText, const std::function<void(CToken&)>& fnToken)
{
    if (sText.empty())
        return;
    int x = 0, y = 0;
    auto next = [&](wchar_t ch) {
        if (ch == L'\n')
        {
            x = 0;
            ++y;
        }
        else
            ++x;
    };
    CToken* pToken = classes.StartToken(0, 0, sText[0], 0, 0);
    next(sText[0]);
    for (std::size_t i = 1; i < sText.size(); ++i)
    {
        const wchar_t ch = sText[i];
        if (pToken->IsTokenChar(ch))
            pToken->Append(ch);
        else if (pToken->GetType() == TokenSpace)
        {
            const QM::Base::CTextPoint ptLead = pToken->GetStartPos();
            pToken = classes.StartToken(ptLead.x, ptLead.y, ch, x, y);
        }
        else
        {
            fnToken(*pToken);
            pToken = classes.StartToken(x, y, ch, x, y);
        }
        next(ch);
    }
    fnToken(*pToken);
}

// Every character a walk from Reset visits, with its position.
inline std::wstring Walk(IReader& reader, std::vector<QM::Base::CTextPoint>* pPositions = nullptr)
{
    std::wstring sSeen;
    reader.Reset();
    while (reader.MoveNext())
    {
        sSeen += reader.GetChar();
        if (pPositions)
            pPositions->push_back(reader.GetPos());
    }
    return sSeen;
}

} // namespace QM::SyntaxParser::Testing
