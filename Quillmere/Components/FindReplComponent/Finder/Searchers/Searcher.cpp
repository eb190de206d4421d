#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Searcher.h"

#include "Interface/Base/Check.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Components/FindReplComponent/Finder/Files/BufferStorage.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/FindText.h"
#include "Quillmere/Components/FindReplComponent/Finder/SearchState.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Matcher.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/SearchPass.h"
#include "Win/Gui/MessageBox.h"

#include <utility>

namespace QM::Find
{

namespace
{

const char* const kSearcherSource = "Components\\FindReplComponent\\Finder\\Searchers\\Searcher";

// The class library's application message box: an OK box with its default icon for one.
void Tell(const std::wstring& sText)
{
    Win::MessageBox(nullptr, sText, {}, Win::MB_OK | Win::MB_ICONWARNING);
}

} // namespace

CFindBase::CFindBase(CFinder* pFinder, CSearchPass* pPass) : m_pFinder(pFinder), m_pPass(pPass)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pFinder), __LINE__, kSearcherSource);
    QM::Base::CheckAlive(QM::Base::IsAliveValue(pPass), __LINE__, kSearcherSource);
}

CBufferStorage* CFindBase::GetStorage()
{
    return m_pFinder->GetBufferStorage();
}

CFindText* CFindBase::CurrentText()
{
    return GetStorage()->GetCurrentText();
}

int CFindBase::SelectionStart()
{
    int nStart = 0;
    int nEnd = 0;
    CurrentText()->GetSelection(nStart, nEnd);
    return nStart;
}

int CFindBase::SelectionEnd()
{
    int nStart = 0;
    int nEnd = 0;
    CurrentText()->GetSelection(nStart, nEnd);
    return nEnd;
}

bool CFindBase::Begin(int& nPosition)
{
    nPosition = GetStartPosition();
    if (m_bRestart)
    {
        m_nInitial = nPosition;
        m_bWrapped = false;
        m_bRestart = false;
    }
    m_pFinder->GetSearchState()->Start();
    return true;
}

bool CFindBase::HasBuffer()
{
    try
    {
        CurrentText();
        return true;
    }
    catch (const CNoBuffer&)
    {
        return false;
    }
}

bool CFindBase::NextBuffer()
{
    CurrentText()->EndEdit();
    m_pPass->m_nFoundInBuffer = 0;
    if (m_pPass->m_nBuffersSearched == 0 && HasBuffer())
        m_pPass->m_nBuffersSearched = 1;
    if (!GetStorage()->NextFile())
        return true;
    ++m_pPass->m_nBuffersSearched;
    return false;
}

int CFindBase::WrapPositionDown()
{
    if (m_bWrapped)
        return m_nInitial;
    m_bWrapped = true;
    return CurrentText()->GetBegin();
}

int CFindBase::WrapPositionUp()
{
    if (m_bWrapped)
        return m_nInitial;
    m_bWrapped = true;
    return CurrentText()->GetEnd();
}

void CFindBase::Run()
{
    try
    {
        int nPosition = 0;
        if (!Begin(nPosition))
            return;
        const bool bUp = (m_pPass->m_nFlags & kSearchUp) != 0;
        bool bNewText = true;
        for (;;)
        {
            bool bTextDone = IsPastStart(nPosition);
            if (!bTextDone && std::exchange(bNewText, false))
            {
                bool bEnded = false;
                bTextDone = SearchWhole(bEnded);
                if (bEnded)
                    return;
            }
            if (bTextDone)
            {
                if (NextBuffer())
                {
                    Finish();
                    return;
                }
                Restart();
                if (!Begin(nPosition))
                    return;
                OnNewBuffer();
                bNewText = true;
                continue;
            }
            const CSearchResults results = m_pPass->GetMatcher().Find(CurrentText()->GetText(), nPosition);
            if (results.IsEmpty())
            {
                nPosition = WrapPosition(nPosition);
                continue;
            }
            const int nPoint = bUp ? results.front().nEnd : results.front().nStart;
            if (IsPastStart(nPoint))
            {
                nPosition = nPoint;
                continue;
            }
            if (OnFound(results))
                return;
            if (!Begin(nPosition))
                return;
        }
    }
    catch (const CNoBuffer&)
    {
        Finish();
    }
    catch (const CExpressionError& error)
    {
        // Searching on would meet the same expression in every text.
        m_pFinder->GetSearchState()->Reset();
        OnExpressionError(error);
    }
}

void CFindBase::OnExpressionError(const CExpressionError& error)
{
    throw error;
}

void CFindBase::CloseEdit()
{
    try
    {
        CurrentText()->EndEdit();
    }
    catch (...)
    {
        // Nothing to close, or a text gone: the command is over either way.
    }
}

// One-step searchers ------------------------------------------------------------------------------

bool CFindIterBase::OnFound(const CSearchResults& results)
{
    CurrentText()->Select(results.front().nStart, results.front().nEnd);
    m_pFinder->GetSearchState()->EndOwnMove();
    ++m_pPass->m_nTotalFound;
    ++m_pPass->m_nFoundInBuffer;
    return true;
}

void CFindIterBase::Finish()
{
    m_pFinder->GetSearchState()->Reset();
    Tell(QM::Polyglot::CPolyglot::LoadStr(m_pPass->m_nTotalFound != 0
                                              ? L"Initial point of the search has been reached."
                                              : L"Specified text hasn't been found"));
}

void CFindIterBase::OnExpressionError(const CExpressionError& error)
{
    Tell(error.GetText());
}

} // namespace QM::Find
