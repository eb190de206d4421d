#include "Lib/pluginkit/IndexHelp.h"

#include "Interface/Base/Exception.h"
#include "Interface/DynHelp/IHelpLensComponent.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/CharType.h"

namespace QM::PluginKit
{

namespace
{

// Whether the display text, lowered, is sScoped or begins with sScoped and a blank (sScoped is
// lower case already). ASCII is lowered in place, the rest through the layer.
bool IsScopedDisplay(const std::wstring& sDisplay, const std::wstring& sScoped)
{
    if (sDisplay.size() < sScoped.size() || (sDisplay.size() > sScoped.size() && sDisplay[sScoped.size()] != L' '))
        return false;
    for (std::size_t i = 0; i < sScoped.size(); ++i)
    {
        wchar_t ch = sDisplay[i];
        if (ch >= 0x80)
            return Win::ToLowerCase(sDisplay.substr(0, sScoped.size())) == sScoped;
        if (ch >= L'A' && ch <= L'Z')
            ch = static_cast<wchar_t>(ch + (L'a' - L'A'));
        if (ch != sScoped[i])
            return false;
    }
    return true;
}

} // namespace

QM::DynHelp::IHelpLensManager* FindHelpManager(QM::SDK::IApplication* pApp)
{
    std::shared_ptr<QM::DynHelp::IHelpLensComponent> pHelp;
    try
    {
        pHelp = std::dynamic_pointer_cast<QM::DynHelp::IHelpLensComponent>(pApp->GetComponent(L"IHelpLensComponent"));
    }
    catch (const QM::Base::CCriticalError&)
    {
        return nullptr;
    }
    return pHelp ? pHelp->GetHelpLensManager() : nullptr;
}

CIndexHelpProvider::CIndexHelpProvider(QM::SDK::IApplication* pApp, SIndexHelpDescription description)
    : CSimpleHelpLens(pApp), m_description(std::move(description))
{
    // The site's root ("https://api.drupal.org/"), built once: the paths follow it as they stand.
    m_sRoot = ReadHostSetting(pApp, m_description.sSettingsSection, m_description.sSiteSetting,
                              m_description.sSiteDefault, m_description.sPluginName)
                  .Url(m_description.sSitePath);
}

std::wstring CIndexHelpProvider::GetIndexFile()
{
    return DataFile(GetApplication(), m_description.sIndexFile);
}

QM::XML::IXmlElementHandler* CIndexHelpProvider::OnElementStart(const QM::XML::SXmlElement& element)
{
    using namespace std::string_view_literals;
    if (!m_description.bClasses && (element.m_sName == L"class"sv || element.m_sName == L"interface"sv))
        return this;
    return CSimpleHelpLens::OnElementStart(element);
}

std::wstring CIndexHelpProvider::ClassTopicDisplay(const std::wstring& sClass, std::string_view sNameUtf8,
                                                   std::string_view sDispNameUtf8)
{
    // Made as large as it gets at once (no byte gives more than one character).
    std::wstring sDisplay;
    sDisplay.reserve(sClass.size() + 3 + sNameUtf8.size() + sDispNameUtf8.size());
    sDisplay += sClass;
    sDisplay += L"::";
    QM::XML::AppendAttributeValue(sNameUtf8, sDisplay);
    sDisplay += L' ';
    QM::XML::AppendAttributeValue(sDispNameUtf8, sDisplay);
    return sDisplay;
}

std::wstring CIndexHelpProvider::MakeTopicUrl(const std::wstring&, const QM::DynHelp::SHelpTopic& topic)
{
    const auto it = topic.m_links.find(std::wstring());
    const std::wstring sPath = it == topic.m_links.end() ? std::wstring() : it->second;
    if (!IsRelativeHelpPath(sPath))
        return {};
    return m_sRoot + (sPath.starts_with(L'/') ? sPath.substr(1) : sPath);
}

void CIndexHelpProvider::AddPage(const QM::DynHelp::SHelpTopic& topic, std::vector<QM::DynHelp::SHelpPage>& pages)
{
    std::wstring sAddress = MakeTopicUrl(std::wstring(), topic);
    // A refused path has no page to open.
    if (!sAddress.empty())
        pages.push_back({topic.m_sDisplay + GetTitle(), std::move(sAddress)});
}

void CIndexHelpProvider::FindTopics(const std::wstring& sWord, std::vector<QM::DynHelp::SHelpPage>& pages,
                                    const std::wstring& sContext)
{
    const QM::DynHelp::THelpTopics& index = *GetIndex();
    const auto [itBegin, itEnd] = index.equal_range(m_description.bLowerCaseWord ? Win::ToLowerCase(sWord) : sWord);
    if (sContext.empty())
    {
        for (auto it = itBegin; it != itEnd; ++it)
            AddPage(it->second, pages);
        const std::wstring sExtra = ExtraTopicName(sWord);
        if (sExtra.empty() || sExtra == sWord)
            return;
        if (const auto it = index.find(sExtra); it != index.end())
            AddPage(it->second, pages);
        return;
    }
    if (!m_description.bClasses)
        return;
    const std::wstring sScoped = Win::ToLowerCase(sContext) + L"::" + sWord;
    for (auto it = itBegin; it != itEnd; ++it)
        if (IsScopedDisplay(it->second.m_sDisplay, sScoped))
            AddPage(it->second, pages);
}

std::wstring CIndexHelpProvider::ExtraTopicName(const std::wstring&)
{
    return {};
}

bool CIndexHelpProvider::IsCurrentLanguage()
{
    QM::SDK::IApplication* pApp = GetApplication();
    QM::Editor::IViewEdit* pEdit = pApp->GetActiveViewEdit();
    if (!pEdit)
        throw QM::SDK::CNoSuchActiveViewEditException();
    const QM::Base::CTextPoint pt = pEdit->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().end.GetPos();
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    if (!pParser || !pParser->GetSynxDocManager())
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument =
        pParser->GetSynxDocManager()->GetDocument(pApp->GetDocManager()->GetActiveDocument());
    if (!pDocument)
        throw QM::Base::CCriticalError(L"There is no opened document", __LINE__, __FILE__);
    return pDocument->GetStructuresKeeper()->GetLanguageAt(pt.x, pt.y) == m_description.sLanguage;
}

void CQuietIndexHelpProvider::Init(QM::SDK::IApplication* pApp)
{
    if (m_bInitialised.exchange(true))
        return;
    // Published whether the reading ends or breaks: a broken index keeps what came before.
    struct SPublish
    {
        std::atomic<bool>& b;
        ~SPublish() { b.store(true, std::memory_order_release); }
    } publish{m_bPublished};
    CIndexHelpProvider::Init(pApp);
}

void CQuietIndexHelpProvider::FindTopics(const std::wstring& sWord, std::vector<QM::DynHelp::SHelpPage>& pages,
                                         const std::wstring& sContext)
{
    if (m_bPublished.load(std::memory_order_acquire))
        CIndexHelpProvider::FindTopics(sWord, pages, sContext);
}

std::wstring CQuietIndexHelpProvider::GetTopicUrl(std::wstring sWord, std::wstring sCaption)
{
    if (!m_bPublished.load(std::memory_order_acquire))
        return {};
    return CIndexHelpProvider::GetTopicUrl(std::move(sWord), std::move(sCaption));
}

const QM::DynHelp::THelpTopics* CQuietIndexHelpProvider::GetIndex()
{
    static const QM::DynHelp::THelpTopics s_empty;
    return m_bPublished.load(std::memory_order_acquire) ? CIndexHelpProvider::GetIndex() : &s_empty;
}

bool CQuietIndexHelpProvider::IsCurrentLanguage()
{
    QM::SDK::IApplication* pApp = GetApplication();
    if (!pApp || !pApp->GetDocManager())
        return false;
    try
    {
        return CIndexHelpProvider::IsCurrentLanguage();
    }
    catch (const QM::SDK::CNoSuchActiveViewEditException&)
    {
        return false;
    }
    catch (const QM::Base::CException&)
    {
        // No parser document for the active document.
        return false;
    }
}

} // namespace QM::PluginKit
