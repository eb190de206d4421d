#include "Lib/pluginkit/MvcNavigator.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/pluginkit/FrameworkDetect.h"
#include "Logger/Logger.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <exception>
#include <mutex>
#include <utility>

namespace QM::PluginKit
{

namespace
{

QM::Editor::IViewEdit* EditViewOf(QM::SDK::IDocument* pDocument)
{
    auto* pStandard = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument);
    QM::SDK::IStandartView* pView = pStandard ? pStandard->GetActiveView() : nullptr;
    return pView ? pView->GetViewEdit() : nullptr;
}

std::vector<std::wstring> SplitLines(const std::wstring& sText)
{
    std::vector<std::wstring> aLines;
    std::size_t nStart = 0;
    for (;;)
    {
        const std::size_t nEnd = sText.find(L'\n', nStart);
        aLines.push_back(sText.substr(nStart, nEnd == std::wstring::npos ? std::wstring::npos : nEnd - nStart));
        if (nEnd == std::wstring::npos)
            return aLines;
        nStart = nEnd + 1;
    }
}

void PlaceCaret(QM::Editor::IViewEdit* pView, int x, int y)
{
    QM::Editor::CTextIterator at = pView->GetDocBuffer()->Begin();
    at.SetPos(x, y);
    QM::Editor::CViewTextIterator viewAt = pView->GetViewBuffer()->Begin();
    viewAt.SetDocPos(at);
    pView->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(viewAt, viewAt, false), true);
    pView->GetTextProcessor()->GetVisible()->EnsureVisible(viewAt, 0);
}

} // namespace

SMvcContext::SMvcContext(QM::SDK::IApplication* pApp, QM::SDK::IDocument* pDoc) : pDocument(pDoc), m_pApp(pApp)
{
    if (!pDocument)
        return;
    sPath = pDocument->GetPathName();
    sSlashPath = sPath;
    std::replace(sSlashPath.begin(), sSlashPath.end(), L'\\', L'/');
    sLowerPath = Win::ToLowerCase(sSlashPath);
    if (QM::Editor::IViewEdit* pView = EditViewOf(pDocument))
        caret = pView->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().end.GetPos();
}

namespace
{

// The parser document of pDocument, kept alive while its keeper is read; null without one.
struct SParsed
{
    std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx;
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = nullptr;
};

SParsed ParsedDocument(QM::SDK::IApplication* pApp, QM::SDK::IDocument* pDocument)
{
    SParsed parsed;
    parsed.pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    QM::SyntaxParser::ISynxDocumentManager* pManager = parsed.pParser ? parsed.pParser->GetSynxDocManager() : nullptr;
    parsed.pSynx = pManager ? pManager->GetDocument(pDocument) : nullptr;
    parsed.pKeeper = parsed.pSynx ? parsed.pSynx->GetStructuresKeeper() : nullptr;
    return parsed;
}

} // namespace

const std::vector<QM::SyntaxParser::SSemanticTreeNode>& SMvcContext::EnclosingMembers()
{
    if (m_members)
        return *m_members;
    m_members.emplace();
    if (!caret || !m_pApp)
        return *m_members;
    const SParsed parsed = ParsedDocument(m_pApp, pDocument);
    if (parsed.pKeeper)
        *m_members = QM::PluginKit::EnclosingMembers(*parsed.pKeeper, *caret);
    return *m_members;
}

std::wstring SMvcContext::InnermostFunctionName()
{
    if (!caret || !m_pApp)
        return {};
    const SParsed parsed = ParsedDocument(m_pApp, pDocument);
    QM::SyntaxParser::CDefRegions* pRegions = parsed.pParser ? parsed.pParser->GetDefRegions() : nullptr;
    if (!parsed.pKeeper || !pRegions || !pRegions->m_pPhp)
        return {};
    return QM::PluginKit::InnermostFunctionName(*parsed.pKeeper, *caret, pRegions->m_pPhp->m_pFunction->m_pName);
}

std::wstring InnermostFunctionName(QM::SyntaxParser::ISynxStructuresKeeper& keeper, const QM::Base::CTextPoint& pt,
                                   const QM::SyntaxParser::ISynRegion* pFunctionKind)
{
    QM::SyntaxParser::CStructuresLock lock(keeper);
    const QM::SyntaxParser::CSemanticTree* pTree = keeper.GetSemanticTreeUnlocked(L"PHP");
    if (!pTree)
        return {};
    const QM::SyntaxParser::SSemanticTreeNode* pInnermost = nullptr;
    std::vector<QM::SyntaxParser::CSemanticTree::iterator> aPending;
    for (auto n = pTree->begin(); n; n = n->next_sibling)
        aPending.push_back(n);
    while (!aPending.empty())
    {
        const auto n = aPending.back();
        aPending.pop_back();
        const QM::SyntaxParser::SSemanticTreeNode& node = n->data;
        // A node's end is outside it: a caret just after a closing brace is not in the body.
        if (node.m_ptStart <= pt && pt < node.m_ptEnd && node.m_pRegion == pFunctionKind &&
            (!pInnermost || pInnermost->m_ptStart < node.m_ptStart))
            pInnermost = &node;
        for (auto c = n->first_child; c; c = c->next_sibling)
            aPending.push_back(c);
    }
    return pInnermost ? pInnermost->m_sName : std::wstring();
}

std::vector<QM::SyntaxParser::SSemanticTreeNode> EnclosingMembers(QM::SyntaxParser::ISynxStructuresKeeper& keeper,
                                                                  const QM::Base::CTextPoint& pt)
{
    std::vector<QM::SyntaxParser::SSemanticTreeNode> aMembers;
    QM::SyntaxParser::CStructuresLock lock(keeper);
    const QM::SyntaxParser::CSemanticTree* pTree = keeper.GetSemanticTreeUnlocked(L"PHP");
    if (!pTree)
        return aMembers;
    // The tree's chain takes a node's end as inside it; a position just after a closing brace is not.
    for (auto node : pTree->ContainmentChain(pt))
        if (node->data.m_ptStart <= pt && pt < node->data.m_ptEnd)
            aMembers.push_back(node->data);
    return aMembers;
}

CMvcNavigator::CMvcNavigator(QM::SDK::IApplication* pApp, std::wstring sPluginName)
    : m_pApp(pApp), m_sPluginName(std::move(sPluginName))
{
}

CMvcNavigator::~CMvcNavigator()
{
    Disconnect();
}

void CMvcNavigator::Connect(QM::SyntaxParser::IParserComponent* pParser, std::vector<TMvcStep> aSteps)
{
    Disconnect();
    m_aSteps = std::move(aSteps);
    if (!pParser)
        return;
    // Every plug-in's navigator hears the command, in the plug-ins' order: once one has opened
    // the counterpart, the ones after it would see that file active and navigate away from it
    // (a view straight back to its controller). So each notes the active document before any of
    // them runs (each plug-in has its own copy of this code: nothing else is shared), and does
    // nothing once another document has come to the front.
    m_reset = pParser->sigGoToCorrespondingFile.connect(
        [this]
        {
            m_pCommandDocument = ActiveDocument();
            return 0;
        },
        boost::signals2::at_front);
    m_connection = pParser->sigGoToCorrespondingFile.connect(
        [this] { return ActiveDocument() == m_pCommandDocument ? Run(m_aSteps) : 0; });
}

void CMvcNavigator::Disconnect()
{
    m_reset.disconnect();
    m_connection.disconnect();
}

QM::SDK::IDocument* CMvcNavigator::ActiveDocument() const
{
    QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr;
    try
    {
        return pManager ? pManager->GetActiveDocument() : nullptr;
    }
    catch (const QM::SDK::CNoSuchDocumentException&)
    {
        // No document open.
        return nullptr;
    }
}

int CMvcNavigator::Run(const std::vector<TMvcStep>& aSteps)
{
    try
    {
        QM::SDK::IDocument* pDocument = ActiveDocument();
        if (!pDocument)
            return 0;
        SMvcContext context(m_pApp, pDocument);
        for (const TMvcStep& step : aSteps)
            if (step && step(context) == 1)
                return 1;
        return 0;
    }
    catch (const QM::Base::CException& e)
    {
        if (!std::exchange(m_bFailureLogged, true))
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    m_sPluginName + L": Go To Corresponding File failed: " + e.GetMessage());
    }
    catch (const std::exception& e)
    {
        if (!std::exchange(m_bFailureLogged, true))
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    m_sPluginName + L": Go To Corresponding File failed: " + Win::FromUtf8(e.what()));
    }
    return 0;
}

bool CMvcNavigator::OpenFile(const std::wstring& sPath)
{
    QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr;
    return pManager && pManager->OpenDocument(sPath, nullptr, true) != nullptr;
}

bool CMvcNavigator::OpenAtFirstMatch(const std::wstring& sPath, const std::wstring& sName, EMatchCase matchCase,
                                     ECaretAt caretAt, EDeclaredName declaredName)
{
    QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr;
    QM::SDK::IDocument* pOpened = pManager ? pManager->OpenDocument(sPath, nullptr, true) : nullptr;
    if (!pOpened)
        return false;
    QM::Editor::IViewEdit* pView = EditViewOf(pOpened);
    if (!pView)
        return true;
    const std::vector<std::wstring> aLines = SplitLines(pView->GetDocBuffer()->GetText(L"\n"));
    const int nLine = FindFunctionLine(aLines, sName, matchCase, declaredName);
    if (nLine < 0)
        return true;
    PlaceCaret(pView, caretAt == ECaretAt::LineStart ? 0 : int(aLines[std::size_t(nLine)].size()), nLine);
    return true;
}

bool CMvcNavigator::OpenClassMethod(const std::wstring& sClass, const std::wstring& sMethod)
{
    auto pParser =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(m_pApp->GetComponent(L"IParserComponent"));
    QM::SyntaxParser::ICodeStructure* pModel = pParser ? pParser->GetCodeStructure() : nullptr;
    QM::SyntaxParser::CDefRegions* pRegions = pParser ? pParser->GetDefRegions() : nullptr;
    auto* pTree = pModel ? pModel->GetPhpTree() : nullptr;
    if (!pTree || !pRegions)
        return false;
    const QM::SyntaxParser::ISynRegion* pClassKind = pRegions->m_pPhp->m_pClass->m_pName;
    const QM::SyntaxParser::ISynRegion* pFunctionKind = pRegions->m_pPhp->m_pFunction->m_pName;
    QM::SyntaxParser::SMemberLocation location;
    bool bFound = false;
    {
        std::lock_guard lock(pTree->m_cs);
        using TNode = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>::node;
        // Pre-order: a node, then its children, then its next sibling.
        const TNode* pClass = nullptr;
        std::vector<const TNode*> aPending;
        for (const TNode* n = pTree->GetRoot(); n; n = n->next_sibling)
            aPending.push_back(n);
        std::reverse(aPending.begin(), aPending.end());
        while (!aPending.empty() && !pClass)
        {
            const TNode* n = aPending.back();
            aPending.pop_back();
            if (n->data.m_pRegion == pClassKind && n->data.m_sName == sClass)
                pClass = n;
            const std::size_t nAt = aPending.size();
            for (const TNode* c = n->first_child; c; c = c->next_sibling)
                aPending.push_back(c);
            std::reverse(aPending.begin() + std::ptrdiff_t(nAt), aPending.end());
        }
        if (!pClass)
            return false;
        for (auto* c = pClass->first_child; c; c = c->next_sibling)
            if (c->data.m_pRegion == pFunctionKind && c->data.m_sName == sMethod && !c->data.m_aLocations.empty())
            {
                location = c->data.m_aLocations.front();
                bFound = true;
                break;
            }
    }
    if (!bFound)
        return false;
    QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
    QM::SDK::IDocument* pOpened = pManager ? pManager->OpenDocument(location.file.str(), nullptr, true) : nullptr;
    if (!pOpened)
        return false;
    if (!dynamic_cast<QM::SDK::IStandartDocument*>(pOpened))
        return true;
    QM::Editor::IViewEdit* pView = EditViewOf(pOpened);
    if (!pView)
        return false;
    try
    {
        PlaceCaret(pView, location.x1, location.y1);
    }
    catch (const QM::Base::CException&)
    {
        // The file no longer has that line: it is open, the caret stays.
    }
    return true;
}

std::wstring QuoteRegex(const std::wstring& sText)
{
    static const std::wstring kSpecial = L"\\^$.|?*+()[]{}/-";
    std::wstring sQuoted;
    sQuoted.reserve(sText.size() * 2);
    for (wchar_t c : sText)
    {
        if (kSpecial.find(c) != std::wstring::npos)
            sQuoted += L'\\';
        sQuoted += c;
    }
    return sQuoted;
}

int FindFunctionLine(const std::vector<std::wstring>& aLines, const std::wstring& sName, EMatchCase matchCase,
                     EDeclaredName declaredName)
{
    const bool bLower = matchCase == EMatchCase::Lower;
    const std::wstring sBefore = declaredName == EDeclaredName::Exactly ? L"\\bfunction\\s+&?\\s*" : L"function\\s+[^(]*";
    const boost::wregex pattern(sBefore + QuoteRegex(bLower ? Win::ToLowerCase(sName) : sName) + L"\\s*\\(",
                                boost::regex::ECMAScript);
    for (std::size_t i = 0; i < aLines.size(); ++i)
        if (boost::regex_search(bLower ? Win::ToLowerCase(aLines[i]) : aLines[i], pattern))
            return int(i);
    return -1;
}

std::optional<std::wstring> ResolveNoCase(const std::wstring& sPath)
{
    if (sPath.empty())
        return std::nullopt;
    if (Win::FileExists(sPath))
        return sPath;
    // The deepest ancestor that exists as written, then each component below it found in turn.
    std::vector<std::wstring> aMissing;
    std::wstring sBase = sPath;
    while (!sBase.empty() && sBase.back() != L'/' && !Win::FileExists(sBase))
    {
        const std::wstring sName = Win::Path::FileName(sBase);
        const std::wstring sParent = Win::Path::Folder(sBase);
        if (!sName.empty())
            aMissing.push_back(sName);
        if (sParent == sBase)
            break;
        sBase = sParent;
    }
    if (sBase.empty())
        sBase = L".";
    if (!Win::FileExists(sBase))
        return std::nullopt;
    for (auto it = aMissing.rbegin(); it != aMissing.rend(); ++it)
    {
        sBase = FindNoCase(sBase, *it);
        if (sBase.empty())
            return std::nullopt;
    }
    return sBase;
}

std::optional<std::wstring> FindFileUpwards(const std::wstring& sFolder, const std::wstring& sName)
{
    // A name with folders ("//layouts/main.php") is looked for below each folder, its empty
    // components dropped.
    std::wstring sRelative;
    for (std::size_t nStart = 0; nStart <= sName.size();)
    {
        const std::size_t nEnd = std::min(sName.find(L'/', nStart), sName.size());
        if (nEnd > nStart)
            sRelative += (sRelative.empty() ? L"" : L"/") + sName.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
    }
    if (sRelative.empty())
        return std::nullopt;
    const bool bNested = sRelative.find(L'/') != std::wstring::npos;
    std::wstring sAt = sFolder;
    while (sAt.size() > 1 && sAt.back() == L'/')
        sAt.pop_back();
    for (;;)
    {
        const std::wstring sFound =
            bNested ? ResolveNoCase(sAt + (sAt.ends_with(L'/') ? L"" : L"/") + sRelative).value_or(std::wstring())
                    : FindNoCase(sAt, sRelative);
        if (!sFound.empty() && Win::IsFile(sFound))
            return sFound;
        const std::wstring sParent = Win::Path::Folder(sAt);
        if (sParent.empty() || sParent == sAt)
            return std::nullopt;
        sAt = sParent;
    }
}

} // namespace QM::PluginKit
