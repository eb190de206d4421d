#include "HelpLens/Components/HelpLensProviders.h"

#include "Interface/Editor/ISelection.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/viewcells/ViewCells.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IHelpSettings.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Win/CharType.h"
#include "Win/Folders.h"

#include <algorithm>

namespace QM::DynHelp
{

using QM::SDK::kHelpSourceOnlineMsdn;
using QM::SDK::kHelpSourceWeb;

namespace
{

// The sources each settings entry offers: the web site everywhere, the online
// library where the provider has rules for it.
constexpr int kWebOnly = kHelpSourceWeb;
constexpr int kWebAndOnlineLibrary = kHelpSourceWeb | kHelpSourceOnlineMsdn;

// The kind of a structure node as the Part's lookups name it ("Tag Name", "Param Value").
std::wstring KindOf(const QM::SyntaxParser::SSemanticTreeNode& node)
{
    // The region descriptors answer their names through a face that is not const.
    return node.m_pRegion ? const_cast<QM::SyntaxParser::ISynRegion*>(node.m_pRegion)->GetName() : std::wstring();
}

} // namespace

// --- Settings ----------------------------------------------------------------

CHelpLensSettings::CHelpLensSettings(std::wstring sTitle, int nSources, std::wstring sWebAddress)
    : m_sTitle(std::move(sTitle)), m_nSources(nSources), m_sWebAddress(std::move(sWebAddress))
{
}

void CHelpLensSettings::AddPreferences(QM::SDK::IApplication* pApp)
{
    // Registered once: the manager registers its own providers' entries on the user-interface
    // thread before the loader's Init asks again.
    QM::SDK::IASManager* pManager = pApp && !m_pSettings ? pApp->GetASManager() : nullptr;
    if (pManager)
        m_pSettings = pManager->CreateHelpSettings(m_sTitle, m_nSources, m_sWebAddress);
}

int CHelpLensSettings::GetSource() const
{
    if (m_pSettings)
        return m_pSettings->GetSource();
    return (m_nSources & kHelpSourceWeb) ? kHelpSourceWeb : kHelpSourceOnlineMsdn;
}

// --- The shared base ---------------------------------------------------------

CBuiltInHelpLens::CBuiltInHelpLens(QM::SDK::IApplication* pApp, std::wstring sTitle, std::wstring sIndexName,
                                   std::initializer_list<const wchar_t*> aLanguages)
    : CSimpleHelpLens(pApp), m_sTitle(std::move(sTitle)), m_sIndexName(std::move(sIndexName)),
      m_aLanguages(aLanguages.begin(), aLanguages.end())
{
}

std::wstring CBuiltInHelpLens::GetIndexFile()
{
    return Win::GetProgramFolder() + L"/Data/ContextHelp/" + m_sIndexName;
}

std::optional<CBuiltInHelpLens::SCaret> CBuiltInHelpLens::FindCaret()
{
    QM::SDK::IApplication* pApp = GetApplication();
    if (!pApp || !pApp->GetDocManager())
        return std::nullopt;
    // Without a document the program answers both questions by raising.
    QM::SDK::IStandartDocument* pDocument = nullptr;
    QM::Editor::IViewEdit* pEdit = nullptr;
    try
    {
        pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pApp->GetDocManager()->GetActiveDocument());
        if (!pDocument)
            return std::nullopt;
        pEdit = pApp->GetActiveViewEdit();
    }
    catch (const QM::SDK::CNoSuchDocumentException&)
    {
        return std::nullopt;
    }
    catch (const QM::SDK::CNoSuchActiveViewEditException&)
    {
        return std::nullopt;
    }
    if (!pEdit)
        return std::nullopt;
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        pApp->GetComponent(L"IParserComponent"));
    if (!pParser || !pParser->GetSynxDocManager())
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    SCaret caret;
    caret.pDocument = pParser->GetSynxDocManager()->GetDocument(pDocument);
    if (!caret.pDocument)
        throw QM::Base::CCriticalError(L"There is no opened document", __LINE__, __FILE__);
    caret.pt = pEdit->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().begin.GetPos();
    return caret;
}

std::wstring CBuiltInHelpLens::LanguageAtCaret()
{
    std::optional<SCaret> caret = FindCaret();
    if (!caret)
        return {};
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pSemantic = caret->pDocument->GetSemanticParserAt(caret->pt);
    return pSemantic ? pSemantic->GetLanguage() : std::wstring();
}

bool CBuiltInHelpLens::IsOwnLanguage(const std::wstring& sLanguage) const
{
    return !sLanguage.empty() && std::find(m_aLanguages.begin(), m_aLanguages.end(), sLanguage) != m_aLanguages.end();
}

bool CBuiltInHelpLens::IsCurrentLanguage()
{
    try
    {
        return IsOwnLanguage(LanguageAtCaret());
    }
    catch (...)
    {
        return false;
    }
}

std::wstring CBuiltInHelpLens::MakeTopicUrl(const std::wstring&, const SHelpTopic& topic)
{
    const auto it = topic.m_links.find(std::wstring());
    return it == topic.m_links.end() ? std::wstring() : it->second;
}

std::wstring CBuiltInHelpLens::LocationIn(const std::wstring& sSourceName, const SHelpTopic& topic) const
{
    const auto itSource = GetSources().find(sSourceName);
    if (itSource == GetSources().end())
        return {};
    const auto itLink = topic.m_links.find(itSource->second);
    return itLink == topic.m_links.end() ? std::wstring() : itLink->second;
}

std::wstring CBuiltInHelpLens::MdnOrLibraryUrl(int nSource, const SHelpTopic& topic, const wchar_t* pszLibrarySource,
                                               const wchar_t* pszLibraryPage) const
{
    if (nSource == kHelpSourceWeb)
        return std::wstring(kMdnWebSite) + LocationIn(kMdnWebSource, topic);
    if (nSource != kHelpSourceOnlineMsdn)
        return {};
    const std::wstring sLocation = LocationIn(pszLibrarySource, topic);
    return sLocation.empty() ? std::wstring(pszLibraryPage) : kMsdnLibrary + sLocation;
}

void CBuiltInHelpLens::AddTopicsOf(const std::wstring& sTerm, std::vector<SHelpPage>& pages)
{
    const std::wstring sKey = Win::ToLowerCase(sTerm);
    auto [itBegin, itEnd] = GetIndex()->equal_range(sKey);
    for (auto it = itBegin; it != itEnd; ++it)
        pages.push_back(SHelpPage{it->second.m_sDisplay + GetTitle(), MakeTopicUrl(sTerm, it->second)});
}

// --- PHP -----------------------------------------------------------------------

CPhpHelpLens::CPhpHelpLens(QM::SDK::IApplication* pApp)
    : CBuiltInHelpLens(pApp, L" : PHP", L"php.xml", {L"PHP"}), m_settings(L"PHP", kWebOnly, kPhpWebSite)
{
}

std::wstring CPhpHelpLens::MakeTopicUrl(const std::wstring&, const SHelpTopic& topic)
{
    // The manual's pages lie under its language folder: "function.strlen.php".
    if (m_settings.GetSource() == kHelpSourceWeb)
        return std::wstring(kPhpWebSite) + L"/manual/en/" + LocationIn(kPhpWebSource, topic);
    return {};
}

// --- HTML ----------------------------------------------------------------------

CHtmlHelpLens::CHtmlHelpLens(QM::SDK::IApplication* pApp)
    : CBuiltInHelpLens(pApp, L" : HTML tag", L"html401.xml", {L"HTML"}),
      m_settings(L"HTML", kWebAndOnlineLibrary, kMdnWebSite)
{
}

std::wstring CHtmlHelpLens::MakeTopicUrl(const std::wstring&, const SHelpTopic& topic)
{
    return MdnOrLibraryUrl(m_settings.GetSource(), topic, L"MSDN online", kMsdnLibrary);
}

void CHtmlHelpLens::FindTopics(const std::wstring& sWord, std::vector<SHelpPage>& pages, const std::wstring&)
{
    // No active edit view raises to the caller, which skips the provider.
    GetApplication()->GetActiveViewEdit();
    std::wstring sTerm = sWord;
    try
    {
        std::optional<SCaret> caret = FindCaret();
        if (!caret)
            return;
        QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = caret->pDocument->GetStructuresKeeper();
        if (!pKeeper)
            return;
        const std::wstring sArea = pKeeper->GetLanguageAt(caret->pt.x, caret->pt.y);
        if (sArea != L"HTML")
            return;
        // On an attribute or on the end tag the element's name is the term.
        const std::vector<QM::SyntaxParser::SSemanticTreeNode> aPath = pKeeper->GetSemanticPath(sArea, caret->pt);
        for (auto it = aPath.rbegin(); it != aPath.rend(); ++it)
            if (KindOf(*it) == L"Tag Name")
            {
                sTerm = it->m_sName;
                if (sTerm.starts_with(L'/'))
                    sTerm.erase(0, 1);
                break;
            }
    }
    catch (...)
    {
        return;
    }
    AddTopicsOf(sTerm, pages);
}

// --- MySQL ---------------------------------------------------------------------

CMySQLHelpLens::CMySQLHelpLens(QM::SDK::IApplication* pApp)
    : CBuiltInHelpLens(pApp, L" : MySQL", L"mysql50.xml", {L"PHP"}), m_settings(L"MySQL", kWebOnly, kMariaDbWebSite)
{
}

std::wstring CMySQLHelpLens::MakeTopicUrl(const std::wstring&, const SHelpTopic& topic)
{
    // The Knowledge Base's locations are paths below its host.
    if (m_settings.GetSource() == kHelpSourceWeb)
        return std::wstring(kMariaDbWebSite) + LocationIn(kMariaDbWebSource, topic);
    return {};
}

bool CMySQLHelpLens::IsCurrentLanguage()
{
    try
    {
        std::optional<SCaret> caret = FindCaret();
        if (!caret)
            return false;
        if (caret->pDocument->GetFactoryName() == L"SQL")
            return true;
        std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pSemantic =
            caret->pDocument->GetSemanticParserAt(caret->pt);
        return pSemantic && IsOwnLanguage(pSemantic->GetLanguage());
    }
    catch (...)
    {
        return false;
    }
}

// --- JavaScript ----------------------------------------------------------------

CJSHelpLens::CJSHelpLens(QM::SDK::IApplication* pApp)
    : CBuiltInHelpLens(pApp, L" : JavaScript", L"jshelp.xml", {L"JS"}),
      m_settings(L"Java Script", kWebAndOnlineLibrary, kMdnWebSite)
{
}

std::wstring CJSHelpLens::MakeTopicUrl(const std::wstring&, const SHelpTopic& topic)
{
    return MdnOrLibraryUrl(m_settings.GetSource(), topic, L"MSDN online", kMsdnLibrary);
}

CNodeJSHelpLens::CNodeJSHelpLens(QM::SDK::IApplication* pApp)
    : CBuiltInHelpLens(pApp, L" : Node.js", L"nodejshelp.xml", {L"JS"})
{
}

CJSCanvasHelpLens::CJSCanvasHelpLens(QM::SDK::IApplication* pApp)
    : CBuiltInHelpLens(pApp, L" : JSObjects", L"jsobjects.xml", {L"JS"})
{
}

// --- CSS and SCSS ----------------------------------------------------------------

CCSSHelpLens::CCSSHelpLens(QM::SDK::IApplication* pApp)
    : CBuiltInHelpLens(pApp, L" : CSS", L"csshelp.xml", {L"CSS", L"SCSS", L"LESS"}),
      m_settings(L"CSS", kWebAndOnlineLibrary, kMdnWebSite)
{
}

std::wstring CCSSHelpLens::MakeTopicUrl(const std::wstring&, const SHelpTopic& topic)
{
    // CSS spells the online library otherwise than HTML does; its fixed page is the reference's entry.
    return MdnOrLibraryUrl(m_settings.GetSource(), topic, L"Online MSDN",
                           L"https://msdn.microsoft.com/en-us/library/ms531205(vs.85).aspx");
}

void CCSSHelpLens::FindTopics(const std::wstring& sWord, std::vector<SHelpPage>& pages, const std::wstring&)
{
    std::wstring sTerm = sWord;
    std::optional<SCaret> caret;
    try
    {
        caret = FindCaret();
        if (!caret)
            return;
        QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = caret->pDocument->GetStructuresKeeper();
        if (!pKeeper)
            return;
        const std::wstring sArea = pKeeper->GetLanguageAt(caret->pt.x, caret->pt.y);
        const std::vector<QM::SyntaxParser::SSemanticTreeNode> aPath = pKeeper->GetSemanticPath(sArea, caret->pt);
        // In a value the property above it names the page; a value with nothing above keeps the word.
        if (aPath.size() >= 2 && KindOf(aPath.back()) == L"Param Value")
            sTerm = aPath[aPath.size() - 2].m_sName;
    }
    catch (...)
    {
        return;
    }
    AddTopicsOf(sTerm, pages);
}

bool CCSSHelpLens::IsCurrentLanguage()
{
    return IsOwnLanguage(LanguageAtCaret());
}

CSCSSHelpLens::CSCSSHelpLens(QM::SDK::IApplication* pApp)
    : CBuiltInHelpLens(pApp, L" : SCSS", L"scsshlp.xml", {L"SCSS", L"CSS"})
{
}

bool CSCSSHelpLens::IsCurrentLanguage()
{
    return IsOwnLanguage(LanguageAtCaret());
}

} // namespace QM::DynHelp
