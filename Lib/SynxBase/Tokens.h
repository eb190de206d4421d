#pragma once
// Tokens and token classes. Each class decides, character by character, whether
// the next character still belongs to the token it reads. One object per class
// is reused for every token of that class, so a token is valid only until the
// tokenizer starts the next one; whoever keeps anything of it copies it.

#include "Interface/Base/Exception.h"
#include "Lib/buffer/TextPoint.h"

#include <string>
#include <string_view>

namespace QM::SyntaxParser
{

// Token kinds: the numbers the state tables and comparers test.
enum ETokenKind : int
{
    TokenWord = 0,
    TokenPunct = 1,
    TokenSpace = 2,
    TokenLineBreak = 3,
    TokenLeastChars = 4,
    TokenXmlName = 5,
    TokenIdent = 6,
    TokenDigit = 7,
    TokenCSSIdent = 8,
};

class CToken
{
public:
    explicit CToken(int nKind);
    // A copy's text is its own when the original's was.
    CToken(const CToken& other);
    CToken& operator=(const CToken& other);

    // Whether ch continues (or, with an empty text, begins) a token of this class.
    virtual bool IsTokenChar(wchar_t ch) const = 0;
    virtual ~CToken();
    // Starts a token with ch: the text is emptied; when the class refuses ch the
    // answer is null and the positions stay; else they are recorded, ch is the text
    // and the answer is the token itself.
    virtual CToken* Read(int nLeadX, int nLeadY, wchar_t ch, int nStartX, int nStartY);
    // Appends the characters from p on that continue the token (as IsTokenChar
    // tells one by one), stopping at pEnd; answers where it stopped. Classes
    // whose test is plain override it with a loop that makes no call per character.
    // The text stays a view of the characters while they follow on in memory
    // from where it began (the tokenizer's lines): nothing is copied.
    virtual const wchar_t* Extend(const wchar_t* p, const wchar_t* pEnd);
    // Just after the last character: a LF moves to the next line.
    QM::Base::CTextPoint GetEndPos() const
    {
        if (!m_bLineBreak)
            return QM::Base::CTextPoint(m_ptStart.x + static_cast<int>(m_text.size()), m_ptStart.y);
        if (m_text.size() == 1) // the LF alone, the most common line break
            return QM::Base::CTextPoint(0, m_ptStart.y + 1);
        return EndAcrossLines();
    }
    // The kind (ETokenKind). Read from the object, not asked of the class: every
    // rule tried on a token asks it. A class that watches the reads answers through
    // ReadType instead (WatchTypeReads).
    int GetType() const { return m_bWatchedType ? ReadType() : m_nKind; }
    // Whether every token of the class is one character: Extend never adds to a
    // begun one, so the tokenizer need not ask.
    bool IsOneCharacter() const { return m_bOneCharacter; }

    // The tokenizer grows the text of the token it reads a character at a time
    // (a reader without lines); no allocation once the text has reached the
    // longest token seen.
    void Append(wchar_t ch)
    {
        OwnText();
        m_sOwn.push_back(ch);
        m_text = m_sOwn;
        m_bLineBreak = m_bLineBreak || ch == L'\n';
    }
    void Clear()
    {
        m_text = {};
        m_bLineBreak = false;
    }

    // Valid as long as the token (until the tokenizer starts the next one).
    std::wstring_view GetText() const { return m_text; }
    const QM::Base::CTextPoint& GetStartPos() const { return m_ptStart; }
    // Where the whitespace before the token began; the start when there was none.
    const QM::Base::CTextPoint& GetLeadPos() const { return m_ptLead; }
    bool HasSpaceBefore() const { return m_ptLead != m_ptStart; }

    // Starts a token with ch, which the class is known to take (as Read does, without asking).
    void Begin(int nLeadX, int nLeadY, wchar_t ch, int nStartX, int nStartY)
    {
        SetPositions(nLeadX, nLeadY, nStartX, nStartY);
        m_sOwn.assign(1, ch);
        m_text = m_sOwn;
        m_bLineBreak = ch == L'\n';
    }
    // The same with the character at p, which stays where it is for the token's
    // life: the text is a view of it, and Extend grows the view.
    void Begin(int nLeadX, int nLeadY, const wchar_t* p, int nStartX, int nStartY)
    {
        SetPositions(nLeadX, nLeadY, nStartX, nStartY);
        m_text = std::wstring_view(p, 1);
        m_bLineBreak = *p == L'\n';
    }

    // For tests and tools that make a token without a tokenizer.
    void Set(const std::wstring& sText, const QM::Base::CTextPoint& ptStart,
             const QM::Base::CTextPoint& ptLead);

    int m_nValid = 10;

private:
    QM::Base::CTextPoint EndAcrossLines() const;
    void SetPositions(int nLeadX, int nLeadY, int nStartX, int nStartY)
    {
        m_ptLead = QM::Base::CTextPoint(nLeadX, nLeadY);
        m_ptStart = QM::Base::CTextPoint(nStartX, nStartY);
    }
    // Makes the text the token's own copy (when it is a view of other characters).
    void OwnText()
    {
        if (m_text.data() != m_sOwn.data())
            m_sOwn.assign(m_text);
    }

    int m_nKind;
    // The text when the characters did not come as one run in memory: handed one
    // by one (Append), from a character value (Begin, Read), or set.
    std::wstring m_sOwn;

protected:
    // Every GetType then calls ReadType: for a class that must see each read of
    // the kind (whether the token is still read once another class replaced it).
    void WatchTypeReads() { m_bWatchedType = true; }
    virtual int ReadType() const { return m_nKind; }

    // Adds the characters from p to q to the text: a view grows when they follow
    // on from its end; else the text becomes the token's own copy.
    void Grow(const wchar_t* p, const wchar_t* q)
    {
        if (m_text.data() + m_text.size() == p)
            m_text = std::wstring_view(m_text.data(), m_text.size() + static_cast<std::size_t>(q - p));
        else
        {
            OwnText();
            m_sOwn.append(p, static_cast<std::size_t>(q - p));
            m_text = m_sOwn;
        }
    }

    // Appends the run from p on whose characters pass the test; the first one, when the
    // text is empty, passes bFirst instead. Answers the run's end.
    // bLineBreaks: the class may take a LF.
    template <bool bLineBreaks = false, class FFirst, class FNext>
    const wchar_t* ExtendRun(const wchar_t* p, const wchar_t* pEnd, FFirst&& bFirst, FNext&& bNext)
    {
        const wchar_t* q = p;
        if (m_text.empty() && q != pEnd && bFirst(*q))
            ++q;
        if (q != p || !m_text.empty())
            while (q != pEnd && bNext(*q))
                ++q;
        if (q == p)
            return q;
        Grow(p, q);
        if constexpr (bLineBreaks)
            m_bLineBreak = m_bLineBreak || m_text.find(L'\n') != std::wstring_view::npos;
        return q;
    }

    // A view of the characters (of the tokenizer's lines, or of m_sOwn).
    std::wstring_view m_text;
    // Whether the text holds a LF (the end is then on a later line).
    bool m_bLineBreak = false;
    bool m_bWatchedType = false;
    bool m_bOneCharacter = false;
    QM::Base::CTextPoint m_ptStart;
    QM::Base::CTextPoint m_ptLead;
};

// Letters and digits.
class CWordToken : public CToken
{
public:
    CWordToken() : CToken(TokenWord) {}
    const wchar_t* Extend(const wchar_t* p, const wchar_t* pEnd) override;
    bool IsTokenChar(wchar_t ch) const override;
};

// One punctuation character.
class CPunctToken : public CToken
{
public:
    CPunctToken() : CToken(TokenPunct) { m_bOneCharacter = true; }
    const wchar_t* Extend(const wchar_t* p, const wchar_t* pEnd) override;
    bool IsTokenChar(wchar_t ch) const override;
};

// A run of blanks and tabs.
class CSpaceToken : public CToken
{
public:
    CSpaceToken() : CToken(TokenSpace) {}
    const wchar_t* Extend(const wchar_t* p, const wchar_t* pEnd) override;
    bool IsTokenChar(wchar_t ch) const override { return ch == L' ' || ch == L'\t'; }
};

// A run of CR and LF.
class CLBToken : public CToken
{
public:
    CLBToken() : CToken(TokenLineBreak) {}
    const wchar_t* Extend(const wchar_t* p, const wchar_t* pEnd) override;
    bool IsTokenChar(wchar_t ch) const override { return ch == L'\r' || ch == L'\n'; }
};

// Any one character.
class CLeastCharsToken : public CToken
{
public:
    CLeastCharsToken() : CToken(TokenLeastChars) { m_bOneCharacter = true; }
    const wchar_t* Extend(const wchar_t* p, const wchar_t* pEnd) override;
    bool IsTokenChar(wchar_t) const override { return m_text.empty(); }
};

// A letter first, then letters and digits; '-', '.', ':' and '_' anywhere.
class CXmlNameToken : public CToken
{
public:
    CXmlNameToken() : CToken(TokenXmlName) {}
    const wchar_t* Extend(const wchar_t* p, const wchar_t* pEnd) override;
    bool IsTokenChar(wchar_t ch) const override;
};

// A letter or '_' first, then letters, digits and '_'.
class CIdentToken : public CToken
{
public:
    CIdentToken() : CToken(TokenIdent) {}
    const wchar_t* Extend(const wchar_t* p, const wchar_t* pEnd) override;
    bool IsTokenChar(wchar_t ch) const override;
};

// Digits; then dots; "0x" and, after it, hexadecimal letters.
class CDigitToken : public CToken
{
public:
    CDigitToken() : CToken(TokenDigit) {}
    bool IsTokenChar(wchar_t ch) const override;
};

// A letter first, then letters and digits; '_' and '-' anywhere.
class CCSSIdentToken : public CToken
{
public:
    CCSSIdentToken() : CToken(TokenCSSIdent) {}
    const wchar_t* Extend(const wchar_t* p, const wchar_t* pEnd) override;
    bool IsTokenChar(wchar_t ch) const override;
};

// A new token object of an identifier kind (5, 6 or 8); null for any other kind.
CToken* CreateIdentToken(int nKind);

// A set of token classes with an optional identifier class in front.
class CBaseTokens
{
public:
    // No class took a character: "Unexpected char: c (code) in position: Line l, Pos p".
    class CUnexpectedChar : public QM::Base::CException
    {
    public:
        CUnexpectedChar(wchar_t ch, int nLine, int nColumn);
        CUnexpectedChar(const CUnexpectedChar&) = default;
    };

    virtual ~CBaseTokens() = default;
    // Takes ownership of pToken and makes it the active identifier class.
    virtual void SetIdentTokenClass(CToken* pToken) = 0;
    // Removes the identifier class; answers the new list start.
    virtual int ClearIdentTokenClass() = 0;
    // Makes an identifier class of that kind active; creates an object only when the
    // installed class is of another kind, so re-arming costs no allocation.
    virtual void SetIdentTokenKind(int nKind) = 0;
};

// The class set of one tokenizer: the identifier class (when installed), then
// digit, word, space, punctuation, line break, least characters.
class CBaseSyntaxSystem : public CBaseTokens
{
public:
    CBaseSyntaxSystem();
    CBaseSyntaxSystem(const CBaseSyntaxSystem&) = delete;
    CBaseSyntaxSystem& operator=(const CBaseSyntaxSystem&) = delete;
    ~CBaseSyntaxSystem() override;

    // When a class of the same kind is installed, pToken is deleted and the
    // installed one kept; else pToken replaces it. Either way it is active again.
    void SetIdentTokenClass(CToken* pToken) override;
    int ClearIdentTokenClass() override;
    void SetIdentTokenKind(int nKind) override;

    // The token that begins with ch. The identifier class serves only the first
    // token after it was made active that is not a space or a line break.
    CToken* StartToken(int nLeadX, int nLeadY, wchar_t ch, int nStartX, int nStartY)
    {
        return Start(nLeadX, nLeadY, ch, ch, nStartX, nStartY);
    }
    // The same with the character at p, which stays where it is while the token
    // is read: the token's text is then a view of the characters.
    CToken* StartTokenAt(int nLeadX, int nLeadY, const wchar_t* p, int nStartX, int nStartY)
    {
        return Start(nLeadX, nLeadY, *p, p, nStartX, nStartY);
    }

    // SetIdentTokenKind, in line when a class of that kind is installed already:
    // the states re-arm it for almost every token.
    void ArmIdentKind(int nKind)
    {
        if (nKind >= 0 && nKind == m_nIdentKind)
            m_nStart = kIdentEntry;
        else
            SetIdentTokenKind(nKind);
    }

    // Tokens were read past this class set (STextRun) whose last one is neither a space nor a
    // line break: an identifier class armed before them has served.
    void IdentServed() { m_nStart = kDigitEntry; }

    // Where the run of blanks and tabs from p on ends (stopping at pEnd), when the character at
    // p begins a token of blanks (the identifier class armed does not take it first); p when it
    // does not. Such a token is only the lead of the next one: the tokenizer may pass over it
    // without starting it, as it leaves the identifier class armed.
    const wchar_t* SkipBlanks(const wchar_t* p, const wchar_t* pEnd) const
    {
        const wchar_t ch = *p;
        if ((ch != L' ' && ch != L'\t') || (m_nStart == kIdentEntry && m_aIdentFirst[ch]))
            return p;
        const wchar_t* q = p + 1;
        while (q != pEnd && (*q == L' ' || *q == L'\t'))
            ++q;
        return q;
    }

    // The installed identifier class (null when none) and whether it is active.
    CToken* GetIdentTokenClass() const { return m_aClasses[kIdentEntry]; }
    bool IsIdentActive() const { return m_nStart == kIdentEntry && m_aClasses[kIdentEntry]; }

    static constexpr int kIdentEntry = 0;
    static constexpr int kDigitEntry = 1;

    int m_nValid = 10;

private:
    // StartToken with the first character's text given as first (the character
    // or where it stands).
    template <class TFirst>
    CToken* Start(int nLeadX, int nLeadY, wchar_t ch, TFirst first, int nStartX, int nStartY)
    {
        // The common case in line: an ASCII character, whose class is known (the
        // classes before the one known to take it would refuse it; that one takes
        // it unasked).
        if (ch >= 0 && ch < kAscii)
        {
            if (m_nStart == kIdentEntry && m_aIdentFirst[ch])
            {
                CToken* pIdent = m_aClasses[kIdentEntry];
                pIdent->Begin(nLeadX, nLeadY, first, nStartX, nStartY);
                if (m_bIdentServes)
                    m_nStart = kDigitEntry;
                return pIdent;
            }
            const int nFirst = m_aFirstFixed[ch];
            CToken* pToken = m_aClasses[nFirst];
            pToken->Begin(nLeadX, nLeadY, first, nStartX, nStartY);
            if (nFirst != kSpaceEntry && nFirst != kLineBreakEntry)
                m_nStart = kDigitEntry;
            return pToken;
        }
        return StartAnyToken(nLeadX, nLeadY, ch, nStartX, nStartY);
    }
    // Fills m_aIdentFirst and m_bIdentServes for the installed class (a class
    // decides its first character by the character alone).
    void LearnIdentClass();
    // Makes pToken (null: none) the identifier class in place of the installed one, which is
    // kept as its kind's spare when this set made it (bMadeHere tells the same of pToken).
    void Install(CToken* pToken, bool bMadeHere);
    // A character outside ASCII (Start takes the others): the classes are asked in turn.
    CToken* StartAnyToken(int nLeadX, int nLeadY, wchar_t ch, int nStartX, int nStartY);
    // The token just read: the identifier class, once it has served a token
    // that is neither a space nor a line break, is inactive again.
    CToken* Started(CToken* pToken);

    static constexpr int kSpaceEntry = 3;
    static constexpr int kLineBreakEntry = 5;
    static constexpr int kEntries = 8; // the last one is the terminator
    static constexpr int kAscii = 0x80;
    CToken* m_aClasses[kEntries] = {};
    // For each ASCII character, the entry of the first fixed class that takes it.
    unsigned char m_aFirstFixed[kAscii] = {};
    // For each ASCII character, whether the installed identifier class takes it
    // first (none when no class is installed), and whether that class's tokens
    // count as the one it serves (they are not spaces or line breaks).
    bool m_aIdentFirst[kAscii] = {};
    bool m_bIdentServes = false;
    // The kind of the installed identifier class (-1 when none).
    int m_nIdentKind = -1;
    // The same per kind, learnt from the first class of that kind installed:
    // the classes of one kind take the same first characters.
    static constexpr int kKinds = 9;
    bool m_aKindFirst[kKinds][kAscii] = {};
    bool m_abKindLearnt[kKinds] = {};
    // Whether the installed identifier class was made here (SetIdentTokenKind), and one class of
    // each kind made here and put aside, read again the next time its kind is armed.
    bool m_bIdentMadeHere = false;
    CToken* m_aSpare[kKinds] = {};
    int m_nStart = kDigitEntry;
};

} // namespace QM::SyntaxParser
