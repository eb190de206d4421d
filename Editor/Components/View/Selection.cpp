#include "Editor/Components/View/Selection.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Logger/Logger.h"

#include <boost/bind/bind.hpp>

namespace QM::Editor
{

using QM::Base::CException;
using namespace boost::placeholders;

namespace
{

constexpr const char* kSelectionSource = "editor\\components\\view\\Selection";
constexpr const char* kTextProcessorSource = "Components\\View\\TextProcessor";

std::wstring PointText(const QM::Base::CTextPoint& pt)
{
    return std::to_wstring(pt.x) + L";" + std::to_wstring(pt.y) + L";";
}

// Runs one guarded step: its error goes to the log with the step's label and
// both ranges, and is passed on as a plain CException.
template <class TStep, class TDescribe> void RunStep(const wchar_t* szLabel, TDescribe&& fnDescribe, TStep&& fnStep)
{
    try
    {
        fnStep();
    }
    catch (const CException& e)
    {
        QM::Log::CSpecialMessageWriter(szLabel + fnDescribe() + e.GetMessage());
        throw CException(e);
    }
}

} // namespace

CSelection::~CSelection()
{
    m_pDocSel.reset();
    m_pSel.reset();
}

void CSelection::Init(IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), 46, kSelectionSource);
    m_pView = pView;
    IDocBuffer* pDoc = pView->GetDocBuffer();
    pDoc->sigBeforeTextChange.connect(boost::bind(&CSelection::OnBeforeTextChange, this));
    pDoc->sigAfterTextChange.connect(boost::bind(&CSelection::OnAfterTextChange, this, _1));
    IViewBuffer* pBuffer = pView->GetViewBuffer();
    pBuffer->sigBeforeChange.connect(boost::bind(&CSelection::OnBeforeTextChange, this));
    pBuffer->sigAfterChange.connect(boost::bind(&CSelection::OnAfterViewChange, this));
    m_nShown = 0;
    m_bCreated = true;
}

SViewRange& CSelection::Current()
{
    if (!m_pSel)
    {
        IViewBuffer* pBuffer = m_pView->GetViewBuffer();
        m_pSel = std::make_unique<SViewRange>(pBuffer->Begin(), pBuffer->Begin(), false);
    }
    return *m_pSel;
}

SViewRange CSelection::GetSel()
{
    if (!m_bCreated)
        throw QM::Base::CCriticalError(std::string("m_bCreated"), 253, kSelectionSource);
    return SViewRange(Current());
}

void CSelection::SetSel(const SViewRange& range, bool bNotify)
{
    if (!m_bCreated)
        throw QM::Base::CCriticalError(std::string("m_bCreated"), 233, kSelectionSource);
    Current() = range;
    // An empty range is a caret, never a block.
    if (m_pSel->begin.GetPos() == m_pSel->end.GetPos())
        m_pSel->m_bBlock = false;
    if (bNotify)
        sigSelectionChanged();
}

std::wstring CSelection::Describe() const
{
    std::wstring s;
    if (m_pSel)
        s += PointText(m_pSel->begin.GetPos()) + L" - " + PointText(m_pSel->end.GetPos());
    s += L"; - dSel: ";
    if (m_pDocSel)
        s += PointText(m_pDocSel->begin.GetPos()) + L"; - " + PointText(m_pDocSel->end.GetPos());
    return s + L" ";
}

void CSelection::OnBeforeTextChange()
{
    QM::Log::CFuncStackWriter scope("QM::Editor::CSelection::OnBeforeTextChange");
    // A range still saved belongs to a change that failed before its
    // after-signal: it is dropped, so one failure does not fail every later
    // change.
    if (m_pDocSel)
    {
        QM::Log::CSpecialMessageWriter(
            L"error CSelection 1: sel:  - " + Describe() +
            QM::Base::CCriticalError(std::string("!m_pDocSel"), 59, kSelectionSource).GetMessage());
        m_pDocSel.reset();
    }
    SViewRange& sel = Current();
    QM::Base::CheckAlive(sel.m_nValid == QM::Base::kValidAlive, 60, kSelectionSource);
    RunStep(L"error CSelection 1: sel:  - ", [this] { return Describe(); },
            [&] { m_pDocSel = std::make_unique<SDocRange>(sel.GetDocRange()); });
}

void CSelection::OnAfterTextChange(IDocBuffer::IChangeContext* pContext)
{
    QM::Log::CFuncStackWriter scope("QM::Editor::CSelection::OnAfterTextChange");
    if (!m_pDocSel)
        return;
    // The saved range belongs to this change only: left behind after a
    // failure, it would make every later change fail.
    struct SClear
    {
        std::unique_ptr<SDocRange>& p;
        ~SClear() { p.reset(); }
    } clear{m_pDocSel};
    SViewRange& sel = Current();
    QM::Base::CheckAlive(sel.m_nValid == QM::Base::kValidAlive, 94, kSelectionSource);
    QM::Base::CheckAlive(m_pDocSel->m_nValid == QM::Base::kValidAlive, 95, kSelectionSource);
    const auto describe = [this] { return Describe(); };
    if (pContext)
        RunStep(L"error CSelection 2: vsel:  - ", describe, [&] { pContext->AdjustRange(m_pDocSel.get(), true, true); });
    RunStep(L"error CSelection 3: vsel:  - ", describe,
            [&]
            {
                CViewTextIterator begin = m_pView->GetViewBuffer()->Begin();
                CViewTextIterator end = begin;
                begin.SetDocPos(m_pDocSel->begin);
                end.SetDocPos(m_pDocSel->end);
                sel.begin = begin;
                sel.end = end;
            });
    m_pDocSel.reset();
    RunStep(L"error CSelection 4: vsel:  - ", describe, [&] { sigSelectionChanged(); });
}

// ---------------------------------------------------------------------------
// CTextProcessor

CTextProcessor::~CTextProcessor()
{
    m_nValid = QM::Base::kValidDestroyed;
}

void CTextProcessor::Init(IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), __LINE__, kTextProcessorSource);
    m_pView = pView;
    m_selection.Init(pView);
    m_visible.Init(pView);
    m_linkSelection.Init(pView);
    m_linkSelection.GetSel();
}

} // namespace QM::Editor
