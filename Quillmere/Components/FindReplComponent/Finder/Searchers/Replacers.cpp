#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Replacers.h"

#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/FindText.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Matcher.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/SearchPass.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace QM::Find
{

void CBaseIterReplacer::ReplaceSelection(CFindText& text, CSearchPass& pass)
{
    int nStart = 0;
    int nEnd = 0;
    text.GetSelection(nStart, nEnd);
    if (nStart > nEnd)
        std::swap(nStart, nEnd);
    const std::wstring& sWhole = text.GetText();
    nStart = std::clamp(nStart, 0, static_cast<int>(sWhole.size()));
    nEnd = std::clamp(nEnd, nStart, static_cast<int>(sWhole.size()));
    const bool bSelected = nStart != nEnd;
    if ((pass.m_nFlags & kRegularExpressions) && bSelected)
    {
        std::wstring sNew;
        try
        {
            // The whole text is the subject, as it was for the search that selected the match:
            // anchors and look-around see the characters around the selection.
            CExpression* pExpression = pass.GetMatcher().GetExpression();
            if (!pExpression)
                return;
            sNew = pExpression->ReplaceIn(sWhole, nStart, nEnd, pass.m_sReplace);
        }
        catch (const QM::Base::CException&)
        {
            // The search that follows says what is wrong with the expression.
            return;
        }
        text.Replace(sNew);
        return;
    }
    if (!bSelected)
        return;
    if (pass.m_nFoundInBuffer == 0)
    {
        // No match of this pass is selected here: only the find text itself, exactly, whatever
        // the case and whole-word options say.
        if (std::wstring_view(sWhole).substr(static_cast<size_t>(nStart),
                                             static_cast<size_t>(nEnd - nStart)) == pass.m_sFind)
            text.Replace(pass.m_sReplace);
        return;
    }
    text.Replace(pass.m_sReplace);
}

int CReplaceNext::GetStartPosition()
{
    ReplaceSelection(*CurrentText(), *m_pPass);
    return SelectionEnd();
}

int CReplacePrev::GetStartPosition()
{
    ReplaceSelection(*CurrentText(), *m_pPass);
    return SelectionStart();
}

} // namespace QM::Find
