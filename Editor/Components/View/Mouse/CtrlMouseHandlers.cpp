#include "Editor/Components/View/Mouse/CtrlMouseHandlers.h"

#include "Editor/Components/View/ParserAccess.h"
#include "Interface/Controls/IControlService.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/PagePeek/IClassFinder.h"
#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/buffer/CharTypes.h"
#include "Lib/navigator/PathNavigator.h"
#include "Lib/navigator/PathTarget.h"
#include "Lib/viewcells/ViewCells.h"
#include "Logger/Logger.h"
#include "Win/File.h"

#include <boost/bind/bind.hpp>

namespace QM::Editor
{
namespace
{

bool OpensQuote(wchar_t ch)
{
    return ch == L'"' || ch == L'\'' || ch == L'(';
}
bool ClosesQuote(wchar_t ch)
{
    return ch == L'"' || ch == L'\'' || ch == L')';
}
bool AtTextStart(const CTextIterator& it)
{
    return it.GetPos() == QM::Base::CTextPoint(0, 0);
}
bool AtTextEnd(const CTextIterator& it)
{
    return it.GetPos().y == it.GetLinesCount() - 1 && it.GetPos().x == it.GetCurLineLength();
}

// The text between the nearest quote or opening parenthesis before the position and the nearest
// quote or closing parenthesis after it; a side without one reaches the text's start or end.
void QuotedRange(const CTextIterator& at, CTextIterator& begin, CTextIterator& end)
{
    begin = at;
    while (!AtTextStart(begin) && !OpensQuote(begin.GetPrevChar().ch))
        --begin;
    end = at;
    while (!AtTextEnd(end) && !ClosesQuote((*end).ch))
        ++end;
}

// The document position under a client point of the view.
CTextIterator DocPosAt(IViewEdit* pView, int x, int y)
{
    const Win::POINT ptText = pView->GetTextProcessor()->GetVisible()->ClientToText(x, y);
    CViewTextIterator at = pView->GetViewBuffer()->Begin();
    at.SetPosByPoint(ptText.x, ptText.y, false, true);
    return at.GetDocPos();
}

QM::SDK::IStandartDocument* ActiveDocument(IViewEdit* pView)
{
    return FindActiveTextDocument(pView->GetApplication());
}

// The path of the active document, or empty when there is none.
std::wstring ActiveDocumentPath(IViewEdit* pView)
{
    try
    {
        QM::SDK::IStandartDocument* pDocument = ActiveDocument(pView);
        return pDocument ? pDocument->GetPathName() : std::wstring();
    }
    catch (const std::exception&)
    {
        return {};
    }
}

} // namespace

CCtrlMouseHandler::CCtrlMouseHandler(IViewEdit* pView)
    : m_pView(pView), m_range(pView->GetDocBuffer()->Begin(), pView->GetDocBuffer()->Begin())
{
}

bool CCtrlMouseHandler::CheckPosition(int x, int y)
{
    try
    {
        return CheckAt(DocPosAt(m_pView, x, y));
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool CPathCMHandler::CheckAt(const CTextIterator& at)
{
    CTextIterator begin = at;
    CTextIterator end = at;
    QuotedRange(at, begin, end);
    // The text must be quoted on both sides, and the point must lie inside the quotes.
    if (AtTextStart(begin) || AtTextEnd(end) || at.GetPos() < begin.GetPos() || !(at.GetPos() < end.GetPos()))
        return false;
    m_range = SDocRange(begin, end);
    m_sText = m_pView->GetDocBuffer()->GetText(begin, end, L"\n");
    QM::SDK::CFileLink target;
    if (!QM::SDK::MakePathTarget(m_sText, QM::SDK::ETargetKind::Address, ActiveDocumentPath(m_pView), target))
        return false;
    m_target = target;
    if (m_target.m_bExternal)
        return true;
    return !m_target.m_sPath.empty() && Win::IsFile(m_target.m_sPath) &&
           !QM::SDK::GetFileExtension(m_target.m_sPath).empty();
}

bool CPathCMHandler::Execute()
{
    QM::SDK::IApplication* pApp = m_pView->GetApplication();
    if (QM::SDK::IPathNavigator* pNavigator = pApp ? pApp->GetPathNavigator() : nullptr)
        pNavigator->Navigate(m_target, 1);
    return true;
}

// ---------------------------------------------------------------------------
// Symbols of the code model

std::vector<QM::SyntaxParser::SSymbolData>
FindSymbolDefinitions(QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>* pTree,
                      const std::wstring& sName)
{
    using CNode = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>::node;
    std::vector<QM::SyntaxParser::SSymbolData> aFound;
    if (!pTree || sName.empty())
        return aFound;
    std::lock_guard lock(pTree->m_cs);
    CNode* pRoot = pTree->GetRoot();
    // Pre-order, without recursion: the tree of a big project is deep enough to matter.
    for (CNode* pNode = pRoot ? pRoot->first_child : nullptr; pNode;)
    {
        if (pNode->data.m_sName == sName)
        {
            // The names of the owners below "root", then its own.
            std::wstring sQualified = pNode->data.m_sName;
            for (CNode* pOwner = pNode->parent; pOwner && pOwner != pRoot; pOwner = pOwner->parent)
                sQualified = pOwner->data.m_sName + L"::" + sQualified;
            for (const QM::SyntaxParser::SMemberLocation& at : pNode->data.m_aLocations)
            {
                if (at.file.empty())
                    continue;
                QM::SyntaxParser::SSymbolData symbol;
                symbol.name = pNode->data.m_sName;
                symbol.qualifiedName = sQualified;
                symbol.file = at.file;
                symbol.aPosition[0] = at.x1;
                symbol.aPosition[1] = at.y1;
                symbol.aPosition[2] = at.x2;
                symbol.aPosition[3] = at.y2;
                symbol.pKind = const_cast<QM::SyntaxParser::ISynRegion*>(pNode->data.m_pRegion);
                aFound.push_back(std::move(symbol));
            }
        }
        if (pNode->first_child)
            pNode = pNode->first_child;
        else
        {
            while (pNode && pNode != pRoot && !pNode->next_sibling)
                pNode = pNode->parent;
            pNode = pNode && pNode != pRoot ? pNode->next_sibling : nullptr;
        }
    }
    return aFound;
}

bool CSymbolCMHandler::CheckAt(const CTextIterator& at)
{
    m_aSymbols.clear();
    // A failure of one test (no parser document, no parser there) leaves the other to try.
    try
    {
        if (WordTest(at))
            return true;
    }
    catch (const std::exception&)
    {
    }
    try
    {
        return QuotedNameTest(at);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool CSymbolCMHandler::WordTest(const CTextIterator& at)
{
    CTextIterator begin = at;
    CTextIterator end = at;
    begin.MoveToWordStart();
    end.MoveToWordEnd();
    m_range = SDocRange(begin, end);
    m_sText = m_pView->GetDocBuffer()->GetText(begin, end, L"\n");
    QM::SDK::IApplication* pApp = m_pView->GetApplication();
    const auto pParser = FindParserComponent(pApp);
    const auto pDocument = FindParserDocument(pApp, ActiveDocument(m_pView));
    if (!pParser || !pDocument || !pParser->GetCodeStructure())
        return false;
    const auto pSemantic = pDocument->GetSemanticParserAt(begin.GetPos());
    if (!pSemantic)
        return false;
    const std::wstring sLanguage = pSemantic->GetLanguage();
    QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>* pTree = nullptr;
    if (sLanguage == L"PHP")
        pTree = pParser->GetCodeStructure()->GetPhpTree();
    else if (sLanguage == L"JS")
        pTree = pParser->GetCodeStructure()->GetJsTree();
    else
        return false;
    m_aSymbols = FindSymbolDefinitions(pTree, m_sText);
    return !m_aSymbols.empty();
}

bool CSymbolCMHandler::QuotedNameTest(const CTextIterator& at)
{
    CTextIterator begin = at;
    CTextIterator end = at;
    QuotedRange(at, begin, end);
    m_range = SDocRange(begin, end);
    m_sText = m_pView->GetDocBuffer()->GetText(begin, end, L"\n");
    QM::SDK::IApplication* pApp = m_pView->GetApplication();
    const auto pParser = FindParserComponent(pApp);
    const auto pDocument = FindParserDocument(pApp, ActiveDocument(m_pView));
    if (!pParser || !pDocument || !pParser->GetCodeStructure() ||
        !pDocument->GetSemanticParserAt(begin.GetPos()))
        return false;
    // A quoted name counts only as a class, an interface or a function: 'MyClass', "my_callback".
    const QM::SyntaxParser::CDefRegions* pRegions = pParser->GetDefRegions();
    if (!pRegions || !pRegions->m_pPhp)
        return false;
    const QM::SyntaxParser::ISynRegion* aKinds[] = {pRegions->m_pPhp->m_pClass->m_pName,
                                                    pRegions->m_pPhp->m_pInterface->m_pName,
                                                    pRegions->m_pPhp->m_pFunction->m_pName};
    m_aSymbols = FindSymbolDefinitions(pParser->GetCodeStructure()->GetPhpTree(), m_sText);
    for (const QM::SyntaxParser::SSymbolData& symbol : m_aSymbols)
        for (const QM::SyntaxParser::ISynRegion* pKind : aKinds)
            if (symbol.pKind == pKind)
                return true;
    m_aSymbols.clear();
    return false;
}

bool CSymbolCMHandler::Execute()
{
    QM::SDK::IApplication* pApp = m_pView->GetApplication();
    QM::SDK::IMainFrame* pFrame = pApp ? pApp->GetMainFrame() : nullptr;
    QM::SDK::ICommandsStorage* pStorage = pFrame ? pFrame->GetCommandsStorage() : nullptr;
    if (QM::SDK::ICommand* pCommand = pStorage ? pStorage->FindCommand(L"Go To Definition") : nullptr)
        pCommand->Execute(0);
    return true;
}

// ---------------------------------------------------------------------------
// CSS classes

CClassCMHandler::CClassCMHandler(IViewEdit* pView) : CCtrlMouseHandler(pView)
{
    if (IWnd* pWnd = pView->GetWnd())
        m_released = pWnd->sigLButtonReleased.connect(boost::bind(&CClassCMHandler::OnButtonReleased, this));
}

bool CClassCMHandler::CheckAt(const CTextIterator& at)
{
    // Class names are words that may hold "-" ("nav-item"); the placeholder character ends them.
    const auto InName = [](wchar_t ch)
    { return ch == L'-' || (ch != 1 && !QM::Base::CCommonCharTypesService::IsDelimiter(ch)); };
    CTextIterator begin = at;
    while (begin.GetPos().x > 0 && InName(begin.GetPrevChar().ch))
        --begin;
    CTextIterator end = at;
    while (end.GetPos().x < end.GetCurLineLength() && InName((*end).ch))
        ++end;
    m_range = SDocRange(begin, end);
    m_sText = m_pView->GetDocBuffer()->GetText(begin, end, L"\n");
    m_nChoose = 0;
    m_aTargets.clear();
    QM::SDK::IApplication* pApp = m_pView->GetApplication();
    if (!pApp || m_sText.empty())
        return false;
    const auto aBrowsers = pApp->GetComponents(L"IWebBrowserComponent");
    auto pBrowser = aBrowsers.empty()
                        ? nullptr
                        : std::dynamic_pointer_cast<QM::PagePeek::IWebBrowserComponent>(aBrowsers.front());
    QM::PagePeek::IClassFinder* pFinder = pBrowser ? pBrowser->GetClassFinder() : nullptr;
    if (!pFinder)
        return false;
    pFinder->Find(m_pView->GetDocument(), m_sText);
    for (int i = 0; i < pFinder->GetResultCount(); ++i)
    {
        QM::PagePeek::SClassResultPosition at;
        QM::SDK::CFileLink target;
        target.m_sPath = pFinder->GetResult(i, &at);
        target.m_nLine = at.m_nEndLine;
        if (Win::IsFile(target.m_sPath) && !QM::SDK::GetFileExtension(target.m_sPath).empty())
            m_aTargets.push_back(target);
    }
    if (m_aTargets.empty())
        return false;
    m_target = m_aTargets.back();
    return true;
}

bool CClassCMHandler::Execute()
{
    if (m_aTargets.empty())
        return false;
    if (m_aTargets.size() > 1)
    {
        // The choice waits for the button to be released: a dialog shown now would run its
        // loop while the view still holds the mouse.
        m_nChoose = 1;
        return true;
    }
    QM::SDK::IApplication* pApp = m_pView->GetApplication();
    if (QM::SDK::IPathNavigator* pNavigator = pApp ? pApp->GetPathNavigator() : nullptr)
        pNavigator->Navigate(m_target, 1);
    return true;
}

void CClassCMHandler::OnButtonReleased()
{
    if (!m_nChoose)
        return;
    m_nChoose = 0;
    if (m_aTargets.size() < 2)
        return;
    QM::SDK::IApplication* pApp = m_pView->GetApplication();
    Controls::IControlService* pService = pApp ? pApp->GetControlService() : nullptr;
    Controls::IResolveDialog* pDialog = pService ? pService->CreateResolveDialog() : nullptr;
    if (!pDialog)
        return;
    try
    {
        for (const QM::SDK::CFileLink& target : m_aTargets)
            pDialog->AddItem({target.m_sPath, target.m_sAnchor, target.m_bExternal, target.m_nLine, target.m_nColumn});
        if (pDialog->DoModal() == 1)
            if (QM::SDK::IPathNavigator* pNavigator = pApp->GetPathNavigator())
            {
                const Controls::SResolveItem item = pDialog->GetSelectedItem();
                QM::SDK::CFileLink link;
                link.m_sPath = item.sPath;
                link.m_sAnchor = item.sSecond;
                link.m_bExternal = item.nShell;
                link.m_nLine = item.nLine;
                link.m_nColumn = item.nColumn;
                pNavigator->Navigate(link, 1);
            }
    }
    catch (const std::exception&)
    {
        // Where the navigation failed is the navigator's to report; the dialog goes in any case.
    }
    pDialog->Release();
}

} // namespace QM::Editor
