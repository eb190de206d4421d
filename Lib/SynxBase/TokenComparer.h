#pragma once
// Token comparers: the tests with which rules and states decide whether a token
// is theirs. Every rule asks its comparer for every token until one answers, so
// IsMatch allocates nothing.

#include "Lib/SynxBase/Tokens.h"

#include <atomic>
#include <new>
#include <string>

namespace QM::SyntaxParser
{

class CKeywordTable;
class CToken;

// A token of the kind, with the text when one is given (exact case).
class CTokenComparer
{
public:
    CTokenComparer(int nKind, const std::wstring& sText);
    // The kind and text of the token.
    explicit CTokenComparer(const CToken& token);
    CTokenComparer(const CTokenComparer&) = delete;
    CTokenComparer& operator=(const CTokenComparer&) = delete;
    // Virtual: rules delete derived comparers through this base.
    virtual ~CTokenComparer();
    // Deleting a shared comparer (SharedComparer) leaves it as it is: the rules and states that
    // hold one delete it as they delete a comparer of their own.
    void operator delete(CTokenComparer* p, std::destroying_delete_t);

    // Same kind and same text.
    virtual bool IsEqual(const CTokenComparer& other) const;
    virtual bool IsMatch(const CToken& token) const;
    // IsMatch's answer, in line for a comparer of exactly this class (the entry tests ask it of
    // nearly every token); any other, a class derived from it among them, is asked IsMatch.
    [[gnu::always_inline]] bool Matches(const CToken& token) const
    {
        const EWay eWay = m_eWay.load(std::memory_order_relaxed);
        if (eWay == EWay::InLine) [[likely]]
        {
            if (token.GetType() != m_nKind)
                return false;
            const std::size_t n = m_sText.size();
            if (n == 0)
                return true;
            const std::wstring_view sText = token.GetText();
            if (sText.size() != n)
                return false;
            const wchar_t* pOwn = m_sText.data();
            for (std::size_t i = 0; i < n; ++i)
                if (sText[i] != pOwn[i])
                    return false;
            return true;
        }
        return eWay == EWay::Unknown ? LearnWay(token) : IsMatch(token);
    }

    int GetKind() const { return m_nKind; }
    const std::wstring& GetText() const { return m_sText; }

    int m_nValid = 10;

protected:
    bool KindAndTextMatch(const CToken& token) const;

    int m_nKind;
    std::wstring m_sText;

private:
    enum class EWay : unsigned char
    {
        Unknown,
        InLine,
        Virtual,
    };
    // Learns which way Matches answers (once; threads that learn it at once learn the same)
    // and answers.
    bool LearnWay(const CToken& token) const;

    mutable std::atomic<EWay> m_eWay{EWay::Unknown};
    // Made by SharedComparer, for the whole process.
    bool m_bShared = false;

    template <class TComparer> friend CTokenComparer* SharedComparer(int nKind, const wchar_t* szText);
};

// The comparer of the class (CTokenComparer, CTokenComparerNoCase, CTokenComparerNoSpace,
// CAllTokenComparer, or CIdentComparer without a table) for the kind and text: one for the
// whole process, which every machine that asks for it shares (each document's parser builds
// hundreds of rules over a few dozen distinct tests). It is only read, on any thread, and lives
// as long as the process; deleting it does nothing.
template <class TComparer> CTokenComparer* SharedComparer(int nKind, const wchar_t* szText);

// Every token.
class CAllTokenComparer : public CTokenComparer
{
public:
    CAllTokenComparer();
    bool IsMatch(const CToken& token) const override;
};

// The kind, with the text ignoring case.
class CTokenComparerNoCase : public CTokenComparer
{
public:
    using CTokenComparer::CTokenComparer;
    bool IsMatch(const CToken& token) const override;
};

// As CTokenComparer, and glued to what came before (no whitespace in front).
class CTokenComparerNoSpace : public CTokenComparer
{
public:
    using CTokenComparer::CTokenComparer;
    bool IsMatch(const CToken& token) const override;
};

// Whitespace in front of the token, or a space token itself.
class CSpaceTokenComparer : public CTokenComparer
{
public:
    CSpaceTokenComparer();
    bool IsMatch(const CToken& token) const override;
};

// The token's text is a word of the table (exact case); the kind is not tested.
// The table belongs to the states system.
class CKeywordComparer : public CTokenComparer
{
public:
    explicit CKeywordComparer(const CKeywordTable* pTable);
    bool IsMatch(const CToken& token) const override;

protected:
    const CKeywordTable* m_pTable;
};

// The same, ignoring case.
class CKeywordNoCaseComparer : public CKeywordComparer
{
public:
    using CKeywordComparer::CKeywordComparer;
    bool IsMatch(const CToken& token) const override;
};

// An identifier token (kind 6) that is not a word of the table (ignoring case);
// with no table, every identifier token.
class CIdentComparer : public CTokenComparer
{
public:
    explicit CIdentComparer(const CKeywordTable* pTable = nullptr);
    bool IsMatch(const CToken& token) const override;

private:
    const CKeywordTable* m_pTable;
};

} // namespace QM::SyntaxParser
