#pragma once
// "foreach (expression as [key =>] value)" with its body, the ":" form up to "endforeach", and a
// warning where a loop variable repeats the key or the value of an enclosing loop (302, 303).
// One instance serves every nesting level: the loops of a pass are kept as a tree, and the loops
// whose bodies run as a stack.

#include "Inspecta/PhpChecker/PhpControlParsers.h"

#include <vector>

namespace QM::Inspecta
{

class CForeachParser : public CHeadParser
{
public:
    CForeachParser(CPhpText& text, CParentParser* pParent)
        : CHeadParser(text, pParent), m_array(text, this), m_variable(text, this)
    {
    }

    int Process(const SStateRegion& region) override;
    int IsStart(const SStateRegion& region) override;
    void OnParseBegin(int nMode) override;
    void Reset() override;
    void OnChildFinished(const SStateRegion& region, int nReprocess) override;

protected:
    CExpressionStatementParser* MemberAt(int nState) override
    {
        return nState == 2 ? static_cast<CExpressionStatementParser*>(&m_array)
                           : (nState == 10 || nState == 11 ? &m_variable : nullptr);
    }
    void OnBodyEnded() override { m_nState = 8; }

private:
    struct SSpan
    {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool IsEmpty() const { return x1 == x2 && y1 == y2; }
        bool operator==(const SSpan&) const = default;
    };
    // A loop of the pass; the names are the texts of the spans (the text stays during the pass).
    struct SLoop
    {
        int nParent = -1;
        SSpan key;
        SSpan value;
    };
    struct SEntry
    {
        int nLoop = 0;
        int nAlternative = 0;
    };
    void CheckVariables();
    // Whether the two spans hold the same trimmed text.
    bool SameName(const SSpan& a, const SSpan& b);
    bool IsNoted(const SSpan& span) const;
    void NoteRepeat(int nCode, const SSpan& outer, const SSpan& inner);
    void PopLoop()
    {
        m_aStack.pop_back();
        m_nCurrent = m_aStack.back().nLoop;
    }

    CForeachConditionParser m_array;
    CForeachValueParser m_variable;
    std::vector<SLoop> m_aLoops;
    int m_nCurrent = 0;
    std::vector<SEntry> m_aStack;
    SSpan m_key;
    SSpan m_value;
    int m_nVariableX = 0;
    int m_nVariableY = 0;
    std::wstring m_sName;
};

} // namespace QM::Inspecta
