#include "Stepper/Components/BPView/BPView.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IBookmarkManager.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/Inspecta/ICAComponent.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Stepper/Components/BPView/BreakpointSet.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Image.h"
#include "Win/Liveness.h"

#include <algorithm>

namespace QM::Stepper
{

namespace
{
constexpr Win::COLORREF kGrey = Win::RGB(150, 150, 150);
constexpr int kImageBreakpoint = 4;
constexpr int kImageCurrentLine = 6;
constexpr int kImageFrameLine = 7;
constexpr int kIconSize = 16;
} // namespace

CBPView::~CBPView()
{
    m_nValid = 100;
}

void CBPView::Release()
{
    if (m_nValid == 10)
        delete this;
}

void CBPView::SetScreen(QM::Editor::IViewScreen* pScreen)
{
    if (!pScreen)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    m_pScreen = pScreen;
}

void CBPView::RedrawScreen()
{
    if (!m_pScreen)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    m_pScreen->RecalcLayout();
}

void CBPView::SetCurrentLine(int nLine)
{
    m_nCurrentLine = nLine;
    RedrawScreen();
}

void CBPView::SetFrameLine(int nLine)
{
    m_nFrameLine = nLine;
    RedrawScreen();
}

void CBPView::Draw(Win::CDC* pDC, const Win::RECT& rc)
{
    pDC->FillSolidRect(rc, kGrey);
    try
    {
        const int nFirst = GetFirstVisibleLine();
        const int nLast = GetLastVisibleLine();
        const int h = GetLineHeight();
        if (nLast < nFirst || h <= 0)
            return;
        // The arrows' screen lines are the same for every row of one paint.
        m_nCurrentViewLine = DocLineToViewLine(m_nCurrentLine);
        m_nFrameViewLine = DocLineToViewLine(m_nFrameLine);
        Win::RECT line{rc.left, rc.top - GetFirstLineOffset(), rc.right, 0};
        line.bottom = line.top + h;
        // Only the rows the margin shows: the last visible line may reach below its bottom edge.
        for (int i = nFirst; i <= nLast && line.top < rc.bottom; ++i)
        {
            DrawLineBackground(pDC, i, line);
            DrawError(pDC, i, line);
            DrawBreakpoint(pDC, i, line);
            DrawCurrentLine(pDC, i, line);
            DrawFrameLine(pDC, i, line);
            line.top += h;
            line.bottom += h;
        }
    }
    catch (const QM::Base::CException&)
    {
        // A paint that fails (the view's edit view gone) leaves the rest of the margin grey;
        // the next one tries again.
    }
}

int CBPView::OnLButtonDown(int /*x*/, int y, int /*nMods*/)
{
    const int nFirst = GetFirstVisibleLine();
    const int nLast = GetLastVisibleLine();
    const int h = GetLineHeight();
    if (nLast < nFirst || h <= 0)
        return 1;
    int nBottom = h - GetFirstLineOffset();
    for (int i = nFirst; i <= nLast; ++i, nBottom += h)
        if (nBottom > y)
        {
            OnLineClicked(i);
            break;
        }
    return 1;
}

// ---------------------------------------------------------------------------

CBPViewReal::CBPViewReal(QM::SDK::IStandartView* pView, CBreakpointSet* pBreakpoints, Win::CImageList* pImages)
    : m_pView(pView), m_pBreakpoints(pBreakpoints), m_pImages(pImages)
{
    QM::Editor::IViewEdit* pEdit = ViewEdit();
    QM::SDK::IApplication* pApp = pEdit ? pEdit->GetApplication() : nullptr;
    if (!pApp && m_pBreakpoints)
        pApp = m_pBreakpoints->GetApplication();
    if (pApp)
    {
        try
        {
            auto pEditor = std::dynamic_pointer_cast<QM::Editor::IEditor>(pApp->GetComponent(L"IEditor"));
            m_pBookmarks = pEditor ? pEditor->GetBookmarkManager() : nullptr;
        }
        catch (const QM::Base::CException&)
        {
        }
        // The code analyzer is optional: without it no error icons are drawn.
        try
        {
            auto pAnalyzer =
                std::dynamic_pointer_cast<QM::Inspecta::ICAComponent>(pApp->GetComponent(L"ICAComponent"));
            m_pErrors = pAnalyzer ? pAnalyzer->GetErrorsManager() : nullptr;
        }
        catch (const QM::Base::CException&)
        {
        }
    }
    if (pEdit && m_pBreakpoints)
    {
        m_pTracked = pEdit->GetDocBuffer();
        m_pBreakpoints->TrackDocument(m_pView->GetStandartDocument(), m_pTracked);
    }
}

CBPViewReal::~CBPViewReal()
{
    if (CBreakpointSet* pBreakpoints = Breakpoints(); pBreakpoints && m_pTracked)
        pBreakpoints->UntrackDocument(m_pTracked);
}

void CBPViewReal::Draw(Win::CDC* pDC, const Win::RECT& rc)
{
    m_sPaintPath = GetDocumentPath();
    CBreakpointSet* pBreakpoints = Breakpoints();
    m_aPaintLines = pBreakpoints ? pBreakpoints->GetLines(m_sPaintPath) : std::vector<int>();
    std::sort(m_aPaintLines.begin(), m_aPaintLines.end());
    CBPView::Draw(pDC, rc);
}

CBreakpointSet* CBPViewReal::Breakpoints() const
{
    return Win::IsMarkedAlive(m_pBreakpoints) && m_pBreakpoints->m_nValid == 10 ? m_pBreakpoints : nullptr;
}

QM::Editor::IViewEdit* CBPViewReal::ViewEdit()
{
    return m_pView ? m_pView->GetViewEdit() : nullptr;
}

std::wstring CBPViewReal::GetDocumentPath()
{
    QM::SDK::IStandartDocument* pDocument = m_pView ? m_pView->GetStandartDocument() : nullptr;
    return pDocument ? pDocument->GetPathName() : std::wstring();
}

int CBPViewReal::GetFirstVisibleLine()
{
    QM::Editor::IViewEdit* pEdit = ViewEdit();
    return pEdit ? pEdit->GetTextProcessor()->GetVisible()->GetFirstVisibleLine().GetPos() : 0;
}

int CBPViewReal::GetLastVisibleLine()
{
    QM::Editor::IViewEdit* pEdit = ViewEdit();
    if (!pEdit)
        return -1;
    // An empty layout has no line to show.
    if (pEdit->GetViewBuffer()->GetLinesCount() <= 0)
        return -1;
    return pEdit->GetTextProcessor()->GetVisible()->GetLastVisibleLine().GetPos();
}

int CBPViewReal::GetLineHeight()
{
    QM::Editor::IViewEdit* pEdit = ViewEdit();
    return pEdit ? static_cast<int>(pEdit->GetCharSizeInfo()->GetDefaultCharSize().cy) : 0;
}

int CBPViewReal::GetFirstLineOffset()
{
    QM::Editor::IViewEdit* pEdit = ViewEdit();
    const int h = GetLineHeight();
    if (!pEdit || h <= 0)
        return 0;
    QM::Editor::IVisible* pVisible = pEdit->GetTextProcessor()->GetVisible();
    const int nFirst = pVisible->GetFirstVisibleLine().GetPos();
    return -static_cast<int>(pVisible->TextToClient(0, nFirst * h).y);
}

bool CBPViewReal::StartsDocLine(int nScreenLine, int& nDocLine)
{
    QM::Editor::IViewEdit* pEdit = ViewEdit();
    if (!pEdit)
        return false;
    QM::Editor::IViewBuffer* pBuffer = pEdit->GetViewBuffer();
    if (nScreenLine < 0 || nScreenLine >= pBuffer->GetLinesCount())
        return false;
    const QM::Editor::CViewLine& line = *(pBuffer->LineBegin() + nScreenLine);
    nDocLine = line.DocStartPos().y;
    return line.m_bFirstViewLine && !line.m_bPhantom && line.DocStartPos().x == 0;
}

void CBPViewReal::DrawLineBackground(Win::CDC* pDC, int nScreenLine, const Win::RECT& rc)
{
    // Again: the row above may have drawn an icon taller than its row.
    pDC->FillSolidRect(rc, kGrey);
    int nLine = -1;
    if (!m_pBookmarks || !StartsDocLine(nScreenLine, nLine))
        return;
    QM::SDK::IStandartDocument* pDocument = m_pView->GetStandartDocument();
    if (!m_pBookmarks->HasBookmark(pDocument, nLine))
        return;
    if (Win::HICON hIcon = m_pBookmarks->GetBookmarkIcon(pDocument, nLine))
        pDC->DrawIconEx(rc.left + 2, rc.top, hIcon, kIconSize, kIconSize);
}

void CBPViewReal::DrawError(Win::CDC* pDC, int nScreenLine, const Win::RECT& rc)
{
    int nLine = -1;
    if (!m_pErrors || !StartsDocLine(nScreenLine, nLine) || !m_pErrors->HasErrorAt(m_sPaintPath, nLine))
        return;
    // The error covers a bookmark's icon.
    pDC->FillSolidRect(rc, kGrey);
    if (Win::HICON hIcon = m_pErrors->GetErrorIcon())
        pDC->DrawIconEx(rc.left + 2, rc.top, hIcon, kIconSize, kIconSize);
}

void CBPViewReal::DrawBreakpoint(Win::CDC* pDC, int nScreenLine, const Win::RECT& rc)
{
    int nLine = -1;
    if (!m_pImages || !StartsDocLine(nScreenLine, nLine))
        return;
    if (std::binary_search(m_aPaintLines.begin(), m_aPaintLines.end(), nLine))
        m_pImages->Draw(pDC, kImageBreakpoint, Win::POINT{rc.left + 2, rc.top}, Win::ILD_TRANSPARENT);
}

void CBPViewReal::DrawCurrentLine(Win::CDC* pDC, int nScreenLine, const Win::RECT& rc)
{
    if (m_pImages && nScreenLine == m_nCurrentViewLine && nScreenLine >= 0)
        m_pImages->Draw(pDC, kImageCurrentLine, Win::POINT{rc.left + 3, rc.top}, Win::ILD_TRANSPARENT);
}

void CBPViewReal::DrawFrameLine(Win::CDC* pDC, int nScreenLine, const Win::RECT& rc)
{
    // Not over the current line's arrow.
    if (m_pImages && nScreenLine == m_nFrameViewLine && nScreenLine >= 0 && m_nFrameViewLine != m_nCurrentViewLine)
        m_pImages->Draw(pDC, kImageFrameLine, Win::POINT{rc.left + 3, rc.top}, Win::ILD_TRANSPARENT);
}

int CBPViewReal::DocLineToViewLine(int nLine)
{
    try
    {
        QM::Editor::IViewEdit* pEdit = ViewEdit();
        if (!pEdit || nLine < 0 || nLine >= pEdit->GetDocBuffer()->GetLinesCount())
            return -1;
        QM::Editor::CTextIterator doc = pEdit->GetDocBuffer()->Begin();
        doc.SetPos(0, nLine);
        QM::Editor::CViewTextIterator it = pEdit->GetViewBuffer()->Begin();
        it.SetDocPos(doc);
        return it.GetPos().y;
    }
    catch (...)
    {
        return -1;
    }
}

bool CBPViewReal::IsPhpDocument()
{
    QM::Editor::IViewEdit* pEdit = ViewEdit();
    QM::SDK::IApplication* pApp = pEdit ? pEdit->GetApplication() : nullptr;
    if (!pApp && m_pBreakpoints)
        pApp = m_pBreakpoints->GetApplication();
    if (!pApp)
        return false;
    auto pParser =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    if (!pParser || !pParser->GetSynxDocManager())
        return false;
    auto pDocument = pParser->GetSynxDocManager()->GetDocument(m_pView->GetStandartDocument());
    if (!pDocument)
        return false;
    for (const auto& pSemantic : pDocument->GetSemanticParsers())
        if (pSemantic && pSemantic->GetLanguage() == L"PHP")
            return true;
    return false;
}

void CBPViewReal::OnLineClicked(int nScreenLine)
{
    try
    {
        // The clicked margin's own document decides (the active one whenever a user clicks).
        CBreakpointSet* pBreakpoints = Breakpoints();
        if (!pBreakpoints || !IsPhpDocument())
            return;
        QM::Editor::IViewEdit* pEdit = ViewEdit();
        QM::Editor::IViewBuffer* pBuffer = pEdit->GetViewBuffer();
        if (nScreenLine < 0 || nScreenLine >= pBuffer->GetLinesCount())
            return;
        const QM::Editor::CViewLine& line = *(pBuffer->LineBegin() + nScreenLine);
        pBreakpoints->Toggle(GetDocumentPath(), line.DocStartPos().y);
        if (QM::Editor::IWnd* pWnd = pEdit->GetWnd())
            pWnd->Invalidate();
    }
    catch (...)
    {
    }
}

} // namespace QM::Stepper
