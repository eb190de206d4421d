#include "Synx/Components/GoToDefinition/FindWordCmd.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IPathNavigator.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/viewcells/ViewCells.h"
#include "Synx/Components/CodeToolTips/CssCompatibilityTTHandler.h"
#include "Synx/Components/FileBrowser/FileLinkText.h"
#include "Synx/Components/ParserComponent/ResolveAmbiguityDlg/ResolveAmbiguityDlg.h"
#include "Win/File.h"

#include <algorithm>
#include <cwctype>
#include <string_view>
#include <mutex>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;
using QM::Editor::CTextIterator;

namespace
{

constexpr const wchar_t* kGlobalContainer = L"__GLOBAL__";
constexpr const wchar_t* kLibraryContainer = L"__LIBRARY__";

std::shared_ptr<IParserComponent> ParserComponentOf(QM::SDK::IApplication* pApplication)
{
    return std::dynamic_pointer_cast<IParserComponent>(pApplication->GetComponent(L"IParserComponent"));
}

bool IsQuote(wchar_t ch)
{
    return ch == L'\'' || ch == L'"';
}

// The owners' names below "root" and the member's own, joined by "::".
std::wstring QualifiedName(const CCodeStructureTree<CPhpMember>::node* pNode,
                           const CCodeStructureTree<CPhpMember>::node* pRoot)
{
    std::wstring sName = pNode->data.m_sName;
    for (auto* pOwner = pNode->parent; pOwner && pOwner != pRoot; pOwner = pOwner->parent)
        sName = pOwner->data.m_sName + L"::" + sName;
    return sName;
}

// Whether a place of a member lies in a file there is to open: library members lie in none, and
// the members of the definition tables carry the tables' marker "GLOBAL" in place of one.
bool IsDefinitionFile(const CSharedPath& file)
{
    return !file.empty() && file != L"GLOBAL";
}

// One candidate per place of the member that lies in a file.
void AddCandidates(const CCodeStructureTree<CPhpMember>::node* pNode, const CCodeStructureTree<CPhpMember>::node* pRoot,
                   const std::wstring& sWord, std::vector<SSymbolData>& aOut)
{
    std::wstring sQualified;
    for (const SMemberLocation& at : pNode->data.m_aLocations)
    {
        if (!IsDefinitionFile(at.file))
            continue;
        if (sQualified.empty())
            sQualified = QualifiedName(pNode, pRoot);
        SSymbolData symbol;
        symbol.name = sWord;
        symbol.qualifiedName = sQualified;
        symbol.file = at.file;
        symbol.aPosition[0] = at.x1;
        symbol.aPosition[1] = at.y1;
        symbol.aPosition[2] = at.x2;
        symbol.aPosition[3] = at.y2;
        symbol.pKind = const_cast<ISynRegion*>(pNode->data.m_pRegion);
        aOut.push_back(std::move(symbol));
    }
}

// Pre-order over the tree from "root" without recursion (a big project's tree is deep enough
// to matter); fnVisit answers false to leave out a node's subtree.
template <class TNode, class TVisit> void WalkPreOrder(TNode* pRoot, TVisit fnVisit)
{
    for (TNode* pNode = pRoot; pNode;)
    {
        if (fnVisit(pNode) && pNode->first_child)
        {
            pNode = pNode->first_child;
            continue;
        }
        while (pNode && pNode != pRoot && !pNode->next_sibling)
            pNode = pNode->parent;
        pNode = pNode && pNode != pRoot ? pNode->next_sibling : nullptr;
    }
}

// Every member of the tree named as the word, of any kind.
void FindNamed(CCodeStructureTree<CPhpMember>* pTree, const std::wstring& sWord, std::vector<SSymbolData>& aOut)
{
    if (!pTree)
        return;
    std::lock_guard lock(pTree->m_cs);
    const auto* pRoot = pTree->GetRoot();
    WalkPreOrder(pRoot,
                 [&](const CCodeStructureTree<CPhpMember>::node* pNode)
                 {
                     if (pNode->data.m_sName == sWord)
                         AddCandidates(pNode, pRoot, sWord, aOut);
                     return true;
                 });
}

bool IsPhpNameChar(wchar_t ch)
{
    return ch == L'_' || ch == L'\\' || ch >= 0x80 || std::iswalnum(ch);
}

bool IsBlankOrBreak(wchar_t ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r';
}

// Whether the word is called as a function: "(" follows it on its line, and the text before it
// (sBefore, up to the word's start) ends in no "->", "?->" or "::" (a member), no "new" (a class),
// no "function" (a declaration: a method's name too) and no attribute's "#[". A namespace
// qualifier before the word ("\\", "WP\\") still names a function.
bool IsPlainCall(const std::wstring& sBefore, CTextIterator after, const CTextIterator& textEnd)
{
    while (after < textEnd && ((*after).ch == L' ' || (*after).ch == L'\t'))
        ++after;
    if (!(after < textEnd) || (*after).ch != L'(')
        return false;
    std::size_t n = sBefore.size();
    while (n > 0 && IsPhpNameChar(sBefore[n - 1]) && sBefore[n - 1] != L'\\')
        --n;
    if (n < sBefore.size())
        return false; // the word's start is no name's start
    while (n > 0 && IsPhpNameChar(sBefore[n - 1]))
        --n;
    while (n > 0 && (IsBlankOrBreak(sBefore[n - 1]) || sBefore[n - 1] == L'&'))
        --n;
    const std::wstring_view before(sBefore.data(), n);
    if (before.ends_with(L"->") || before.ends_with(L"::") || before.ends_with(L"#["))
        return false;
    std::size_t nWord = n;
    while (nWord > 0 && IsPhpNameChar(sBefore[nWord - 1]) && sBefore[nWord - 1] != L'\\')
        --nWord;
    std::wstring sKeyword(sBefore, nWord, n - nWord);
    std::transform(sKeyword.begin(), sKeyword.end(), sKeyword.begin(), [](wchar_t ch) { return std::towlower(ch); });
    return sKeyword != L"new" && sKeyword != L"function";
}

} // namespace

CFindWordCmd::CFindWordCmd(QM::SDK::IApplication* pApplication, CDefRegions* pDefRegions,
                           ICodeStructure* pCodeStructure, Win::HICON hImage)
    : CEmptyCmd(L"Go To Definition", hImage), m_pApplication(pApplication), m_pCodeStructure(pCodeStructure),
      m_pDefRegions(pDefRegions), m_pReader(std::make_shared<CBackSimpleReader>())
{
}

CFindWordCmd::~CFindWordCmd() = default;

void CFindWordCmd::Execute(int)
{
    try
    {
        Run();
    }
    catch (...)
    {
        // No edit view, no parser document, a text that changed under the command: there is
        // nothing to go to, and nothing worth a message.
    }
}

void CFindWordCmd::Run()
{
    if (!m_pApplication || !m_pDefRegions || !m_pCodeStructure)
        return;
    if (const std::wstring sLink = GetQuotedLinkAtCaret(); !sLink.empty())
    {
        OpenLink(sLink);
        return;
    }

    QM::Editor::IViewEdit* pView = m_pApplication->GetActiveViewEdit();
    QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
    const QM::Editor::SDocRange selection = pView->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
    CTextIterator start = selection.begin;
    CTextIterator end = selection.end;
    if (start == end)
        MoveToWordAround(start, end, pBuffer->End());
    const std::wstring sWord = pBuffer->GetText(start, end, L"\n");
    const CTextPoint ptWord = start.GetPos();
    const bool bVariable = ptWord != CTextPoint(0, 0) && start.GetPrevChar().ch == L'$';

    // The owner stands before the word, on its line or at most two lines above.
    CTextIterator from = pBuffer->Begin();
    from.SetPos(0, std::max(0, ptWord.y - 2));
    bool bEnclosing = false;
    const std::wstring sPrefix = pBuffer->GetText(from, start, L"\n");
    const std::wstring sOwner = ResolveOwner(sPrefix, ptWord, bEnclosing);

    const std::shared_ptr<IParserComponent> pParser = ParserComponentOf(m_pApplication);
    if (pParser && pParser->sigGoToDefinition(sWord) == 1)
        return;

    std::vector<SSymbolData> aCandidates;
    if (!sOwner.empty())
    {
        m_setVisited.clear();
        FindInClassHierarchy(sOwner, sWord, bVariable, aCandidates, bEnclosing);
    }
    // A member the class around the word declares or inherits is the one PHP calls there: the
    // other trees' names are no candidates, and a single one is gone to at once.
    const bool bOwnMember = bEnclosing && !aCandidates.empty();
    if (aCandidates.empty() && !bVariable && IsPlainCall(sPrefix, end, pBuffer->End()))
        FindMembers(sWord, nullptr, aCandidates, true);
    if (aCandidates.empty())
        FindMembers(sWord, bVariable ? m_pDefRegions->m_pPhp->m_pVar->m_pName : nullptr, aCandidates);
    if (!bOwnMember)
    {
        FindNamed(m_pCodeStructure->GetJsTree(), sWord, aCandidates);
        FindNamed(m_pCodeStructure->GetCssTree(), sWord, aCandidates);
    }
    if (pParser)
        pParser->sigCollectSymbols(sWord, aCandidates);

    std::wstring sActivePath;
    if (QM::SDK::IView* pActive = m_pApplication->GetActiveView())
        if (QM::SDK::IDocument* pDocument = pActive->GetDocument())
        {
            sActivePath = pDocument->GetPathName();
            if (sActivePath.empty())
                sActivePath = pDocument->GetTitle();
        }
    CResolveAmbiguityDlg(m_pApplication, &aCandidates, sWord, sActivePath, nullptr);
}

ISynxStructuresKeeper* CFindWordCmd::ActiveKeeper()
{
    QM::SDK::IView* pView = m_pApplication->GetActiveView();
    auto* pDocument = pView ? dynamic_cast<QM::SDK::IStandartDocument*>(pView->GetDocument()) : nullptr;
    const std::shared_ptr<IParserComponent> pParser = ParserComponentOf(m_pApplication);
    if (!pDocument || !pParser || !pParser->GetSynxDocManager())
        return nullptr;
    const std::shared_ptr<ISynxDocument> pSynx = pParser->GetSynxDocManager()->GetDocument(pDocument);
    // The manager keeps the parser document as long as the host's document is open.
    return pSynx ? pSynx->GetStructuresKeeper() : nullptr;
}

std::vector<SSemanticTreeNode> CFindWordCmd::RecordsAt(const CTextPoint& pt)
{
    ISynxStructuresKeeper* pKeeper = ActiveKeeper();
    if (!pKeeper)
        return {};
    return pKeeper->GetSemanticPath(pKeeper->GetLanguageAt(pt.x, pt.y), pt);
}

std::wstring CFindWordCmd::GetQuotedLinkAtCaret()
{
    try
    {
        QM::Editor::IViewEdit* pView = m_pApplication->GetActiveViewEdit();
        QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
        const CTextIterator caret = pView->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().begin;
        const std::vector<SSemanticTreeNode> aRecords = RecordsAt(caret.GetPos());
        if (aRecords.empty())
            return {};
        const ISynRegion* pRegion = aRecords.back().m_pRegion;
        const CDefRegions& r = *m_pDefRegions;
        if (pRegion != r.m_pPhp->m_pBase->m_pInclude && pRegion != r.m_pXml->m_pElement->m_pAttribute->m_pLinkValue &&
            pRegion != r.m_pCss->m_pBase->m_a[15])
            return {};
        CTextIterator start = caret;
        while (start.GetPos() != CTextPoint(0, 0) && !IsQuote((*start).ch))
            --start;
        ++start;
        CTextIterator end = caret;
        const CTextIterator textEnd = pBuffer->End();
        while (end < textEnd && !IsQuote((*end).ch))
            ++end;
        // A caret on a quote itself: the start passed the end, and there is no link.
        if (end < start)
            return {};
        return pBuffer->GetText(start, end, L"\n");
    }
    catch (...)
    {
        return {};
    }
}

void CFindWordCmd::OpenLink(const std::wstring& sLink)
{
    QM::SDK::IDocManager* pDocuments = m_pApplication->GetDocManager();
    QM::SDK::IDocument* pActive = pDocuments ? pDocuments->GetActiveDocument() : nullptr;
    const QM::SDK::CFileLink link = ParseLinkText(sLink, pActive ? pActive->GetPathName() : std::wstring());
    // Text of a document is no command: an address is not handed to the desktop from here, and
    // only a file that exists as a regular file goes to the navigator, which opens it in the
    // editor (a folder, a device or a pipe is never opened).
    if (link.m_bExternal || link.m_sPath.empty() || !Win::IsFile(link.m_sPath))
        return;
    if (QM::SDK::IPathNavigator* pNavigator = m_pApplication->GetPathNavigator())
        pNavigator->Navigate(link, 1);
}

std::wstring CFindWordCmd::ResolveOwner(const std::wstring& sPrefix, const CTextPoint& ptWord, bool& bEnclosing)
{
    bEnclosing = false;
    m_pReader->SetText(sPrefix);
    m_pReader->Reset();
    CChainNames aNames;
    m_backParser.ReadNameChain(aNames, *m_pReader, L"::", L"$", L"");
    if (aNames.size() == 1)
    {
        const std::wstring& sName = aNames.front();
        if (sName == L"self" || sName == L"static")
        {
            bEnclosing = true;
            return EnclosingClass(ptWord);
        }
        if (sName == L"parent")
            return {};
        return FindClass(sName) ? sName : std::wstring();
    }
    if (!aNames.empty())
        return {};
    m_pReader->Reset();
    m_backParser.ReadNameChain(aNames, *m_pReader, L"->", L"$", L"");
    if (aNames.size() == 1 && aNames.front() == L"this")
    {
        bEnclosing = true;
        return EnclosingClass(ptWord);
    }
    if (aNames.size() == 1)
        return VariableType(aNames.front(), ptWord);
    return {};
}

std::wstring CFindWordCmd::EnclosingClass(const CTextPoint& pt)
{
    const std::vector<SSemanticTreeNode> aRecords = RecordsAt(pt);
    const ISynRegion* pClass = m_pDefRegions->m_pPhp->m_pClass->m_pName;
    const auto it = std::find_if(aRecords.rbegin(), aRecords.rend(),
                                 [&](const SSemanticTreeNode& record) { return record.m_pRegion == pClass; });
    return it == aRecords.rend() ? std::wstring() : it->m_sName;
}

std::wstring CFindWordCmd::VariableType(const std::wstring& sVariable, const CTextPoint& pt)
{
    const std::vector<SSemanticTreeNode> aRecords = RecordsAt(pt);
    CTree& tree = *m_pCodeStructure->GetPhpTree();
    std::lock_guard lock(tree.m_cs);
    // The scope the records lead to in the code model, level by level from "root".
    const CNode* pScope = tree.GetRoot();
    for (const SSemanticTreeNode& record : aRecords)
        if (!(pScope = tree.FindChild(pScope, record.m_pRegion, record.m_sName)))
            return {};
    const ISynRegion* pVar = m_pDefRegions->m_pPhp->m_pVar->m_pName;
    for (const CNode* pChild = pScope->first_child; pChild; pChild = pChild->next_sibling)
        if (pChild->data.m_pRegion == pVar && pChild->data.m_sName == sVariable)
            return pChild->data.m_Info.Type();
    return {};
}

const CFindWordCmd::CNode* CFindWordCmd::FindClass(const std::wstring& sName) const
{
    CTree& tree = *m_pCodeStructure->GetPhpTree();
    std::lock_guard lock(tree.m_cs);
    const ISynRegion* pClass = m_pDefRegions->m_pPhp->m_pClass->m_pName;
    const ISynRegion* pGlobal = m_pDefRegions->m_pPhp->m_pGlobal->m_pBlock;
    const CNode* pFound = nullptr;
    WalkPreOrder(static_cast<const CNode*>(tree.GetRoot()),
                 [&](const CNode* pNode)
                 {
                     if (pFound)
                         return false;
                     if (pNode->data.m_pRegion == pGlobal && pNode->data.m_sName == kGlobalContainer)
                         return false;
                     if (pNode->data.m_pRegion == pClass && pNode->data.m_sName == sName)
                         pFound = pNode;
                     return !pFound;
                 });
    return pFound;
}

std::vector<const CFindWordCmd::CNode*> CFindWordCmd::FindClassNodes(const std::wstring& sName) const
{
    CTree& tree = *m_pCodeStructure->GetPhpTree();
    std::lock_guard lock(tree.m_cs);
    const ISynRegion* pClass = m_pDefRegions->m_pPhp->m_pClass->m_pName;
    std::vector<const CNode*> aFound;
    const auto Examine = [&](const CNode* pNode)
    {
        if (pNode->data.m_pRegion == pClass && pNode->data.m_sName == sName)
            aFound.push_back(pNode);
    };
    for (const CNode* pTop = tree.GetRoot()->first_child; pTop; pTop = pTop->next_sibling)
    {
        if (pTop->data.m_sName == kGlobalContainer || pTop->data.m_sName == kLibraryContainer)
            for (const CNode* pChild = pTop->first_child; pChild; pChild = pChild->next_sibling)
                Examine(pChild);
        else
            Examine(pTop);
    }
    return aFound;
}

void CFindWordCmd::FindInClassHierarchy(const std::wstring& sClass, const std::wstring& sWord, bool bVariable,
                                        std::vector<SSymbolData>& aOut, bool bNearest)
{
    CTree& tree = *m_pCodeStructure->GetPhpTree();
    std::lock_guard lock(tree.m_cs);
    const ISynRegion* pVar = m_pDefRegions->m_pPhp->m_pVar->m_pName;
    for (const CNode* pClass : FindClassNodes(sClass))
    {
        // A class met again closes a circle of extends: what follows it was searched already.
        if (!m_setVisited.insert(pClass).second)
            break;
        const std::size_t nBefore = aOut.size();
        for (const CNode* pChild = pClass->first_child; pChild; pChild = pChild->next_sibling)
            if (pChild->data.m_sName == sWord && (!bVariable || pChild->data.m_pRegion == pVar))
                AddCandidates(pChild, tree.GetRoot(), sWord, aOut);
        if (bNearest && aOut.size() > nBefore)
            continue;
        for (const std::wstring& sBase : pClass->data.m_Info.Bases())
            FindInClassHierarchy(sBase, sWord, bVariable, aOut, bNearest);
    }
}

void CFindWordCmd::FindMembers(const std::wstring& sWord, const ISynRegion* pKind, std::vector<SSymbolData>& aOut,
                               bool bFunctionsOnly) const
{
    CTree& tree = *m_pCodeStructure->GetPhpTree();
    std::lock_guard lock(tree.m_cs);
    const CNode* pRoot = tree.GetRoot();
    const SPhpRegions& php = *m_pDefRegions->m_pPhp;
    const ISynRegion* pGlobal = php.m_pGlobal->m_pBlock;
    const auto IsFunction = [&](const CNode* pNode)
    {
        const ISynRegion* pOwner = pNode->parent ? pNode->parent->data.m_pRegion : nullptr;
        return pNode->data.m_pRegion == php.m_pFunction->m_pName && pOwner != php.m_pClass->m_pName &&
               pOwner != php.m_pInterface->m_pName;
    };
    WalkPreOrder(pRoot,
                 [&](const CNode* pNode)
                 {
                     if (pNode->data.m_pRegion == pGlobal && pNode->data.m_sName == kGlobalContainer)
                         return false;
                     if (pNode->data.m_sName == sWord && (!pKind || pNode->data.m_pRegion == pKind) &&
                         (!bFunctionsOnly || IsFunction(pNode)))
                         AddCandidates(pNode, pRoot, sWord, aOut);
                     return true;
                 });
}

} // namespace QM::SyntaxParser
