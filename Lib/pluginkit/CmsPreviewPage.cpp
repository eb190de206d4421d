#include "Lib/pluginkit/CmsPreviewPage.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxStructures/Tree.h"
#include "Lib/helpers/HtmlText.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/Digest.h"
#include "Win/Error.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Path.h"
#include "Win/Process.h"

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <mutex>

namespace QM::PluginKit
{

using QM::SyntaxParser::SSemanticTreeNode;
using TTree = CCmsInspectorHandler::TTree;
using TNode = CCmsInspectorHandler::TNode;

namespace
{

bool Holds(const std::wstring& sText, const wchar_t* szLower, const wchar_t* szUpper)
{
    return sText.find(szLower) != std::wstring::npos || sText.find(szUpper) != std::wstring::npos;
}

TPreviewPoint LinesDown(TPreviewPoint pt, int nLines)
{
    pt.y += nLines;
    return pt;
}

// A data address for a page made in memory: its UTF-8 bytes, those outside the unreserved set
// percent-encoded.
std::wstring DataUrl(const std::wstring& sHtml)
{
    static const char* const szHex = "0123456789ABCDEF";
    std::wstring sUrl = L"data:text/html;charset=utf-8,";
    for (const unsigned char ch : Win::ToUtf8(sHtml))
    {
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~')
            sUrl += static_cast<wchar_t>(ch);
        else
        {
            sUrl += L'%';
            sUrl += static_cast<wchar_t>(szHex[ch >> 4]);
            sUrl += static_cast<wchar_t>(szHex[ch & 15]);
        }
    }
    return sUrl;
}

bool IsProcessAlive(const std::wstring& sName)
{
    if (sName.empty() || !std::all_of(sName.begin(), sName.end(), [](wchar_t ch) { return ch >= L'0' && ch <= L'9'; }))
        return true; // not a run's folder: left alone
    return sName.size() > 9 || Win::ProcessExists(std::stoi(sName));
}

int RegionId(const SSemanticTreeNode& node)
{
    return node.m_pRegion ? const_cast<QM::SyntaxParser::ISynRegion*>(node.m_pRegion)->GetId() : -1;
}

void CopyChildren(TTree& target, TNode* pTarget, const TNode* pSource)
{
    std::vector<const TNode*> aChildren;
    for (const TNode* pChild = pSource->first_child; pChild; pChild = pChild->next_sibling)
        aChildren.push_back(pChild);
    // Stable: children of one region and start keep the parser's order.
    std::stable_sort(aChildren.begin(), aChildren.end(),
                     [](const TNode* a, const TNode* b)
                     {
                         const int nA = RegionId(a->data), nB = RegionId(b->data);
                         if (nA != nB)
                             return nA < nB;
                         return a->data.m_ptStart < b->data.m_ptStart;
                     });
    for (const TNode* pChild : aChildren)
        CopyChildren(target, target.append_child(pTarget, pChild->data), pChild);
}

bool ContainsForDescent(const SSemanticTreeNode& node, const TPreviewPoint& pt)
{
    const int nKind = node.m_Data;
    using namespace QM::SyntaxParser;
    const bool bStart = nKind == XML_TAG_NAME ? !(pt < node.m_ptStart) : node.m_ptStart < pt;
    const bool bEndIncluded = nKind == XML_ELEMENT || nKind == XML_START_TAG || nKind == XML_TAG_NAME ||
                              nKind == XML_ATTRIBUTE || nKind == XML_ATTRIBUTE_VALUE_OPEN;
    const bool bEnd = bEndIncluded ? !(node.m_ptEnd < pt) : pt < node.m_ptEnd;
    return bStart && bEnd;
}

// The deepest node below the root whose range holds the position; the root when none does.
TNode* DeepestAt(TNode* pRoot, const TPreviewPoint& pt)
{
    TNode* pFound = pRoot;
    for (TNode* pChild = pRoot ? pRoot->first_child : nullptr; pChild;)
    {
        if (ContainsForDescent(pChild->data, pt))
        {
            pFound = pChild;
            pChild = pChild->first_child;
        }
        else
            pChild = pChild->next_sibling;
    }
    return pFound;
}

// The nodes the inspector highlights: elements (an image or a line break is a void element of
// the HTML parser) and the document type.
bool IsElementKind(int nKind)
{
    using namespace QM::SyntaxParser;
    return nKind == XML_EMPTY_ELEMENT || nKind == XML_CLOSED_ELEMENT || nKind == XML_VOID_ELEMENT || nKind == XML_DOCTYPE;
}

} // namespace

// ---- CCmsPreviewPage -----------------------------------------------------------------------------

std::wstring CCmsPreviewPage::PageFolder(const std::wstring& sPlugin)
{
    const std::wstring sPreview = Win::EnsureUserDataFolder() + L"/Plugins/" + sPlugin + L"/preview";
    Win::CreateFolder(sPreview, true, 0700);
    static std::mutex lock;
    static std::vector<std::wstring> aSwept;
    {
        std::lock_guard guard(lock);
        if (std::find(aSwept.begin(), aSwept.end(), sPreview) == aSwept.end())
        {
            aSwept.push_back(sPreview);
            // A run that crashed left its pages; a run still going keeps its own.
            for (const Win::SDirEntry& entry : Win::ListDirectory(sPreview))
                if (entry.bIsFolder && !IsProcessAlive(entry.sName))
                    try
                    {
                        Win::RemoveFolder(sPreview + L"/" + entry.sName, true);
                    }
                    catch (const Win::CSystemError& e)
                    {
                        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("Preview pages left: ") + e.what());
                    }
        }
    }
    const std::wstring sRun = sPreview + L"/" + std::to_wstring(Win::CurrentProcessId());
    Win::CreateFolder(sRun, true, 0700);
    return sRun;
}

CCmsPreviewPage::CCmsPreviewPage(std::shared_ptr<ICmsPreviewBuilder> pBuilder,
                                 QM::SyntaxParser::ISynxDocumentManager* pDocuments, std::wstring sDocumentPath,
                                 SCmsPreviewStyle style)
    : m_pBuilder(std::move(pBuilder)), m_sDocumentPath(std::move(sDocumentPath)), m_style(std::move(style)),
      m_pReader(std::make_shared<QM::SyntaxParser::CSimpleReader>())
{
    // The name: the template's without its extension, the stem, a number when taken. The file is
    // made at once, so that a second page of the same name takes the next number.
    try
    {
        const std::wstring sFolder =
            PageFolder(m_style.sPlugin) + L"/" + Win::FromUtf8(Win::Md5Hex(Win::ToUtf8(Win::Path::Folder(m_sDocumentPath))));
        Win::CreateFolder(sFolder, true, 0700);
        std::wstring sName = Win::Path::FileName(m_sDocumentPath);
        if (const std::size_t nDot = sName.rfind(L'.'); nDot != std::wstring::npos)
            sName.erase(nDot);
        const std::wstring sBase = sFolder + L"/" + sName + m_style.sStem;
        std::wstring sCandidate = sBase + L".html";
        for (int n = 0; Win::EntryExists(sCandidate); ++n)
            sCandidate = sBase + std::to_wstring(n) + L".html";
        Win::MakePrivateFile(sCandidate);
        m_sTempPath = sCandidate;
    }
    catch (const Win::CSystemError& e)
    {
        m_sWriteError = Win::FromUtf8(e.what());
    }
    if (!pDocuments)
        return;
    try
    {
        m_pDocument = pDocuments->CreateLanguageDocument(m_pReader, L"HTML");
        // Read as the inspector reads a page it shows: attributes as nodes of their own, which
        // its page builder gives the page's elements.
        if (auto pParser = m_pDocument ? m_pDocument->GetSemanticParser(L"HTML") : nullptr)
            pParser->SetXmlMode(true);
    }
    catch (...)
    {
        // The preview still shows the page; only the inspector has nothing to read.
    }
}

CCmsPreviewPage::~CCmsPreviewPage()
{
    if (m_sTempPath.empty())
        return;
    try
    {
        Win::RemoveFile(m_sTempPath);
    }
    catch (const Win::CSystemError&)
    {
    }
}

std::wstring CCmsPreviewPage::Render()
{
    std::wstring sText;
    std::vector<SPreviewMapEntry> aEntries;
    if (m_pBuilder)
    {
        m_pBuilder->Build(sText, m_sDocumentPath);
        aEntries = m_pBuilder->GetMapEntries();
    }
    std::wstring sFront = L"<base href=\"" + QM::Base::EscapeHtml(Win::Path::FileUrlOfPath(Win::Path::Folder(m_sDocumentPath)) + L"/") +
                          L"\">\n";
    int nLines = 1;
    if (!Holds(sText, L"<html", L"<HTML"))
    {
        sFront += L"<html>\n<link rel=\"stylesheet\" href=\"" + QM::Base::EscapeHtml((m_pBuilder ? m_pBuilder->GetTemplateUrl() : std::wstring()) + m_style.sStylesheet) +
                  L"\" type=\"text/css\" />\n";
        nLines += 2;
        if (!Holds(sText, L"<body", L"<BODY"))
        {
            sFront += L"<body>\n";
            ++nLines;
        }
    }
    if (!Holds(sText, L"</body", L"</BODY"))
        sText += L"\n</body>\n</html>";
    for (SPreviewMapEntry& entry : aEntries)
    {
        entry.m_pageStart = LinesDown(entry.m_pageStart, nLines);
        entry.m_pageEnd = LinesDown(entry.m_pageEnd, nLines);
    }
    m_map.Assign(std::move(aEntries));
    std::wstring sPage = sFront + sText;
    Write(sPage);
    return sPage;
}

void CCmsPreviewPage::Write(const std::wstring& sPage)
{
    if (m_sTempPath.empty())
        return;
    m_sWriteError.clear();
    try
    {
        // A page removed meanwhile is made private again before its content goes in.
        Win::MakePrivateFile(m_sTempPath);
        Win::WriteFileAtomic(m_sTempPath, "\xEF\xBB\xBF" + Win::ToUtf8(sPage));
    }
    catch (const Win::CSystemError& e)
    {
        m_sWriteError = Win::FromUtf8(e.what());
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"Preview page not written: " + m_sWriteError);
    }
}

std::wstring CCmsPreviewPage::GetPreviewUrl()
{
    const std::wstring sPage = Render();
    m_pReader->SetText(sPage);
    if (m_pDocument)
        m_pDocument->Parse(true);
    ++m_nParses;
    if (m_sTempPath.empty() || !m_sWriteError.empty())
        return DataUrl(L"<html><body><h3>The preview page could not be written</h3><p>" +
                       QM::Base::EscapeHtml(m_sTempPath.empty() ? m_style.sPlugin + L" preview folder" : m_sTempPath) + L"</p><p>" +
                       QM::Base::EscapeHtml(m_sWriteError) + L"</p></body></html>");
    return Win::Path::FileUrlOfPath(m_sTempPath);
}

std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> CCmsPreviewPage::GetHtmlSemanticParser()
{
    if (m_pDocument)
        for (const auto& pParser : m_pDocument->GetSemanticParsers())
            if (pParser && pParser->GetLanguage() == L"HTML")
                return pParser;
    throw QM::Base::CCriticalError(m_style.sError, __LINE__, __FILE__);
}

SPreviewMapEntry CCmsPreviewPage::FindEntryByPreviewPos(const TPreviewPoint& pt) const
{
    // The entries follow one another in page order without overlapping: the one holding the
    // position from its start on is the only candidate.
    const int n = m_map.FindByPage(pt);
    if (n >= 0 && m_map.Entries()[n].m_pageStart < pt)
        return m_map.Entries()[n];
    return SPreviewMapEntry{TPreviewPoint(0, 0), TPreviewPoint(0, 0), TPreviewPoint(0, 0), SPreviewMapEntry::Generated,
                            TPreviewPoint(0, 0), TPreviewPoint(0, 0)};
}

SPreviewMapEntry CCmsPreviewPage::FindEntryBySourcePos(const TPreviewPoint& pt) const
{
    for (const SPreviewMapEntry& entry : m_map.Entries())
    {
        const bool bInside = entry.m_sourceStart < pt && pt < entry.m_sourceEnd;
        const bool bAtEnds = entry.m_nKind == SPreviewMapEntry::Copied && !(pt < entry.m_sourceStart) && !(entry.m_sourceEnd < pt);
        if (bInside || bAtEnds)
            return entry;
    }
    return SPreviewMapEntry{TPreviewPoint(0, 0), TPreviewPoint(0, 0), TPreviewPoint(0, 0), SPreviewMapEntry::Generated,
                            TPreviewPoint(0, 0), TPreviewPoint(0, 0)};
}

// ---- CCmsPreviewHandler --------------------------------------------------------------------------

void CCmsPreviewHandler::GetPreviewUrl(std::wstring& sUrl)
{
    sUrl = m_pPage ? m_pPage->GetPreviewUrl() : std::wstring();
}

// ---- The inspector's tree ------------------------------------------------------------------------

std::unique_ptr<TTree> NormalisedPageTree(const TTree& source)
{
    auto pTree = std::make_unique<TTree>();
    for (const TNode* pTop = source.begin(); pTop; pTop = pTop->next_sibling)
        CopyChildren(*pTree, pTree->append_top(pTop->data), pTop);
    // Each element closed, its closing node last among its children.
    std::vector<TNode*> aElements;
    for (TNode* p = pTree->begin(); p; p = TTree::next(p))
        if (p->parent && p->data.m_Data == QM::SyntaxParser::XML_ELEMENT)
            aElements.push_back(p);
    for (TNode* pElement : aElements)
    {
        pElement->data.m_Data = QM::SyntaxParser::XML_CLOSED_ELEMENT;
        SSemanticTreeNode closing;
        closing.m_sName = L"/" + pElement->data.m_sName;
        closing.m_ptStart = closing.m_ptEnd = pElement->data.m_ptEnd;
        closing.m_Data = QM::SyntaxParser::GENERIC_NODE;
        pTree->append_child(pElement, closing);
    }
    for (TNode* pTop = pTree->begin(); pTop; pTop = pTop->next_sibling)
        for (TNode* pChild = pTop->first_child; pChild;)
        {
            TNode* pNext = pChild->next_sibling;
            if (pChild->data.m_sName != L"html")
                pTree->erase(pChild);
            pChild = pNext;
        }
    return pTree;
}

// ---- CCmsInspectorHandler ------------------------------------------------------------------------

CCmsInspectorHandler::CCmsInspectorHandler(std::shared_ptr<CCmsPreviewPage> pPage) : m_pPage(std::move(pPage))
{
    TakeTree();
}

CCmsInspectorHandler::~CCmsInspectorHandler() = default;

void CCmsInspectorHandler::TakeTree()
{
    const std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pParser = m_pPage->GetHtmlSemanticParser();
    const TTree* pSource = pParser->GetSemanticTree();
    m_pTree = pSource ? NormalisedPageTree(*pSource) : std::make_unique<TTree>();
    m_nTreeOf = m_pPage->GetParseCount();
}

TTree* CCmsInspectorHandler::GetTextSource()
{
    if (m_nTreeOf != m_pPage->GetParseCount())
        try
        {
            TakeTree();
        }
        catch (const QM::Base::CException&)
        {
            // The copy before stays.
        }
    return m_pTree.get();
}

std::wstring CCmsInspectorHandler::GetText(QM::SyntaxParser::CIterator from, QM::SyntaxParser::CIterator to)
{
    return m_pPage->GetReader()->GetTextRange(from.x, from.y, to.x, to.y);
}

std::wstring CCmsInspectorHandler::GetAllText()
{
    return m_pPage->GetReader()->GetText();
}

TPreviewPoint CCmsInspectorHandler::SourceForElement(const SSemanticTreeNode& node) const
{
    const int x = node.m_ptStart.x, y = node.m_ptStart.y;
    const int n = static_cast<int>(node.m_sName.size());
    const SPreviewMapEntry entry = m_pPage->FindEntryByPreviewPos(TPreviewPoint(x + 1, y));
    if (entry.m_nKind == SPreviewMapEntry::Generated)
        return entry.m_anchor;
    // Right after "<" and the name, where the element stands in the template.
    if (y == entry.m_pageStart.y)
        return TPreviewPoint(entry.m_sourceStart.x + 1 + x + n - entry.m_pageStart.x, entry.m_sourceStart.y);
    return TPreviewPoint(x + n + 1, entry.m_sourceStart.y + y - entry.m_pageStart.y);
}

void CCmsInspectorHandler::MapToSourcePosition(QM::SyntaxParser::CIterator& position, int x, int y)
{
    // The element starting at the place names itself; the place alone stands for a nameless one.
    SSemanticTreeNode node;
    node.m_ptStart = TPreviewPoint(x, y);
    for (TNode* p = GetTextSource()->begin(); p; p = TTree::next(p))
        if (p->data.m_ptStart == node.m_ptStart && IsElementKind(p->data.m_Data))
        {
            node = p->data;
            break;
        }
    position = SourceForElement(node);
}

TNode* CCmsInspectorHandler::ElementForSource(const TPreviewPoint& pt)
{
    TNode* pRoot = GetTextSource()->begin();
    if (!pRoot)
        return nullptr;
    const SPreviewMapEntry entry = m_pPage->FindEntryBySourcePos(pt);
    TNode* pFound = nullptr;
    if (entry.m_nKind == SPreviewMapEntry::Copied)
    {
        const TPreviewPoint page = pt.y == entry.m_sourceStart.y
                                       ? TPreviewPoint(pt.x + entry.m_pageStart.x - entry.m_sourceStart.x, entry.m_pageStart.y)
                                       : TPreviewPoint(pt.x, entry.m_pageStart.y + pt.y - entry.m_sourceStart.y);
        pFound = DeepestAt(pRoot, page);
    }
    else
    {
        // The first element of what the construct gave, else the element holding it.
        for (TNode* p = pRoot->first_child; p && !pFound; p = TTree::next(p))
            if (IsElementKind(p->data.m_Data) && p->data.m_Data != QM::SyntaxParser::XML_DOCTYPE &&
                !(p->data.m_ptStart < entry.m_pageStart) && !(entry.m_pageEnd < p->data.m_ptEnd))
                pFound = p;
        if (!pFound)
            pFound = DeepestAt(pRoot, entry.m_pageStart);
    }
    if (!pFound || pFound == pRoot)
        pFound = TTree::next(pRoot);
    while (pFound && !IsElementKind(pFound->data.m_Data))
        pFound = pFound->parent;
    return pFound;
}

void CCmsInspectorHandler::MapFromSourcePosition(QM::SyntaxParser::CIterator& position, int x, int y)
{
    // On the element's name, one column after its "<": the inspector's tree finds the element
    // there, where its start would find the element holding it.
    if (const TNode* pElement = ElementForSource(TPreviewPoint(x, y)))
        position = TPreviewPoint(pElement->data.m_ptStart.x + 1, pElement->data.m_ptStart.y);
}

void CCmsInspectorHandler::OnTextChanged(int, std::shared_ptr<QM::PagePeek::IContentNode>)
{
    m_bChanged = true;
}

void CCmsInspectorHandler::ApplyChanges()
{
    if (!m_bChanged)
        return;
    m_pPage->GetPreviewUrl();
    TakeTree();
    m_bChanged = false;
}

} // namespace QM::PluginKit
