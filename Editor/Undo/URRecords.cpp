#include "Editor/Undo/URRecords.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Lib/viewcells/ViewCells.h"
#include "Lib/xml/XmlEscape.h"
#include "Logger/Logger.h"

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <exception>
#include <utility>

namespace QM::Editor
{

using QM::Base::CTextPoint;

std::wstring VirtualSpaceFill(ISettings* pSettings, int nColumns)
{
    std::wstring sFill;
    if (nColumns <= 0)
        return sFill;
    if (pSettings->GetIndentWithSpaces())
        sFill.assign(static_cast<size_t>(nColumns), L' ');
    else
    {
        int nTab = pSettings->GetTabSize();
        if (nTab < 1)
            nTab = 4;
        sFill.assign(static_cast<size_t>(nColumns / nTab), L'\t');
        sFill.append(static_cast<size_t>(nColumns % nTab), L' ');
    }
    return sFill;
}

namespace
{

constexpr const char* kRecordSource = "Components/Module/URBaseRecord";

void CheckView(IViewEdit* pView, int nLine)
{
    QM::Log::CLogIt::Inc();
    if (!QM::Base::IsAlive(pView))
        throw QM::Base::CAccessViolation(nLine, kRecordSource);
}

void RequireText(IDocBuffer* pBuffer, const SDocRange& range, const std::wstring& sText, int nLine)
{
    if (pBuffer->GetText(range, L"\n") != sText)
        throw QM::Base::CCriticalError(std::string("pViewEdit->GetDocBuffer()->GetText(m_sel) == m_text"),
                                       nLine, kRecordSource);
}

// Writes what a step that has to succeed could not do; the error that is
// already on its way stays the one the caller sees.
void LogLostStep(const char* szWhat) noexcept
{
    try
    {
        QM::Log::CMessageWriter(kRecordSource, __LINE__, std::string(szWhat));
    }
    catch (...)
    {
    }
}

bool IsRtlCell(CViewTextIterator& it)
{
    return (*it).nRtlDocX != -1;
}

// The range with its ends in text order.
SDocRange Ordered(const SDocRange& range)
{
    if (range.end < range.begin)
        return SDocRange(range.end, range.begin);
    return range;
}

// Notes whether the document buffer changed its text during one call, and
// where. It listens ahead of every other listener, so it knows even when a
// listener after it fails and the call ends with an error although the text
// has changed.
class CChangeWatch
{
public:
    explicit CChangeWatch(IDocBuffer* pBuffer)
    {
        m_insert = pBuffer->sigAfterTextInsert.connect(
            [this](const CTextIterator& from, const CTextIterator& to)
            {
                m_bChanged = true;
                m_from = from.m_pos;
                m_to = to.m_pos;
            },
            boost::signals2::at_front);
        m_delete = pBuffer->sigAfterTextDelete.connect(
            [this](const CTextIterator& pos, int)
            {
                m_bChanged = true;
                m_from = pos.m_pos;
            },
            boost::signals2::at_front);
    }

    bool m_bChanged = false;
    CTextPoint m_from;
    CTextPoint m_to;

private:
    boost::signals2::scoped_connection m_insert;
    boost::signals2::scoped_connection m_delete;
};

CTextIterator At(const CTextIterator& anyOnBuffer, const CTextPoint& pt)
{
    CTextIterator it(anyOnBuffer);
    it.m_pos = pt;
    return it;
}

// Takes back a change of the text that a failing listener has cut short.
// The listener may fail again; what counts is whether the text came back.
void TakeBackInsert(IDocBuffer* pBuffer, const CTextIterator& onBuffer, const CTextPoint& from,
                    const CTextPoint& to) noexcept
{
    try
    {
        CChangeWatch watch(pBuffer);
        try
        {
            CTextIterator itFrom = At(onBuffer, from);
            CTextIterator itTo = At(onBuffer, to);
            pBuffer->DeleteText(itFrom, itTo);
        }
        catch (...)
        {
            if (!watch.m_bChanged)
                LogLostStep("an insertion cut short by a failing listener could not be taken back");
        }
    }
    catch (...)
    {
        LogLostStep("an insertion cut short by a failing listener could not be taken back");
    }
}

void TakeBackDelete(IDocBuffer* pBuffer, const CTextIterator& onBuffer, const CTextPoint& at,
                    const std::wstring& sText) noexcept
{
    try
    {
        CChangeWatch watch(pBuffer);
        try
        {
            pBuffer->InsertText(At(onBuffer, at), sText);
        }
        catch (...)
        {
            if (!watch.m_bChanged)
                LogLostStep("a deletion cut short by a failing listener could not be taken back");
        }
    }
    catch (...)
    {
        LogLostStep("a deletion cut short by a failing listener could not be taken back");
    }
}

// The two edits every record is made of. Each either happens or leaves the
// text as it was: a listener that fails after the buffer changed the text
// does not leave the change behind.
CTextIterator InsertWhole(IDocBuffer* pBuffer, const CTextIterator& pos, const std::wstring& sText)
{
    CChangeWatch watch(pBuffer);
    try
    {
        return pBuffer->InsertText(pos, sText);
    }
    catch (...)
    {
        if (watch.m_bChanged)
            TakeBackInsert(pBuffer, pos, watch.m_from, watch.m_to);
        throw;
    }
}

// The breaks of the lines a deletion of range joins: from the line it starts on up to, not
// including, the line it ends on. Putting the text back gives every line made of the joined one
// that one's break; these put back the others.
std::vector<QM::Base::ELineBreak> BreaksJoinedBy(IDocBuffer* pBuffer, const SDocRange& range)
{
    const int nFirst = range.begin.m_pos.y;
    return pBuffer->GetLineBreaks(nFirst, std::max(0, range.end.m_pos.y - nFirst));
}

void DeleteWhole(IDocBuffer* pBuffer, SDocRange& range, const std::wstring& sText)
{
    const CTextPoint begin = range.begin.m_pos;
    const CTextPoint end = range.end.m_pos;
    const std::vector<QM::Base::ELineBreak> aBreaks = BreaksJoinedBy(pBuffer, range);
    CChangeWatch watch(pBuffer);
    try
    {
        pBuffer->DeleteText(range);
    }
    catch (...)
    {
        if (watch.m_bChanged)
        {
            TakeBackDelete(pBuffer, range.begin, watch.m_from, sText);
            try
            {
                pBuffer->SetLineBreaks(begin.y, aBreaks);
            }
            catch (...)
            {
                LogLostStep("the line breaks of a deletion taken back could not be put back");
            }
        }
        range.begin.m_pos = begin;
        range.end.m_pos = end;
        throw;
    }
}

std::wstring PosXml(const CTextIterator& it)
{
    return std::to_wstring(it.m_pos.x) + L"," + std::to_wstring(it.m_pos.y);
}

std::wstring PartXml(const wchar_t* szType, const std::wstring& sText, const SDocRange& range1,
                     const SDocRange& range2)
{
    return std::wstring(L"\t<urrecord type=\"") + szType + L"\" text=\"" + QM::XML::EscapeXml(sText) +
           L"\" sel=\"" + PosXml(range1.begin) + L";" + PosXml(range1.end) + L";" + PosXml(range2.begin) +
           L";" + PosXml(range2.end) + L"\"/>\n";
}

// The fill of the virtual space between the end of pos's view line and pos.
// Null when pos lies on its line.
IUndoRedoRecord* MakeFill(IViewEdit* pView, const CViewTextIterator& pos)
{
    const int nLength = pos.GetCurLineLength();
    const int nBeyond = pos.m_pos.x - nLength;
    if (nBeyond <= 0)
        return nullptr;
    const std::wstring sFill = VirtualSpaceFill(pView->GetSettings(), nBeyond);
    CViewTextIterator lineEnd(pos);
    lineEnd.m_pos.x = nLength;
    SViewRange range(lineEnd, pos, false);
    return new CURInsertImpl(pView, range, sFill);
}

void QuietUndo(IUndoRedoRecord* pPart, IViewEdit* pView) noexcept
{
    try
    {
        pPart->Undo(pView);
    }
    catch (...)
    {
        LogLostStep("a part already redone could not be taken back");
    }
}

void QuietRedo(IUndoRedoRecord* pPart, IViewEdit* pView) noexcept
{
    try
    {
        pPart->Redo(pView);
    }
    catch (...)
    {
        LogLostStep("a part already undone could not be put back");
    }
}

} // namespace

// ---------------------------------------------------------------------------
// CURInsertImpl

CURInsertImpl::CURInsertImpl(IViewEdit* pView, SViewRange& sel, const std::wstring& sText)
    : m_range1(sel.GetDocRange()), m_range2(m_range1), m_sel(m_range1)
{
    IDocBuffer* pBuffer = pView->GetDocBuffer();
    const SViewRange selBefore(sel);

    // Where an edit of the selection acts; an insertion goes at its start.
    m_sel = Ordered(SViewRange(sel).GetEditRange());
    m_range1 = m_sel;

    // A phantom line has no document line: the text needs a line break of its
    // own. At the very top the break goes after the text and the selection
    // leaves it out; anywhere else it goes before.
    std::wstring sInsert(sText);
    bool bTrailingBreak = false;
    const CViewLine& line = *sel.begin.m_buffer.at(static_cast<size_t>(sel.begin.m_pos.y));
    if (line.m_bPhantom)
    {
        if (line.DocStart() == pBuffer->Begin())
        {
            sInsert += L'\n';
            bTrailingBreak = true;
        }
        else
            sInsert.insert(sInsert.begin(), L'\n');
    }

    m_sel.end = InsertWhole(pBuffer, m_sel.begin, sInsert);
    try
    {
        // The buffer breaks lines at carriage returns too and gives every break back as a line
        // feed; a text without one it holds as it was given, which then need not be read back.
        if (sInsert.find(L'\r') == std::wstring::npos)
            m_text = std::move(sInsert);
        else
            m_text = pBuffer->GetText(m_sel, L"\n");
        m_range2 = m_sel;

        sel.begin.SetDocPos(m_sel.begin);
        sel.end.SetDocPos(bTrailingBreak ? m_sel.end - 1 : m_sel.end);

        // Right-to-left runs are laid out in reverse, so the inserted
        // characters need not stand between the ends SetDocPos found.
        const int nInserted = m_sel.end.Distance(m_sel.begin);
        const bool bBeginRtl = IsRtlCell(sel.begin);
        const bool bEndRtl = IsRtlCell(sel.end);
        if (!bBeginRtl && bEndRtl)
            sel.end = sel.begin + nInserted;
        else if (bBeginRtl)
        {
            if (sText.size() == 1)
                sel.end = sel.begin;
            else if (!bEndRtl)
            {
                if (sel.end.Distance(sel.begin) < nInserted)
                    sel.begin = sel.end - nInserted;
                else
                    sel.end = sel.begin + nInserted;
            }
            else
            {
                const CViewTextIterator itEnd = pView->GetViewBuffer()->End();
                if (sel.begin != itEnd && sel.end != itEnd)
                {
                    ++sel.begin;
                    ++sel.end;
                }
            }
        }
    }
    catch (...)
    {
        // The record will not exist: neither does its edit.
        try
        {
            DeleteWhole(pBuffer, m_sel, m_text.empty() ? sInsert : m_text);
        }
        catch (...)
        {
            LogLostStep("an insertion whose record failed could not be taken back");
        }
        sel = selBefore;
        throw;
    }
}

CURInsertImpl::CURInsertImpl(IViewEdit* pView, const CViewTextIterator& pos, const std::wstring& sText)
    : m_range1(pos.GetDocPos(), pos.GetDocPos()), m_range2(m_range1), m_sel(m_range1)
{
    IDocBuffer* pBuffer = pView->GetDocBuffer();
    m_text = sText;
    CViewLine& line = *pos.m_buffer.at(static_cast<size_t>(pos.m_pos.y));
    const bool bPhantom = line.m_bPhantom;
    if (bPhantom)
        m_text.insert(m_text.begin(), L'\n');
    m_sel.end = InsertWhole(pBuffer, m_sel.begin, m_text);
    // The line now shows the text it was given.
    if (bPhantom)
        line.m_bPhantom = false;
    m_range2 = m_sel;
}

void CURInsertImpl::Release()
{
    delete this;
}

void CURInsertImpl::Undo(IViewEdit* pView)
{
    IDocBuffer* pBuffer = pView->GetDocBuffer();
    RequireText(pBuffer, m_sel, m_text, 364);
    DeleteWhole(pBuffer, m_sel, m_text);
}

void CURInsertImpl::Redo(IViewEdit* pView)
{
    m_sel.end = InsertWhole(pView->GetDocBuffer(), m_sel.begin, m_text);
}

std::wstring CURInsertImpl::ToXml()
{
    return PartXml(L"ins", m_text, m_range1, m_range2);
}

void CURInsertImpl::SetLinkedViewEdit(IViewEdit* pView)
{
    m_nLinked = reinterpret_cast<std::intptr_t>(pView);
}

// ---------------------------------------------------------------------------
// CURDeleteImpl

CURDeleteImpl::CURDeleteImpl(IViewEdit* pView, SViewRange& sel)
    : m_range1(sel.GetDocRange()), m_range2(m_range1), m_sel(m_range1)
{
    QM::Log::CFuncStackWriter scope("QM::Editor::CURDeleteImpl::CURDeleteImpl");
    if (sel.m_bBlock)
        throw QM::Base::CCriticalError(std::string("!viewSel.m_bBlock"), 120, kRecordSource);
    IDocBuffer* pBuffer = pView->GetDocBuffer();
    const SViewRange selBefore(sel);
    const bool bBeganRtl = IsRtlCell(sel.begin);
    const CViewTextIterator itBegin(sel.begin);

    m_sel = Ordered(SViewRange(sel).GetEditRange());
    m_range1 = m_sel;
    m_text = pBuffer->GetText(m_sel, L"\n");
    m_aBreaks = BreaksJoinedBy(pBuffer, m_sel);
    DeleteWhole(pBuffer, m_sel, m_text);
    m_range2 = m_sel;

    try
    {
        sel.begin.SetDocPos(m_sel.begin);
        sel.end.SetDocPos(m_sel.end);
        sel.m_bBlock = false;
        if (IsRtlCell(sel.begin) || IsRtlCell(sel.end))
        {
            const CViewTextIterator itEnd = pView->GetViewBuffer()->End();
            if (sel.begin != itEnd && sel.end != itEnd)
            {
                ++sel.begin;
                ++sel.end;
            }
        }
        else if (bBeganRtl)
        {
            sel.begin = itBegin;
            sel.end = itBegin;
        }
    }
    catch (...)
    {
        try
        {
            m_sel.end = InsertWhole(pBuffer, m_sel.begin, m_text);
            pBuffer->SetLineBreaks(m_sel.begin.m_pos.y, m_aBreaks);
        }
        catch (...)
        {
            LogLostStep("a deletion whose record failed could not be taken back");
        }
        sel = selBefore;
        throw;
    }
}

void CURDeleteImpl::Release()
{
    delete this;
}

void CURDeleteImpl::Undo(IViewEdit* pView)
{
    IDocBuffer* pBuffer = pView->GetDocBuffer();
    m_sel.end = InsertWhole(pBuffer, m_sel.begin, m_text);
    // The lines come back with the breaks they had.
    pBuffer->SetLineBreaks(m_sel.begin.m_pos.y, m_aBreaks);
}

void CURDeleteImpl::Redo(IViewEdit* pView)
{
    IDocBuffer* pBuffer = pView->GetDocBuffer();
    RequireText(pBuffer, m_sel, m_text, 176);
    m_aBreaks = BreaksJoinedBy(pBuffer, m_sel);
    DeleteWhole(pBuffer, m_sel, m_text);
}

std::wstring CURDeleteImpl::ToXml()
{
    return PartXml(L"del", m_text, m_range1, m_range2);
}

void CURDeleteImpl::SetLinkedViewEdit(IViewEdit* pView)
{
    m_nLinked = reinterpret_cast<std::intptr_t>(pView);
}

// ---------------------------------------------------------------------------
// CUR

CUR::~CUR()
{
    for (IUndoRedoRecord* pPart : m_parts)
        QM::Base::SafeRelease(pPart);
    m_parts.clear();
}

void CUR::Release()
{
    delete this;
}

void CUR::Undo(IViewEdit* pView)
{
    CheckView(pView, 21);
    UndoParts(pView);
}

void CUR::Redo(IViewEdit* pView)
{
    CheckView(pView, 29);
    RedoParts(pView);
}

std::wstring CUR::ToXml()
{
    std::wstring sXml;
    for (IUndoRedoRecord* pPart : m_parts)
        sXml += pPart->ToXml();
    return sXml;
}

void CUR::SetLinkedViewEdit(IViewEdit* pView)
{
    m_pLinked = pView;
}

void CUR::AddPart(IViewEdit* pView, IUndoRedoRecord* pPart)
{
    try
    {
        m_parts.push_back(pPart);
    }
    catch (...)
    {
        QuietUndo(pPart, pView);
        QM::Base::SafeRelease(pPart);
        throw;
    }
}

void CUR::AbandonParts(IViewEdit* pView) noexcept
{
    while (!m_parts.empty())
    {
        IUndoRedoRecord* pPart = m_parts.back();
        m_parts.pop_back();
        QuietUndo(pPart, pView);
        QM::Base::SafeRelease(pPart);
    }
}

void CUR::UndoParts(IViewEdit* pView)
{
    const size_t nCount = m_parts.size();
    size_t nUndone = 0;
    try
    {
        for (; nUndone < nCount; ++nUndone)
            m_parts[nCount - 1 - nUndone]->Undo(pView);
    }
    catch (...)
    {
        // The failing part left the text as it found it; the ones after it
        // are done again, in their order.
        for (size_t i = nCount - nUndone; i < nCount; ++i)
            QuietRedo(m_parts[i], pView);
        throw;
    }
}

void CUR::RedoParts(IViewEdit* pView)
{
    const size_t nCount = m_parts.size();
    size_t nRedone = 0;
    try
    {
        for (; nRedone < nCount; ++nRedone)
            m_parts[nRedone]->Redo(pView);
    }
    catch (...)
    {
        for (size_t i = nRedone; i > 0; --i)
            QuietUndo(m_parts[i - 1], pView);
        throw;
    }
}

// ---------------------------------------------------------------------------
// CURInsert, CURDelete

CURInsert::CURInsert(IViewEdit* pView, SViewRange& sel, const std::wstring& sText)
{
    CheckView(pView, 422);
    try
    {
        if (IUndoRedoRecord* pFill = MakeFill(pView, sel.begin))
            AddPart(pView, pFill);
        AddPart(pView, new CURInsertImpl(pView, sel, sText));
    }
    catch (...)
    {
        AbandonParts(pView);
        throw;
    }
}

CURInsert::CURInsert(IViewEdit* pView, const CViewTextIterator& pos, const std::wstring& sText)
{
    CheckView(pView, 422);
    try
    {
        if (IUndoRedoRecord* pFill = MakeFill(pView, pos))
            AddPart(pView, pFill);
        AddPart(pView, new CURInsertImpl(pView, pos, sText));
    }
    catch (...)
    {
        AbandonParts(pView);
        throw;
    }
}

CURDelete::CURDelete(IViewEdit* pView, SViewRange& sel)
{
    CheckView(pView, 224);
    try
    {
        if (IUndoRedoRecord* pFill = MakeFill(pView, sel.begin))
            AddPart(pView, pFill);
        AddPart(pView, new CURDeleteImpl(pView, sel));
    }
    catch (...)
    {
        AbandonParts(pView);
        throw;
    }
}

// ---------------------------------------------------------------------------
// CURBlockInsert, CURBlockDelete

namespace
{

CURBlockInsert::TColumnInserter& ColumnInserter()
{
    static CURBlockInsert::TColumnInserter fnInserter;
    return fnInserter;
}

} // namespace

void CURBlockInsert::SetColumnInserter(TColumnInserter fnInserter)
{
    ColumnInserter() = std::move(fnInserter);
}

CURBlockInsert::CURBlockInsert(IViewEdit* pView, SViewRange& sel, const std::wstring& sText)
{
    const TColumnInserter& fnInserter = ColumnInserter();
    if (!fnInserter)
        throw QM::Base::CNotImplementedYetError(__LINE__, kRecordSource);
    std::vector<IUndoRedoRecord*> parts = fnInserter(pView, sel, sText);
    try
    {
        m_parts.reserve(parts.size());
    }
    catch (...)
    {
        for (size_t i = parts.size(); i > 0; --i)
        {
            QuietUndo(parts[i - 1], pView);
            QM::Base::SafeRelease(parts[i - 1]);
        }
        throw;
    }
    m_parts = std::move(parts);
}

CURBlockDelete::CURBlockDelete(IViewEdit* pView, SViewRange& sel)
{
    if (!sel.m_bBlock)
        throw QM::Base::CCriticalError(std::string("viewSel.m_bBlock"), 240, kRecordSource);
    SViewRange block(sel);
    const std::vector<SViewRange::TBlock>& lines = block.GetBlockRanges();
    if (lines.empty())
        return;
    try
    {
        // Bottom line first: a deletion never moves the lines above it, so the
        // pairs still to come keep their places.
        for (size_t i = lines.size(); i > 0; --i)
        {
            SViewRange line(lines[i - 1].first, lines[i - 1].second, false);
            AddPart(pView, new CURDelete(pView, line));
        }
    }
    catch (...)
    {
        AbandonParts(pView);
        throw;
    }
    sel.begin = lines.front().first;
    sel.end = lines.front().first;
}

// ---------------------------------------------------------------------------
// CURBase

CURBase::~CURBase()
{
    delete m_pBefore;
    delete m_pAfter;
}

SDocRange* CURBase::NoteSelection(IViewEdit* pView, bool& bBlock)
{
    const SViewRange sel = pView->GetTextProcessor()->GetSelection()->GetSel();
    bBlock = sel.m_bBlock;
    return new SDocRange(sel.GetDocRange());
}

void CURBase::NoteSelectionAfter(IViewEdit* pView)
{
    CheckView(pView, 467);
    SDocRange* pAfter = NoteSelection(pView, m_bBlockAfter);
    delete m_pAfter;
    m_pAfter = pAfter;
}

void CURBase::Begin(IViewEdit* pView, int nValue)
{
    CheckView(pView, 467);
    m_pView = pView;
    pView->GetUndoRedo()->sigBeforeChange();
    SDocRange* pBefore = NoteSelection(pView, m_bBlockBefore);
    delete m_pBefore;
    m_pBefore = pBefore;
    m_nValue = nValue;
}

void CURBase::Add(IUndoRedoRecord* pRecord)
{
    QM::Log::CLogIt::Inc();
    if (!QM::Base::IsAlive(pRecord))
        throw QM::Base::CAccessViolation(__LINE__, kRecordSource);
    m_parts.push_back(pRecord);
}

void CURBase::End(bool bAdd)
{
    QM::Log::CFuncStackWriter scope("QM::Editor::CURBase::End");
    CheckView(m_pView, 481);
    IUndoRedo* pStack = m_pView->GetUndoRedo();
    pStack->sigGroupEnded(this);
    SDocRange* pAfter = NoteSelection(m_pView, m_bBlockAfter);
    delete m_pAfter;
    m_pAfter = pAfter;

    if (m_parts.empty())
    {
        // Nothing was done: no step for the stack.
        try
        {
            pStack->sigAfterChange();
        }
        catch (...)
        {
            Release();
            throw;
        }
        Release();
        return;
    }

    // The edits are in the text already: whatever the scrolling does, they
    // must become a step that can be undone.
    std::exception_ptr pScrollError;
    try
    {
        IVisible* pVisible = m_pView->GetTextProcessor()->GetVisible();
        pVisible->UpdateDesiredX();
        pVisible->EnsureSelectionVisible(0);
    }
    catch (...)
    {
        pScrollError = std::current_exception();
    }
    if (bAdd)
        pStack->AddRecord(this);
    pStack->sigAfterChange();
    if (pScrollError)
        std::rethrow_exception(pScrollError);
}

void CURBase::Restore(IViewEdit* pView, const SDocRange& range, bool bBlock, bool bUndo)
{
    IViewBuffer* pViewBuffer = pView->GetViewBuffer();
    SViewRange sel(pViewBuffer->Begin(), pViewBuffer->Begin(), bBlock);
    sel.begin.SetDocPos(range.begin);
    sel.end.SetDocPos(range.end);
    ITextProcessor* pProcessor = pView->GetTextProcessor();
    pProcessor->GetSelection()->SetSel(sel, true);
    pProcessor->GetVisible()->EnsureSelectionVisible(0);

    if (!m_pLinked)
        return;
    // A linked view that is gone has nothing to follow; one that shares this
    // stack is being undone already.
    if (!QM::Base::IsAlive(m_pLinked))
    {
        LogLostStep("the linked view of an undo group is gone");
        return;
    }
    IUndoRedo* pLinkedStack = m_pLinked->GetUndoRedo();
    if (pLinkedStack == pView->GetUndoRedo())
        return;
    if (bUndo)
        pLinkedStack->Undo(m_pLinked);
    else
        pLinkedStack->Redo(m_pLinked);
}

void CURBase::Undo(IViewEdit* pView)
{
    QM::Log::CLogIt::Inc();
    if (!QM::Base::IsAliveValue(m_pBefore))
        throw QM::Base::CAccessViolation(515, kRecordSource);
    CUR::Undo(pView);
    try
    {
        Restore(pView, *m_pBefore, m_bBlockBefore, true);
    }
    catch (...)
    {
        // The step fails as a whole: the text goes back to where it was.
        for (IUndoRedoRecord* pPart : m_parts)
            QuietRedo(pPart, pView);
        throw;
    }
}

void CURBase::Redo(IViewEdit* pView)
{
    QM::Log::CLogIt::Inc();
    if (!QM::Base::IsAliveValue(m_pAfter))
        throw QM::Base::CAccessViolation(535, kRecordSource);
    CUR::Redo(pView);
    try
    {
        Restore(pView, *m_pAfter, m_bBlockAfter, false);
    }
    catch (...)
    {
        for (size_t i = m_parts.size(); i > 0; --i)
            QuietUndo(m_parts[i - 1], pView);
        throw;
    }
}

} // namespace QM::Editor
