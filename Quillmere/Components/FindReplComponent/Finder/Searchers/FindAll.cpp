#include "Quillmere/Components/FindReplComponent/Finder/Searchers/FindAll.h"

#include "Interface/Base/Check.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Components/FindReplComponent/Finder/Files/BufferStorage.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/FileFindText.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/FindText.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/Utf8Text.h"
#include "Quillmere/Components/FindReplComponent/Finder/SearchState.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Matcher.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/SearchPass.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Wnd.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace QM::Find
{

namespace
{

const char* const kFindAllSource = "Components\\FindReplComponent\\Finder\\Searchers\\FindAll";
const char* const kReplaceAllSource = "Components\\FindReplComponent\\Finder\\Searchers\\ReplacerAll";

// Lines handed to the user-interface thread at a time: few enough posts for a large result
// list, soon enough that the first results show while the search goes on.
constexpr size_t kBatchLines = 256;
// Batches a run may have on their way to the window before it waits for the window.
constexpr int kBatchesAhead = 8;

std::wstring Tr(const wchar_t* szText)
{
    return QM::Polyglot::CPolyglot::LoadStr(szText);
}

std::wstring Quoted(const std::wstring& s)
{
    return L"\"" + s + L"\"";
}

// The result line of a match that starts at nStart, showing the line that holds nLineAt.
SOutputLine ResultLine(CFindText* pText, const std::wstring& sFile, int nLineAt, int nStart)
{
    SOutputLine line;
    line.bResult = true;
    line.sFileName = sFile;
    line.nStart = nStart;
    const auto [nColumn, nLine] = pText->GetLineCol(nStart);
    line.nColumn = nColumn;
    line.nLine = nLine;
    const int nAtLine = pText->GetLineCol(nLineAt).second;
    line.sText = pText->GetShownLine(nLineAt, nAtLine == nLine ? nColumn - 1 : 0);
    return line;
}

} // namespace

// Header, options and counts ---------------------------------------------------------------------

void CSearcherOutput::Attach(CFindOutputMgr* pOutput)
{
    m_pOutput = pOutput;
    pOutput->Clear();
    m_nMatchingFiles = 0;
}

std::wstring CSearcherOutput::GetOptionsText(const CFindData* pRequest)
{
    const int nFlags = pRequest->m_findOptions.m_nFlags;
    const int nScope = pRequest->m_scopeData.m_nScope;
    std::wstring s;
    if (nFlags & kMatchCase)
        s += L", " + Tr(L"Match case");
    if (nFlags & kWholeWords)
        s += L", " + Tr(L"Whole word");
    if (nFlags & kSubfolders)
        s += L", " + Tr(L"Subfolders");
    switch (nScope)
    {
    case kCurrentDocument:
        s += L", " + Tr(L"Current Document");
        break;
    case kOpenDocuments:
        s += L", " + Tr(L"All Open Documents");
        break;
    case kSelectedText:
        s += L", " + Tr(L"Selection");
        break;
    case kCustomFolders:
    {
        const std::wstring sFolder = pRequest->m_scopeData.m_lookIn.GetFirst();
        if (!sFolder.empty())
            s += L", " + Quoted(sFolder);
        break;
    }
    default:
        break;
    }
    const std::wstring sMasks = pRequest->m_scopeData.m_fileTypes.GetFirst();
    if (!sMasks.empty() && nScope != kCurrentDocument)
        s += L", " + Quoted(sMasks);
    return s;
}

std::wstring CSearcherOutput::GetCountsText(int nTotal, int nFilesSearched)
{
    return std::to_wstring(nTotal) + L"    " + Tr(L"Matching files") + L": " + std::to_wstring(m_nMatchingFiles) +
           L"    " + Tr(L"Total files searched") + L": " + std::to_wstring(nFilesSearched);
}

// Find all ---------------------------------------------------------------------------------------

CFindAll::CFindAll(CFinder* pFinder, CSearchPass* pPass) : CFindBase(pFinder, pPass) {}

void CFindAll::SetRunning()
{
    int nExpected = 0;
    if (!m_nRunning.compare_exchange_strong(nExpected, 1))
        throw QM::Base::CWorkError(std::string("!m_Flag"), __LINE__, kFindAllSource);
    m_bFinished = false;
}

void CFindAll::SetFinished()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_nRunning.load() == 0)
        throw QM::Base::CWorkError(std::string("m_Flag"), __LINE__, kFindAllSource);
    m_nRunning.store(0);
    m_bFinishedSignalled = true;
    m_finished.notify_all();
}

void CFindAll::RequestStop()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_nRunning.load() == 0)
        return;
    m_bFinishedSignalled = false;
    ++m_nStopRequests;
}

bool CFindAll::WaitFinished(unsigned nMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Auto-reset: one wait takes the signal.
    const bool bSignalled =
        m_finished.wait_for(lock, std::chrono::milliseconds(nMs), [this] { return m_bFinishedSignalled; });
    m_bFinishedSignalled = false;
    return bSignalled;
}

void CFindAll::WriteHeader(CFindOutputMgr* pOutput)
{
    QM::Base::CheckAlive(pOutput && pOutput->m_nValid == QM::Base::kValidAlive, __LINE__, kFindAllSource);
    Attach(pOutput);
    m_nOutputRun = pOutput->GetRun();
    m_aBatch.clear();
    CFindData* pRequest = m_pFinder->GetFindData();
    pOutput->AddLine(Tr(L"Find all") + L" " + Quoted(m_pPass->m_sFind) + GetOptionsText(pRequest));
    m_nRunning.store(0);
    m_nStopRequests.store(0);
}

void CFindAll::Flush()
{
    if (!m_pOutput || m_aBatch.empty())
        return;
    m_pOutput->Post(m_nOutputRun, std::move(m_aBatch));
    m_aBatch.clear();
    CFindOutputMgr* pOutput = m_pOutput;
    const int nRun = m_nOutputRun;
    pOutput->WaitForRoom(kBatchesAhead,
                         [this, pOutput, nRun] { return IsStopPending() || pOutput->GetRun() != nRun; });
}

void CFindAll::AddToBatch(SOutputLine line)
{
    m_aBatch.push_back(std::move(line));
    if (m_aBatch.size() >= kBatchLines)
        Flush();
}

void CFindAll::WriteResult()
{
    if (m_pPass->m_nFoundInBuffer <= 0)
        return;
    AddToBatch(ResultLine(CurrentText(), GetStorage()->GetFileName(), m_nLastEnd, m_nLastStart));
}

bool CFindAll::SearchWhole(bool& bEnded)
{
    bEnded = false;
    auto* pFile = dynamic_cast<CClosedFileFindText*>(CurrentText());
    const std::string* pBytes = pFile ? pFile->SearchBytes() : nullptr;
    if (!pBytes)
        return false;
    const CFilePrefilter& filter = m_pFinder->GetThreadBufferStorage()->GetPrefilter();
    std::string_view text = CFilePrefilter::TextBytes(*pBytes);
    CByteExpression* pExpression = nullptr;
    if (m_pPass->m_nFlags & kRegularExpressions)
    {
        pExpression = pFile->BytesHaveEscapes() ? nullptr : m_pPass->GetMatcher().GetByteExpression();
        if (!pExpression)
        {
            pFile->DecodeKeptBytes();
            return false;
        }
        // The expression sees the line breaks as the decoded text has them.
        text = CUtf8Text::WithLineFeeds(text, m_sLineFeeds);
    }
    const std::size_t nPattern = filter.PatternBytes();
    // The next match [nStart, nEnd) from nFrom on, in bytes.
    const auto next = [&](std::size_t nFrom, std::size_t& nStart, std::size_t& nEnd)
    {
        if (pExpression)
            return pExpression->Match(text, nFrom, nStart, nEnd);
        nStart = filter.FindIn(text, nFrom);
        nEnd = nStart + nPattern;
        return nStart != std::string_view::npos;
    };
    const std::wstring sFile = GetStorage()->GetFileName();
    CUtf8Text places(text, pFile->BytesHaveEscapes());
    // As the loop goes: each match counted (where a stop ends the run), then, unless a stop
    // came meanwhile, its line; the next search from the end of the match.
    std::size_t nStart = 0;
    std::size_t nEnd = 0;
    for (std::size_t nFrom = 0; nFrom < text.size() && next(nFrom, nStart, nEnd); nFrom = nEnd)
    {
        const CUtf8Text::SPlace place = places.PlaceOf(nStart);
        // A result shows the line its match ends on, from its start when the match starts on
        // another line (as for a decoded text).
        std::wstring sShown = places.ShownLine(nStart);
        const CUtf8Text::SPlace end = places.PlaceOf(nEnd);
        if (end.nLine != place.nLine)
            sShown = places.ShownLine(places.LineStart(), 0);
        CSearchResults results;
        results.Add(place.nOffset, end.nOffset, m_pPass->m_sFind);
        if (OnFound(results) || IsStopPending())
        {
            Finish();
            bEnded = true;
            return true;
        }
        SOutputLine line;
        line.bResult = true;
        line.sFileName = sFile;
        line.nStart = place.nOffset;
        line.nColumn = place.nColumn;
        line.nLine = place.nLine;
        line.sText = std::move(sShown);
        AddToBatch(std::move(line));
    }
    return true;
}

bool CFindAll::Begin(int& nPosition)
{
    if (IsStopPending())
    {
        nPosition = 0;
        Finish();
        return false;
    }
    // The base's Begin also starts the one-step search state, which belongs to the
    // user-interface thread: find all leaves it alone.
    nPosition = GetStartPosition();
    if (m_bRestart)
    {
        m_nInitial = nPosition;
        m_bWrapped = false;
        m_bRestart = false;
    }
    return true;
}

bool CFindAll::NextBuffer()
{
    if (IsStopPending())
        return true;
    return CFindBase::NextBuffer();
}

CBufferStorage* CFindAll::GetStorage()
{
    return m_pFinder->GetThreadBufferStorage();
}

bool CFindAll::OnFound(const CSearchResults& results)
{
    if (m_pPass->m_nFoundInBuffer == 0)
        ++m_nMatchingFiles;
    m_nLastStart = results.front().nStart;
    m_nLastEnd = results.front().nEnd;
    ++m_pPass->m_nTotalFound;
    ++m_pPass->m_nFoundInBuffer;
    if (IsStopPending())
    {
        Finish();
        return true;
    }
    return false;
}

int CFindAll::GetStartPosition()
{
    WriteResult();
    m_pPass->m_nFlags &= ~kSearchUp;
    if (m_pPass->m_nFoundInBuffer <= 0)
        return 0;
    if (m_nLastEnd < CurrentText()->GetEnd())
        return m_nLastEnd;
    m_bWrapped = true;
    return 0;
}

void CFindAll::Finish()
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    if (m_pPass->m_nBuffersSearched == 0 && HasBuffer())
        m_pPass->m_nBuffersSearched = 1;
    SOutputLine summary;
    summary.sText =
        Tr(L"Total found") + L": " + GetCountsText(m_pPass->m_nTotalFound, m_pPass->m_nBuffersSearched);
    m_aBatch.push_back(summary);
    const bool bStopped = IsStopPending();
    if (bStopped)
    {
        SOutputLine stopped;
        stopped.sText = Tr(L"Find was stopped in progress") + L".";
        m_aBatch.push_back(stopped);
    }
    Flush();
    // The search state belongs to the user-interface thread.
    CSearchState* pState = m_pFinder->GetSearchState();
    Win::PostToUIThread([pState] { pState->Reset(); });
    if (bStopped)
        --m_nStopRequests;
}

void CFindAll::OnExpressionError(const CExpressionError&)
{
    // Nothing can be found with it: the summary says 0.
    Finish();
}

// Replace all ------------------------------------------------------------------------------------

void CReplaceAll::WriteHeader(CFindOutputMgr* pOutput)
{
    QM::Base::CheckAlive(pOutput && pOutput->m_nValid == QM::Base::kValidAlive, __LINE__, kReplaceAllSource);
    Attach(pOutput);
    CFindData* pRequest = m_pFinder->GetFindData();
    pOutput->AddLine(L"Replace all " + Quoted(m_pPass->m_sFind) + L", " + Quoted(m_pPass->m_sReplace) +
                     GetOptionsText(pRequest));
}

CBufferStorage* CReplaceAll::GetStorage()
{
    return m_pFinder->GetClosedBufferStorage();
}

std::vector<SOutputLine> CReplaceAll::ReplaceInCurrent()
{
    CFindText* pText = CurrentText();
    const std::wstring& sOld = pText->GetText();
    const int nLength = static_cast<int>(sOld.size());
    m_pPass->m_nFlags &= ~kSearchUp;
    CMatcher& matcher = m_pPass->GetMatcher();
    const bool bExpression = (m_pPass->m_nFlags & kRegularExpressions) != 0 && matcher.GetExpression();

    // The text is searched once from start to end and the new text built alongside, so the
    // cost grows with the text and the number of matches, not with their product. The search
    // goes on after each match in the old text, which never looks into a replacement.
    std::vector<SReplacement> aReplacements;
    std::vector<int> aNewStarts;
    std::wstring sNew;
    int nPosition = 0;
    int nCopied = 0;
    while (nPosition < nLength)
    {
        const CSearchResults results = matcher.Find(sOld, nPosition);
        if (results.IsEmpty())
            break;
        const int o = results.front().nStart;
        const int m = results.front().nEnd;
        if (m_pPass->m_nFoundInBuffer == 0)
        {
            ++m_nMatchingFiles;
            // Room for the text as it is and a little more, at its first match: a large text
            // grown piece by piece would be copied over and over.
            sNew.reserve(sOld.size() + sOld.size() / 8);
        }
        ++m_pPass->m_nTotalFound;
        ++m_pPass->m_nFoundInBuffer;
        std::wstring sInsert =
            bExpression && m > o ? matcher.GetExpression()->ReplaceIn(sOld, o, m, m_pPass->m_sReplace) : m_pPass->m_sReplace;
        sNew.append(sOld, static_cast<size_t>(nCopied), static_cast<size_t>(o - nCopied));
        aNewStarts.push_back(static_cast<int>(sNew.size()));
        sNew += sInsert;
        nCopied = m;
        aReplacements.push_back(SReplacement{o, m, std::move(sInsert)});
        nPosition = m > o ? m : o + 1;
    }
    std::vector<SOutputLine> aLines;
    if (aReplacements.empty())
        return aLines;
    sNew.append(sOld, static_cast<size_t>(nCopied), std::wstring::npos);
    // A closed file takes the edits alone, so its other bytes and line breaks stay as they were.
    if (auto* pClosed = dynamic_cast<CClosedFileFindText*>(pText))
        pClosed->ReplaceRanges(aReplacements);
    else
        pText->ReplaceWholeText(sNew);
    const std::wstring sFile = GetStorage()->GetFileName();
    for (int o : aNewStarts)
        aLines.push_back(ResultLine(pText, sFile, o, o));
    return aLines;
}

void CReplaceAll::Run()
{
    try
    {
        CBufferStorage* pStorage = GetStorage();
        for (;;)
        {
            const std::vector<SOutputLine> aLines = ReplaceInCurrent();
            const int nInBuffer = m_pPass->m_nFoundInBuffer;
            const size_t nFailuresBefore = pStorage->GetWriteFailures().size();
            const bool bEnd = NextBuffer();
            if (pStorage->GetWriteFailures().size() > nFailuresBefore)
            {
                // Not written: none of its replacements happened.
                const SWriteFailure& failure = pStorage->GetWriteFailures().back();
                m_pPass->m_nTotalFound -= nInBuffer;
                if (nInBuffer > 0)
                    --m_nMatchingFiles;
                m_pOutput->AddLine(failure.sPath + L": " + failure.sReason);
            }
            else if (!aLines.empty())
                m_pOutput->AddReplaceResults(aLines);
            if (bEnd)
                break;
        }
        Finish();
    }
    catch (const CNoBuffer&)
    {
        Finish();
    }
    catch (const CExpressionError&)
    {
        Finish();
    }
}

void CReplaceAll::Finish()
{
    m_pFinder->GetSearchState()->Reset();
    if (m_pPass->m_nBuffersSearched == 0 && HasBuffer())
        m_pPass->m_nBuffersSearched = 1;
    m_pOutput->AddLine(L"Total replaced: " + GetCountsText(m_pPass->m_nTotalFound, m_pPass->m_nBuffersSearched));
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%d occurence(s) replaced.", m_pPass->m_nTotalFound);
    Win::MessageBox(nullptr, buf, {}, 0);
}

} // namespace QM::Find
