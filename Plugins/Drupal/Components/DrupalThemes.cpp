#include "Plugins/Drupal/Components/DrupalThemes.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/helpers/HtmlText.h"
#include "Lib/pluginkit/WordReplace.h"
#include "Lib/viewcells/ViewCells.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalLookups.h"
#include "Win/File.h"

#include <algorithm>
#include <mutex>

namespace Drupal
{

using QM::Base::CTextPoint;
using QM::SyntaxParser::SFunctionCall;

namespace
{

constexpr const wchar_t* kThemePhp = L"PHP";

// The parser document of the program's active document (the host's errors when there is none).
std::shared_ptr<QM::SyntaxParser::ISynxDocument> ThemeActiveSynx(QM::SDK::IApplication* pApp)
{
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument =
        ParserOf(pApp)->GetSynxDocManager()->GetDocument(pApp->GetDocManager()->GetActiveDocument());
    if (!pDocument)
        throw QM::Base::CCriticalError(L"There is no opened document", __LINE__, __FILE__);
    return pDocument;
}

SFunctionCall ThemeCallAt(QM::SDK::IApplication* pApp, const CTextPoint& pt, EThemeCallRange range)
{
    QM::SyntaxParser::CFunctionsTree tree;
    ThemeActiveSynx(pApp)->GetStructuresKeeper()->GetFunctionsTree(kThemePhp, tree);
    return FindInnermostNode(tree, pt, range);
}

QM::Editor::CTextIterator ThemeIterator(QM::Editor::IDocBuffer& buffer, const CTextPoint& pt)
{
    QM::Editor::CTextIterator it = buffer.Begin();
    it.SetPos(pt);
    return it;
}

// The text of the active view's document from one position to another ("\n" between lines).
std::wstring ThemeTextBetween(QM::SDK::IApplication* pApp, const CTextPoint& from, const CTextPoint& to)
{
    QM::Editor::IDocBuffer& buffer = *pApp->GetActiveViewEdit()->GetDocBuffer();
    if (to < from)
        return {};
    return buffer.GetText(ThemeIterator(buffer, from), ThemeIterator(buffer, to), L"\n");
}

std::wstring ThemeLineBefore(QM::SDK::IApplication* pApp, const CTextPoint& pt)
{
    QM::Editor::IDocBuffer& buffer = *pApp->GetActiveViewEdit()->GetDocBuffer();
    const int nLength = buffer.Begin().GetLineLength(pt.y);
    return ThemeTextBetween(pApp, CTextPoint(0, pt.y), CTextPoint(std::min(pt.x, nLength), pt.y));
}

bool IsThemeLineBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

// Whether the text ends with the call name theme and the "(" after it (blanks between): a
// member call (->theme, ::theme) or a variable is another thing.
bool EndsWithThemeParen(const std::wstring& sText)
{
    std::size_t n = sText.size();
    if (n == 0 || sText[n - 1] != L'(')
        return false;
    --n;
    while (n > 0 && IsThemeLineBlank(sText[n - 1]))
        --n;
    if (n < 5 || sText.compare(n - 5, 5, L"theme") != 0)
        return false;
    n -= 5;
    if (n == 0)
        return true;
    const wchar_t chBefore = sText[n - 1];
    return !QM::SyntaxParser::IsWordChar(chBefore) && chBefore != L'$' && chBefore != L'>' && chBefore != L':';
}

bool SpanHolds(const CTextPoint& from, const CTextPoint& to, const CTextPoint& pt)
{
    return !(pt < from) && !(to < pt);
}

} // namespace

std::vector<std::wstring> GetThemePrefixes(QM::SDK::IApplication* pApp)
{
    const std::wstring sProjectFile = ProjectOf(pApp)->GetProjectFilePath();
    const std::size_t nSlash = sProjectFile.find_last_of(L"/\\");
    if (sProjectFile.empty() || nSlash == std::wstring::npos)
        return {};
    std::vector<std::wstring> aPrefixes;
    const std::wstring sThemes = sProjectFile.substr(0, nSlash) + L"/themes";
    Win::CFolderReader reader(sThemes);
    Win::SFolderItem item;
    while (reader.IsOpen() && reader.Next(item))
        if (item.sName != L"." && item.sName != L".." && Win::IsDirectory(sThemes + L"/" + item.sName))
            aPrefixes.push_back(item.sName + L"_");
    aPrefixes.push_back(L"theme_");
    return aPrefixes;
}

SFunctionCall FindInnermostNode(const QM::SyntaxParser::CFunctionsTree& tree, const CTextPoint& pt, EThemeCallRange range)
{
    auto node = tree.begin();
    if (!node)
        return SFunctionCall();
    const auto HoldsPt = [&](const SFunctionCall& call)
    {
        return range == EThemeCallRange::Arguments ? SpanHolds(call.m_ptOpen, call.m_ptClose, pt)
                                                   : SpanHolds(call.m_ptStart, call.m_ptEnd, pt);
    };
    for (bool bDeeper = true; bDeeper;)
    {
        bDeeper = false;
        for (decltype(node) c = node->first_child; c; c = c->next_sibling)
            if (HoldsPt(c->data))
            {
                node = c;
                bDeeper = true;
                break;
            }
    }
    return node->data;
}

// ---- completion ---------------------------------------------------------------------------------

void CDrupalThemesACItem::Apply()
{
    // Back to the "("; when what stands there begins with a quote, the rest of that quoted word
    // after the caret goes too, with its closing quote (the one the editor pairs with a typed
    // quote), so that the hook is not followed by the remains of the old one.
    wchar_t chFirst = 0;
    bool bClosed = false;
    QM::PluginKit::ReplaceWordAtCaret(
        m_pApp, GetInsertText(),
        [&chFirst](wchar_t ch)
        {
            if (ch == L'(')
                return true;
            chFirst = ch;
            return false;
        },
        [&chFirst, &bClosed](wchar_t ch)
        {
            if (bClosed || (chFirst != L'\'' && chFirst != L'"'))
                return true;
            if (ch == chFirst)
                bClosed = true;
            return !bClosed && !QM::SyntaxParser::IsWordChar(ch);
        });
}

bool CDrupalThemesACHandler::IsTriggerChar(wchar_t& ch)
{
    if (ch != L'(')
        return false;
    try
    {
        QM::Editor::IViewEdit* pEdit = m_pApp->GetActiveViewEdit();
        if (!pEdit)
            return false;
        const CTextPoint pt = pEdit->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().end.GetPos();
        return ThemeActiveSynx(m_pApp)->GetStructuresKeeper()->GetLanguageAt(pt.x, pt.y) == kThemePhp &&
               EndsWithThemeParen(ThemeLineBefore(m_pApp, pt));
    }
    catch (const QM::Base::CException&)
    {
        return false;
    }
}

bool CDrupalThemesACHandler::IsInContext(int x, int y)
{
    try
    {
        const CTextPoint pt(x, y);
        if (ThemeActiveSynx(m_pApp)->GetStructuresKeeper()->GetLanguageAt(x, y) != kThemePhp)
            return false;
        if (ThemeCallAt(m_pApp, pt, EThemeCallRange::Arguments).m_sName == L"theme")
            return true;
        // What was typed since the last parse: theme( and a quoted word begun after it.
        std::wstring sLine = ThemeLineBefore(m_pApp, pt);
        while (!sLine.empty() && QM::SyntaxParser::IsWordChar(sLine.back()))
            sLine.pop_back();
        if (!sLine.empty() && (sLine.back() == L'\'' || sLine.back() == L'"'))
            sLine.pop_back();
        while (!sLine.empty() && IsThemeLineBlank(sLine.back()))
            sLine.pop_back();
        return EndsWithThemeParen(sLine);
    }
    catch (const QM::Base::CException&)
    {
        return false;
    }
}

void CDrupalThemesACHandler::Collect(QM::SyntaxParser::TACItems& aOut)
{
    m_aItems.clear();
    try
    {
        const std::vector<std::wstring> aPrefixes = GetThemePrefixes(m_pApp);
        QM::SyntaxParser::ICodeStructure* pModel = ParserOf(m_pApp)->GetCodeStructure();
        auto* pTree = pModel ? pModel->GetPhpTree() : nullptr;
        if (pTree && !aPrefixes.empty())
        {
            std::lock_guard lock(pTree->m_cs);
            for (const auto* pNode = pTree->GetRoot()->first_child; pNode; pNode = pNode->next_sibling)
                for (const std::wstring& sPrefix : aPrefixes)
                {
                    const std::wstring& sName = pNode->data.m_sName;
                    if (sName.size() > sPrefix.size() && sName.starts_with(sPrefix))
                        m_aItems.push_back(std::make_shared<CDrupalThemesACItem>(m_pApp, sName.substr(sPrefix.size())));
                }
        }
    }
    catch (const QM::Base::CException&)
    {
        // No project, no parser: no hooks.
    }
    aOut.insert(aOut.end(), m_aItems.begin(), m_aItems.end());
}

// ---- tooltip ------------------------------------------------------------------------------------

std::wstring CDrupalThemeToolTip::BuildToolTip(QM::SDK::IApplication* pApp, const std::wstring& sHook, int nBold)
{
    if (sHook.empty())
        return {};
    std::vector<std::wstring> aPrefixes;
    QM::SyntaxParser::ICodeStructure* pModel = nullptr;
    try
    {
        aPrefixes = GetThemePrefixes(pApp);
        pModel = ParserOf(pApp)->GetCodeStructure();
    }
    catch (const QM::Base::CException&)
    {
        return {};
    }
    auto* pTree = pModel ? pModel->GetPhpTree() : nullptr;
    if (!pTree)
        return {};
    std::wstring sText;
    std::lock_guard lock(pTree->m_cs);
    for (const std::wstring& sPrefix : aPrefixes)
    {
        const std::wstring sFunction = sPrefix + sHook;
        for (const auto* pNode = pTree->GetRoot()->first_child; pNode; pNode = pNode->next_sibling)
        {
            if (pNode->data.m_sName != sFunction)
                continue;
            const QM::SyntaxParser::CPackedMemberInfo& info = pNode->data.m_Info;
            // One line each: a description ends without a break of its own.
            if (!sText.empty() && !sText.ends_with(L"<br>"))
                sText += L"<br>";
            sText += QM::Base::EscapeHtml(info.ReturnType()) + L" " + QM::Base::EscapeHtml(sFunction) + L" (";
            const std::vector<std::wstring> aParams = info.Params();
            for (std::size_t i = 0; i < aParams.size(); ++i)
            {
                const std::wstring sParam = QM::Base::EscapeHtml(aParams[i]);
                sText += static_cast<int>(i) == nBold ? L"<b>" + sParam + L"</b>" : sParam;
                sText += L", ";
            }
            if (!aParams.empty())
                sText.resize(sText.size() - 2);
            sText += L")<br>" + QM::Base::PlainToHtml(info.Value());
        }
    }
    return sText;
}

bool CDrupalThemeToolTip::IsInCall(int x, int y, bool bStrict)
{
    const CTextPoint pt(x, y);
    SFunctionCall call;
    try
    {
        call = ThemeCallAt(m_pApp, pt, EThemeCallRange::Whole);
    }
    catch (const QM::Base::CException&)
    {
        return false;
    }
    if (call.m_sName != L"theme")
        return false;
    const bool bInArguments = SpanHolds(call.m_ptOpen, call.m_ptClose, pt);
    if (bStrict && !bInArguments)
        return false;
    int nArgument = -1;
    if (bInArguments)
    {
        const auto it = std::find_if(call.m_aArgs.begin(), call.m_aArgs.end(),
                                     [&](const QM::SyntaxParser::SArgRange& arg) { return SpanHolds(arg.m_ptStart, arg.m_ptEnd, pt); });
        nArgument = static_cast<int>(it - call.m_aArgs.begin());
    }
    // The hook is the call's own first argument, so that a second call on the line shows its own.
    std::wstring sHook;
    try
    {
        const CTextPoint ptFirstEnd = call.m_aArgs.empty() ? call.m_ptClose : call.m_aArgs[0].m_ptEnd;
        const std::wstring sFirst = ThemeTextBetween(m_pApp, call.m_ptOpen, ptFirstEnd.x < 0 ? pt : ptFirstEnd);
        const std::size_t nOpen = sFirst.find_first_of(L"'\"");
        const std::size_t nClose = nOpen == std::wstring::npos ? nOpen : sFirst.find_first_of(L"'\"", nOpen + 1);
        if (nClose != std::wstring::npos)
            sHook = sFirst.substr(nOpen + 1, nClose - nOpen - 1);
    }
    catch (const QM::Base::CException&)
    {
        sHook.clear();
    }
    m_call = std::move(call);
    m_ptAt = pt;
    m_sToolTip = BuildToolTip(m_pApp, sHook, nArgument > 0 ? nArgument - 1 : nArgument);
    return true;
}

QM::Editor::CTextIterator CDrupalThemeToolTip::GetCallStart()
{
    QM::Editor::IDocBuffer& buffer = *m_pApp->GetActiveViewEdit()->GetDocBuffer();
    const CTextPoint ptStart = m_call.m_ptOpen;
    const std::wstring sText = ThemeTextBetween(m_pApp, ptStart, m_ptAt);
    const std::size_t nComma = sText.find(L',');
    if (nComma == std::wstring::npos)
        return ThemeIterator(buffer, ptStart);
    // The comma's own line and column: on the start line behind the start, else behind the
    // last line break before it.
    const std::size_t nBreak = sText.rfind(L'\n', nComma);
    if (nBreak == std::wstring::npos)
        return ThemeIterator(buffer, CTextPoint(ptStart.x + static_cast<int>(nComma) + 1, ptStart.y));
    const int nLine = ptStart.y + static_cast<int>(std::count(sText.begin(), sText.begin() + static_cast<std::ptrdiff_t>(nComma), L'\n'));
    return ThemeIterator(buffer, CTextPoint(static_cast<int>(nComma - nBreak), nLine));
}

// ---- the document steps ---------------------------------------------------------------------------

void InitThemeFeature(CDrupalComponent& component)
{
    CDrupalDocComponentsManager* pDocs = component.GetDocComponentsManager();
    if (!pDocs)
        return;
    QM::SDK::IApplication* pApp = component.GetApplication();
    SDrupalDocSlots& slots = pDocs->Slots();
    slots.themeCompletion = [pApp](SDrupalDocContext& context)
    {
        auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(context.pDocument->GetComponent(L"IACManager"));
        if (!pManager)
            throw QM::Base::CCriticalError(L"Can't find component IACManager", __LINE__, __FILE__);
        pManager->AddHandler(std::make_shared<CDrupalThemesACHandler>(pApp));
    };
    slots.themeToolTip = [pApp](SDrupalDocContext& context)
    {
        auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IFunctionHelpTTManager>(
            context.pDocument->GetComponent(L"IFunctionHelpTTManager"));
        // A document without function help (a style sheet) has no calls to explain.
        if (pManager)
            pManager->AddHandler(std::make_shared<CDrupalThemeToolTip>(pApp));
    };
}

} // namespace Drupal
