#include "Editor/Components/Editor/Compare/CompareFilesManager.h"

#include "Editor/Components/Editor/Compare/LineDiff.h"
#include "Editor/Components/View/TextHelper.h"
#include "Editor/Components/View/viewbuffer/ViewBufferNew.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/Editor/IScrollBar.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Polyglot/Polyglot.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace QM::Editor
{

struct CCompareFilesManager::SFollowedView
{
    QM::SDK::IStandartView* pView = nullptr;
    boost::signals2::scoped_connection destroyed;
};

namespace
{

std::vector<std::wstring> LinesOf(QM::SDK::IStandartDocument* pDoc)
{
    const std::wstring sText = pDoc->GetController()->GetDocBuffer()->GetText(L"\n");
    std::vector<std::wstring> aLines;
    std::size_t nStart = 0;
    while (true)
    {
        const std::size_t nEnd = sText.find(L'\n', nStart);
        if (nEnd == std::wstring::npos)
        {
            aLines.emplace_back(sText, nStart);
            return aLines;
        }
        aLines.emplace_back(sText, nStart, nEnd - nStart);
        nStart = nEnd + 1;
    }
}

void AddFakeLines(QM::SDK::IStandartView* pView, const std::vector<std::pair<int, int>>& aFakes, int nAtEnd)
{
    IViewEdit* pEdit = pView->GetViewEdit();
    auto* pBuffer = dynamic_cast<CViewBufferNew*>(pEdit->GetViewBuffer());
    if (pBuffer == nullptr)
        return;
    IDocBuffer* pDoc = pEdit->GetDocBuffer();
    for (const auto& [nLine, nCount] : aFakes)
    {
        // In front of a line: after the end of the line above, or at the very top.
        CTextIterator pos = pDoc->Begin();
        pos.SetPos(0, nLine);
        const bool bTop = nLine == 0;
        if (!bTop)
            --pos;
        for (int n = 0; n < nCount; ++n)
            pBuffer->InsertFakeLine(pos, bTop);
    }
    for (int n = 0; n < nAtEnd; ++n)
        pBuffer->InsertFakeLine(pDoc->End(), false);
    pBuffer->sigFakeLinesChanged();
}

void Repaint(QM::SDK::IStandartView* pView)
{
    IWnd* pWnd = pView->GetViewEdit()->GetWnd();
    pWnd->GetVertScrollBar()->Update();
    pWnd->Invalidate();
}

QM::SDK::IStandartDocument* DocumentOf(QM::SDK::IChildFrame* pFrame)
{
    QM::SDK::IView* pView = pFrame ? pFrame->GetActiveView() : nullptr;
    return pView ? dynamic_cast<QM::SDK::IStandartDocument*>(pView->GetDocument()) : nullptr;
}

} // namespace

CCompareFilesManager::CCompareFilesManager() = default;

CCompareFilesManager::~CCompareFilesManager() = default;

void CCompareFilesManager::Init(QM::SDK::IApplication* pApp, ISettings* pSettings, TShowMessage fnShowMessage)
{
    m_pApp = pApp;
    m_pSettings = pSettings;
    m_fnShowMessage = std::move(fnShowMessage);
    if (pApp)
        m_viewCreated = pApp->sigViewCreated.connect([this](QM::SDK::IView* pView) { OnViewCreated(pView); });
    if (pSettings)
        m_wordWrap = pSettings->sigWordWrapChanged.connect([this] { OnWordWrapChanged(); });
}

void CCompareFilesManager::OnViewCreated(QM::SDK::IView* pView)
{
    auto* pStandart = dynamic_cast<QM::SDK::IStandartView*>(pView);
    if (pStandart == nullptr)
        return;
    m_aViews.push_back(std::make_unique<SFollowedView>());
    const auto it = std::prev(m_aViews.end());
    (*it)->pView = pStandart;
    // Its own place in the list: thousands of views closing at exit each leave it without a
    // search, in whatever order they close.
    (*it)->destroyed = pView->sigViewDestroyed.connect([this, it](QM::SDK::IView*) { m_aViews.erase(it); });
}

std::vector<QM::SDK::IStandartView*> CCompareFilesManager::ViewsOf(QM::SDK::IStandartDocument* pDoc) const
{
    std::vector<QM::SDK::IStandartView*> aViews;
    for (const auto& p : m_aViews)
        if (QM::Base::IsAlive(p->pView) && p->pView->GetDocument() == pDoc)
            aViews.push_back(p->pView);
    return aViews;
}

int CCompareFilesManager::GetLineState(QM::SDK::IDocument* pDocument, const CViewLineIterator& line)
{
    if (line->m_bPhantom)
        return 3;
    if (m_pDocumentA == nullptr || m_pDocumentB == nullptr)
        return 0;
    const std::map<int, int>* pLines = nullptr;
    if (pDocument == m_pDocumentA)
        pLines = &m_differentA;
    else if (pDocument == m_pDocumentB)
        pLines = &m_differentB;
    if (pLines == nullptr)
        return 0;
    const auto it = pLines->find(line->DocStartPos().y);
    return it == pLines->end() ? 0 : it->second;
}

std::map<int, int> CCompareFilesManager::GetDifferentLines(QM::SDK::IDocument* pDocument)
{
    if (pDocument != nullptr && pDocument == m_pDocumentA)
        return m_differentA;
    if (pDocument != nullptr && pDocument == m_pDocumentB)
        return m_differentB;
    return {};
}

std::pair<QM::SDK::IStandartDocument*, QM::SDK::IStandartDocument*> CCompareFilesManager::GetDocuments()
{
    return {m_pDocumentA, m_pDocumentB};
}

void CCompareFilesManager::Compare()
{
    Clear();
    QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    QM::SDK::IChildFrame* pFrameA = pFrame ? pFrame->GetActiveChildFrame() : nullptr;
    if (pFrameA == nullptr)
        return;
    QM::SDK::IStandartDocument* pA = DocumentOf(pFrameA);
    QM::SDK::IStandartDocument* pB = DocumentOf(pFrame->GetOtherGroupChildFrame());
    if (pA != nullptr && pB != nullptr)
        CompareDocuments(pA, pB);
}

bool CCompareFilesManager::CompareDocuments(QM::SDK::IStandartDocument* pA, QM::SDK::IStandartDocument* pB)
{
    ClearResult();
    if (pA == pB)
    {
        m_fnShowMessage(QM::Polyglot::CPolyglot::LoadStr(L"The same file"));
        return false;
    }
    // One view line per document line while the result is shown.
    if (m_pSettings && m_pSettings->GetWordWrap())
    {
        m_bRestoreWrap = true;
        m_bSettingWrap = true;
        m_pSettings->SetWordWrap(false);
        m_bSettingWrap = false;
    }
    const std::vector<std::wstring> aA = LinesOf(pA), aB = LinesOf(pB);
    SLineDiff diff;
    try
    {
        diff = CompareLines(aA, aB);
    }
    catch (const CCompareLimitError& e)
    {
        RestoreWordWrap();
        m_fnShowMessage(QM::Polyglot::CPolyglot::LoadStr(e.GetMessage()));
        return false;
    }
    if (diff.Match(static_cast<int>(aA.size()), static_cast<int>(aB.size())))
    {
        RestoreWordWrap();
        m_fnShowMessage(QM::Polyglot::CPolyglot::LoadStr(L"Files match"));
        return false;
    }
    m_pDocumentA = pA;
    m_pDocumentB = pB;
    ShowResult(diff);
    m_bCompared = true;
    m_goneA = pA->sigDestroying.connect([this](QM::SDK::IDocument* p) { OnDocumentGone(p); });
    m_goneB = pB->sigDestroying.connect([this](QM::SDK::IDocument* p) { OnDocumentGone(p); });
    sigResultChanged();
    return true;
}

void CCompareFilesManager::ShowResult(const SLineDiff& diff)
{
    for (int n : diff.aDifferentA)
        m_differentA.emplace_hint(m_differentA.end(), n, 1);
    for (int n : diff.aDifferentB)
        m_differentB.emplace_hint(m_differentB.end(), n, 1);
    for (QM::SDK::IStandartView* pView : ViewsOf(m_pDocumentA))
    {
        AddFakeLines(pView, diff.aFakesA, diff.nEndFakesA);
        Repaint(pView);
    }
    for (QM::SDK::IStandartView* pView : ViewsOf(m_pDocumentB))
    {
        AddFakeLines(pView, diff.aFakesB, diff.nEndFakesB);
        Repaint(pView);
    }
}

void CCompareFilesManager::ClearResult()
{
    const bool bHadResult = m_pDocumentA != nullptr;
    m_bCompared = false;
    m_differentA.clear();
    m_differentB.clear();
    m_goneA.disconnect();
    m_goneB.disconnect();
    for (QM::SDK::IStandartDocument* pDoc : {m_pDocumentA, m_pDocumentB})
    {
        if (pDoc == nullptr)
            continue;
        for (QM::SDK::IStandartView* pView : ViewsOf(pDoc))
        {
            try
            {
                if (auto* pBuffer = dynamic_cast<CViewBufferNew*>(pView->GetViewEdit()->GetViewBuffer()))
                    pBuffer->RemoveFakeLines();
                Repaint(pView);
            }
            catch (const std::exception&)
            {
            }
        }
    }
    m_pDocumentA = nullptr;
    m_pDocumentB = nullptr;
    if (bHadResult)
        sigResultChanged();
}

void CCompareFilesManager::Clear()
{
    ClearResult();
    RestoreWordWrap();
}

void CCompareFilesManager::RestoreWordWrap()
{
    if (!m_bRestoreWrap)
        return;
    m_bRestoreWrap = false;
    if (m_pSettings && !m_pSettings->GetWordWrap())
    {
        m_bSettingWrap = true;
        m_pSettings->SetWordWrap(true);
        m_bSettingWrap = false;
    }
}

void CCompareFilesManager::OnWordWrapChanged()
{
    if (m_bSettingWrap)
        return;
    // The user chose word wrap themselves: their choice stays.
    m_bRestoreWrap = false;
    if (m_bCompared)
        ClearResult();
}

void CCompareFilesManager::OnDocumentGone(QM::SDK::IDocument* pDocument)
{
    if (!m_bCompared || (pDocument != m_pDocumentA && pDocument != m_pDocumentB))
        return;
    // The closing document's views are going: only the other one's fillers are removed.
    std::erase_if(m_aViews, [pDocument](const auto& p) { return p->pView->GetDocument() == pDocument; });
    Clear();
}

int CCompareFilesManager::FindTarget(int nKind, QM::SDK::IStandartView*& pView)
{
    if (!m_bCompared || m_pApp == nullptr)
        return -1;
    QM::SDK::IStandartDocument* pDoc = m_pApp->GetDocManager()->GetActiveStandartDocument();
    const std::map<int, int>* pLines = pDoc == m_pDocumentA ? &m_differentA
                                       : pDoc == m_pDocumentB ? &m_differentB
                                                              : nullptr;
    if (pDoc == nullptr || pLines == nullptr || pLines->empty())
        return -1;
    pView = pDoc->GetActiveView();
    const int nCaret = TextHelper::CaretDocLine(pView->GetViewEdit());
    int nTarget = -1;
    switch (nKind)
    {
    case kNext:
    {
        const auto it = pLines->upper_bound(nCaret);
        nTarget = it == pLines->end() ? -1 : it->first;
        break;
    }
    case kPrevious:
    {
        const auto it = pLines->lower_bound(nCaret);
        nTarget = it == pLines->begin() ? -1 : std::prev(it)->first;
        break;
    }
    case kFirst:
        nTarget = pLines->begin()->first;
        break;
    case kLast:
        nTarget = pLines->rbegin()->first;
        break;
    default:
        return -1;
    }
    if (nTarget < 0 || nTarget >= pView->GetViewEdit()->GetDocBuffer()->GetLinesCount())
        return -1;
    return nTarget;
}

bool CCompareFilesManager::CanGo(int nKind)
{
    try
    {
        QM::SDK::IStandartView* pView = nullptr;
        const int nTarget = FindTarget(nKind, pView);
        if (nTarget < 0)
            return false;
        if ((nKind == kFirst || nKind == kLast) && nTarget == TextHelper::CaretDocLine(pView->GetViewEdit()))
            return false;
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void CCompareFilesManager::Go(int nKind)
{
    try
    {
        QM::SDK::IStandartView* pView = nullptr;
        const int nTarget = FindTarget(nKind, pView);
        if (nTarget < 0)
            return;
        IViewEdit* pEdit = pView->GetViewEdit();
        TextHelper::PlaceCaretOnLine(pEdit, nTarget);
        pEdit->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
    }
    catch (const std::exception&)
    {
    }
}

} // namespace QM::Editor
