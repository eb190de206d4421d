#include "Lib/SynxBase/ACBackParser.h"

#include "Interface/SyntaxParser/IACManager.h"
#include "Lib/SynxBase/Reader.h"

#include <algorithm>
#include <cwctype>

namespace QM::SyntaxParser
{

namespace BackParser
{
namespace
{

// A character of a name. 0 is no character at all (where the reader stands on none).
bool IsNameChar(wchar_t ch)
{
    return ch != 0 && IsWordChar(ch);
}

// The character under the reader; 0 where it stands on none (after the last character, as
// SetText leaves it, or in an empty text).
wchar_t Cur(CBackSimpleReader& reader)
{
    const QM::Base::CTextPoint pt = reader.GetPos();
    const auto& aLines = reader.GetLines();
    if (pt.y < 0 || pt.y >= static_cast<int>(aLines.size()) || pt.x < 0 ||
        pt.x >= static_cast<int>(aLines[pt.y].size()))
        return 0;
    return aLines[pt.y][pt.x];
}

bool Contains(const std::wstring& sChars, wchar_t ch)
{
    return ch != 0 && sChars.find(ch) != std::wstring::npos;
}

// Back over the word under the reader (word characters and sExtra); the character reached, or the
// first character of the text when the word begins there.
wchar_t SkipWordAtCaret(CBackSimpleReader& reader, wchar_t ch, const std::wstring& sExtra)
{
    while (IsNameChar(ch) || Contains(sExtra, ch))
    {
        if (!reader.MoveNext())
            break;
        ch = Cur(reader);
    }
    return ch;
}

// The separator ending at the reader, matched character by character without skipping blanks
// before it; true with the reader on the character before it.
bool MatchExactly(CBackSimpleReader& reader, const std::wstring& sSeparator)
{
    for (auto it = sSeparator.rbegin(); it != sSeparator.rend(); ++it)
        if (Cur(reader) != *it || !reader.MoveNext())
            return false;
    return true;
}

// Reads a name (word characters and sChainChars) backwards from the reader into sName: true when
// it reached the start of the text, the reader then on the first character, which is in the name.
bool CollectNameBack(CBackSimpleReader& reader, std::wstring& sName, const std::wstring& sChainChars)
{
    for (wchar_t ch = Cur(reader); IsNameChar(ch) || Contains(sChainChars, ch); ch = Cur(reader))
    {
        sName.insert(sName.begin(), ch);
        if (!reader.MoveNext())
            return true;
    }
    return false;
}

wchar_t LastOf(const std::wstring& sSeparator)
{
    return sSeparator.empty() ? 0 : sSeparator.back();
}

// Steps 1 and 2 shared by the "->" readers: back over blanks and the word being typed; the
// separator's last character when it stands there, else 0.
wchar_t BeforeTypedWord(CBackSimpleReader& reader, const std::wstring& sSeparator)
{
    wchar_t b = CPhpACBackParser::SkipBlanksBack(reader);
    if (b == 0)
        return 0;
    while (IsNameChar(b))
    {
        if (!reader.MoveNext())
            break;
        b = Cur(reader);
    }
    if (CPhpACBackParser::IsBlank(b))
        b = CPhpACBackParser::SkipBlanksBack(reader);
    return b != 0 && b == LastOf(sSeparator) ? b : 0;
}

// PHP 8's nullsafe "?->" is read as "->": the "?" before the arrow MatchBack stopped at is stepped
// over (blanks before it too), giving the character before it.
wchar_t StepOverNullsafe(CBackSimpleReader& reader, const std::wstring& sSeparator, wchar_t ch)
{
    if (ch != L'?' || sSeparator != L"->")
        return ch;
    if (!reader.MoveNext())
        return 0;
    ch = Cur(reader);
    return CPhpACBackParser::IsBlank(ch) ? CPhpACBackParser::SkipBlanksBack(reader) : ch;
}

// A group "(new Foo(...))" whose ")" is at ptClose: the class it creates ("Foo", the last part of
// a qualified name); empty for any other group, for one that holds the arguments of a call
// ("wrap(new Foo)") and for "new $class". Brackets inside strings count as brackets, as in every
// read here.
std::wstring NewClassOfGroup(CBackSimpleReader& reader, const QM::Base::CTextPoint& ptClose)
{
    const auto& aLines = reader.GetLines();
    if (ptClose.y < 0 || ptClose.y >= static_cast<int>(aLines.size()))
        return {};
    QM::Base::CTextPoint ptOpen(-1, -1);
    int nDepth = 0;
    for (int y = ptClose.y; y >= 0 && ptOpen.y < 0; --y)
        for (int x = y == ptClose.y ? ptClose.x : static_cast<int>(aLines[y].size()) - 1; x >= 0; --x)
        {
            const wchar_t c = aLines[y][x];
            if (c == L')')
                ++nDepth;
            else if (c == L'(' && --nDepth == 0)
            {
                ptOpen = QM::Base::CTextPoint(x, y);
                break;
            }
        }
    if (ptOpen.y < 0)
        return {};
    // A name before the group makes it a call's arguments, unless the name is a keyword that an
    // expression follows.
    std::wstring sBefore;
    for (int y = ptOpen.y, x = ptOpen.x - 1; y >= 0; --y, x = y >= 0 ? static_cast<int>(aLines[y].size()) - 1 : 0)
    {
        for (; x >= 0 && (IsNameChar(aLines[y][x]) || (sBefore.empty() && std::iswspace(aLines[y][x]))); --x)
            if (IsNameChar(aLines[y][x]))
                sBefore.insert(sBefore.begin(), aLines[y][x]);
        if (x >= 0)
            break;
    }
    std::transform(sBefore.begin(), sBefore.end(), sBefore.begin(), [](wchar_t c) { return std::towlower(c); });
    static const wchar_t* const kExpressionKeywords[] = {L"echo", L"print", L"return", L"yield", L"throw",
                                                         L"case", L"and", L"or", L"xor", L"else"};
    if (!sBefore.empty() && std::find_if(std::begin(kExpressionKeywords), std::end(kExpressionKeywords),
                                         [&](const wchar_t* p) { return sBefore == p; }) ==
                                std::end(kExpressionKeywords))
        return {};
    const std::wstring sText = reader.GetTextRange(ptOpen.x + 1, ptOpen.y, ptClose.x, ptClose.y);
    const wchar_t* const kSpace = L" \t\r\n";
    std::size_t i = sText.find_first_not_of(kSpace);
    if (i == std::wstring::npos || sText.size() < i + 4)
        return {};
    std::wstring sWord = sText.substr(i, 3);
    std::transform(sWord.begin(), sWord.end(), sWord.begin(), [](wchar_t c) { return std::towlower(c); });
    if (sWord != L"new" || !std::iswspace(sText[i + 3]))
        return {};
    i = sText.find_first_not_of(kSpace, i + 3);
    std::size_t nEnd = i;
    while (nEnd < sText.size() && (IsNameChar(sText[nEnd]) || sText[nEnd] == L'\\'))
        ++nEnd;
    std::wstring sName = sText.substr(i, nEnd - i);
    if (const std::size_t nPart = sName.rfind(L'\\'); nPart != std::wstring::npos)
        sName.erase(0, nPart + 1);
    // Nothing but the constructor's arguments may follow the class.
    const std::size_t nAfter = sText.find_first_not_of(kSpace, nEnd);
    if (sName.empty() ||
        (nAfter != std::wstring::npos && (sText[nAfter] != L'(' || sText[sText.find_last_not_of(kSpace)] != L')')))
        return {};
    return sName;
}

// ReadAccessChain and ReadKindChain: one loop, told apart by what follows a separator.
CChainLinks& ReadLinks(CChainLinks& aResult, CBackSimpleReader& reader, const std::wstring& sSeparator,
                       bool bKinds)
{
    aResult.clear();
    wchar_t b = BeforeTypedWord(reader, sSeparator);
    while (b != 0 && b == LastOf(sSeparator))
    {
        wchar_t ch = StepOverNullsafe(reader, sSeparator, CPhpACBackParser::MatchBack(reader, sSeparator));
        if (CPhpACBackParser::IsBlank(ch))
            ch = CPhpACBackParser::SkipBlanksBack(reader);
        if (bKinds && ch == L':')
        {
            aResult.push_back({std::wstring(), SChainLink::kIndex});
            return aResult;
        }
        if (ch == 0 || !(IsNameChar(ch) || ch == L']' || ch == L')'))
        {
            aResult.clear();
            return aResult;
        }
        // "(new Foo)->": the group is the chain's root, whatever stands before it.
        if (ch == L')')
            if (std::wstring sClass = NewClassOfGroup(reader, reader.GetPos()); !sClass.empty())
            {
                aResult.push_back({std::move(sClass), SChainLink::kNew});
                return aResult;
            }
        SChainLink link;
        b = CPhpACBackParser::ReadNameBack(reader, link.name);
        // An unbalanced bracket leaves no name: the chain has no shape to complete.
        if (link.name.empty())
        {
            aResult.clear();
            return aResult;
        }
        link.kind = ch == L')' ? SChainLink::kCall : SChainLink::kPlain;
        aResult.push_back(std::move(link));
        if (CPhpACBackParser::IsBlank(b))
            b = CPhpACBackParser::SkipBlanksBack(reader);
    }
    return aResult;
}

} // namespace
} // namespace BackParser

CPhpACBackParser::~CPhpACBackParser()
{
    m_nValid = 100;
}

wchar_t CPhpACBackParser::SkipBlanksBack(CBackSimpleReader& reader)
{
    if (!reader.MoveNext())
        return 0;
    while (IsBlank(BackParser::Cur(reader)))
        if (!reader.MoveNext())
            return 0;
    return BackParser::Cur(reader);
}

wchar_t CPhpACBackParser::MatchBack(CBackSimpleReader& reader, const std::wstring& sText)
{
    wchar_t c = BackParser::Cur(reader);
    if (IsBlank(c))
        c = SkipBlanksBack(reader);
    for (auto it = sText.rbegin(); it != sText.rend(); ++it)
    {
        if (c == 0 || c != *it || !reader.MoveNext())
            return 0;
        c = BackParser::Cur(reader);
    }
    if (IsBlank(c))
        c = SkipBlanksBack(reader);
    return c;
}

wchar_t CPhpACBackParser::SkipBracketsBack(CBackSimpleReader& reader, wchar_t chClosing)
{
    const wchar_t chOpening = chClosing == L']' ? L'[' : L'(';
    if (!reader.MoveNext())
        return 0;
    for (int nDepth = 0;;)
    {
        const wchar_t c = BackParser::Cur(reader);
        if (c == chClosing)
            ++nDepth;
        else if (c == chOpening)
        {
            if (nDepth <= 0)
                return reader.MoveNext() ? BackParser::Cur(reader) : 0;
            --nDepth;
        }
        if (!reader.MoveNext())
            return 0;
    }
}

bool CPhpACBackParser::FindOpenBracket(CBackSimpleReader& reader, wchar_t chClosing)
{
    const wchar_t chOpening = chClosing == L']' ? L'[' : L'(';
    for (int nDepth = 1; reader.MoveNext();)
    {
        const wchar_t c = BackParser::Cur(reader);
        if (c == chClosing)
            ++nDepth;
        else if (c == chOpening)
        {
            if (nDepth == 1)
                return true;
            --nDepth;
        }
    }
    return false;
}

wchar_t CPhpACBackParser::SkipWordBack(CBackSimpleReader& reader)
{
    std::wstring sName;
    return ReadNameBack(reader, sName);
}

wchar_t CPhpACBackParser::ReadNameBack(CBackSimpleReader& reader, std::wstring& sName)
{
    sName.clear();
    for (;;)
    {
        const wchar_t c = BackParser::Cur(reader);
        if (BackParser::IsNameChar(c))
            break;
        // Blanks, and no character at all (straight after loading), are stepped over.
        if (c != 0 && !IsBlank(c))
        {
            if ((c != L']' && c != L')') || !FindOpenBracket(reader, c))
                return 0;
        }
        // Only blanks and bracket groups down to the start: there is no name.
        if (!reader.MoveNext())
            return 0;
    }
    sName.insert(sName.begin(), BackParser::Cur(reader));
    for (;;)
    {
        if (!reader.MoveNext())
            return 0;
        const wchar_t c = BackParser::Cur(reader);
        if (!BackParser::IsNameChar(c))
            return c;
        sName.insert(sName.begin(), c);
    }
}

CChainNames& CPhpACBackParser::ReadNameChain(CChainNames& aResult, CBackSimpleReader& reader,
                                             const std::wstring& sSeparator,
                                             const std::wstring& sExtraWordChars,
                                             const std::wstring& sChainWordChars)
{
    aResult.clear();
    const wchar_t b = SkipBlanksBack(reader);
    if (b == 0)
        return aResult;
    BackParser::SkipWordAtCaret(reader, b, sExtraWordChars);
    const auto Separator = [&] { return BackParser::StepOverNullsafe(reader, sSeparator, MatchBack(reader, sSeparator)); };
    for (wchar_t c = Separator(); c != 0; c = Separator())
    {
        std::wstring sWord;
        // A name reaching the start of the text is whole (the loaded text starts at a line start):
        // keep it, and the chain ends there.
        if (BackParser::CollectNameBack(reader, sWord, sChainWordChars))
        {
            aResult.push_back(std::move(sWord));
            break;
        }
        if (sWord.empty())
            break;
        aResult.push_back(std::move(sWord));
    }
    return aResult;
}

CChainLinks& CPhpACBackParser::ReadAccessChain(CChainLinks& aResult, CBackSimpleReader& reader,
                                               const std::wstring& sSeparator, const std::wstring&,
                                               const std::wstring&)
{
    return BackParser::ReadLinks(aResult, reader, sSeparator, false);
}

CChainLinks& CPhpACBackParser::ReadKindChain(CChainLinks& aResult, CBackSimpleReader& reader,
                                             const std::wstring& sSeparator, const std::wstring&,
                                             const std::wstring&)
{
    return BackParser::ReadLinks(aResult, reader, sSeparator, true);
}

CChainLinks& CPhpACBackParser::ReadCallChain(CChainLinks& aResult, CBackSimpleReader& reader,
                                             const std::wstring& sSeparator,
                                             const std::wstring& sExtraWordChars,
                                             const std::wstring& sChainWordChars)
{
    aResult.clear();
    if (sSeparator.empty() || !reader.MoveNext())
        return aResult;
    wchar_t c = BackParser::Cur(reader);
    while (BackParser::IsNameChar(c) || BackParser::Contains(sExtraWordChars, c))
    {
        if (!reader.MoveNext())
            return aResult;
        c = BackParser::Cur(reader);
    }
    for (;;)
    {
        int nKind = SChainLink::kPlain;
        if (IsBlank(BackParser::Cur(reader)) && SkipBlanksBack(reader) == 0)
            return aResult;
        if (!BackParser::MatchExactly(reader, sSeparator))
            return aResult;
        c = BackParser::Cur(reader);
        if (IsBlank(c))
            c = SkipBlanksBack(reader);
        if (c == L')' || c == L']')
        {
            nKind = SChainLink::kCall;
            c = SkipBracketsBack(reader, c);
            while (IsBlank(c) || c == L']')
                c = IsBlank(c) ? SkipBlanksBack(reader) : SkipBracketsBack(reader, c);
        }
        if (c == 0)
            return aResult;
        std::wstring sName;
        const bool bAtStart = BackParser::CollectNameBack(reader, sName, sChainWordChars);
        if (!sName.empty())
            aResult.push_back({std::move(sName), nKind});
        if (bAtStart)
            return aResult;
    }
}

CChainLinks& CPhpACBackParser::ReadMemberChain(CChainLinks& aResult, CBackSimpleReader& reader,
                                               const std::wstring& sSeparator)
{
    aResult.clear();
    wchar_t b = BackParser::BeforeTypedWord(reader, sSeparator);
    if (b == 0)
        return aResult;
    for (bool bSeparator = true;;)
    {
        wchar_t ch = b;
        if (bSeparator)
        {
            if (b != BackParser::LastOf(sSeparator))
                return aResult;
            ch = MatchBack(reader, sSeparator);
            if (ch == 0)
            {
                aResult.clear();
                return aResult;
            }
        }
        if (IsBlank(ch))
            ch = SkipBlanksBack(reader);
        if (ch == L']')
        {
            if (!FindOpenBracket(reader, ch) || !reader.MoveNext())
                return aResult;
            aResult.push_back({std::wstring(), SChainLink::kIndex});
            b = BackParser::Cur(reader);
            bSeparator = false;
            continue;
        }
        if (ch == 0 || !(BackParser::IsNameChar(ch) || ch == L')'))
        {
            aResult.clear();
            return aResult;
        }
        SChainLink link;
        b = ReadNameBack(reader, link.name);
        if (link.name.empty())
        {
            aResult.clear();
            return aResult;
        }
        link.kind = ch == L')' ? SChainLink::kCall : SChainLink::kPlain;
        aResult.push_back(std::move(link));
        if (IsBlank(b))
            b = SkipBlanksBack(reader);
        if (b == 0)
            return aResult;
        bSeparator = true;
    }
}

std::wstring& CPhpACBackParser::ReadExpressionBack(std::wstring& sResult, CBackSimpleReader& reader,
                                                   const std::wstring& sSeparator)
{
    sResult.clear();
    wchar_t b = BackParser::BeforeTypedWord(reader, sSeparator);
    if (b == 0)
        return sResult;
    const QM::Base::CTextPoint ptAt = reader.GetPos();
    QM::Base::CTextPoint ptEnd(std::max(0, ptAt.x - static_cast<int>(sSeparator.size()) + 1), ptAt.y);
    // The object of "$a?->" is "$a".
    if (sSeparator == L"->" && ptEnd.x > 0 && ptAt.y < static_cast<int>(reader.GetLines().size()) &&
        reader.GetLines()[ptAt.y][ptEnd.x - 1] == L'?')
        --ptEnd.x;
    while (b != 0 && b == BackParser::LastOf(sSeparator))
    {
        const wchar_t e = BackParser::StepOverNullsafe(reader, sSeparator, MatchBack(reader, sSeparator));
        if (e == 0 || !(BackParser::IsNameChar(e) || e == L']' || e == L')'))
            return sResult;
        b = SkipWordBack(reader);
        if (IsBlank(b))
            b = SkipBlanksBack(reader);
    }
    if (b == 0)
        return sResult;
    if (b != L'$')
        reader.MovePrev();
    const QM::Base::CTextPoint ptStart = reader.GetPos();
    sResult = reader.GetTextRange(ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
    return sResult;
}

CChainNames& CCSSACBackParser::ReadNameChain(CChainNames& aResult, CBackSimpleReader& reader,
                                             const std::wstring& sSeparator, const std::wstring&,
                                             const std::wstring& sChainWordChars)
{
    aResult.clear();
    const wchar_t chLast = BackParser::LastOf(sSeparator);
    wchar_t b = SkipBlanksBack(reader);
    if (b == 0)
        return aResult;
    while (b != chLast)
    {
        if (!reader.MoveNext())
            return aResult;
        b = BackParser::Cur(reader);
    }
    if (!BackParser::MatchExactly(reader, sSeparator))
        return aResult;
    if (IsBlank(BackParser::Cur(reader)) && SkipBlanksBack(reader) == 0)
        return aResult;
    std::wstring sWord;
    // A property name at the start of the text is whole, as in the other readers.
    BackParser::CollectNameBack(reader, sWord, sChainWordChars);
    if (!sWord.empty())
        aResult.push_back(std::move(sWord));
    return aResult;
}

} // namespace QM::SyntaxParser
