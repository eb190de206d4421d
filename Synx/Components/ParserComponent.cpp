#include "Synx/Components/ParserComponent.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IFileType.h"
#include "Lib/SynxBase/SynRegion.h"
#include "Logger/Logger.h"
#include "Synx/Components/ParserFile/FileType.h"

#include <boost/bind/bind.hpp>

#include <map>

namespace QM::SyntaxParser
{

namespace
{

// Colour variables carry both channels.
constexpr int kColorChannels = 3;

// The colour page of each language that has one.
std::wstring ColorPageOf(const std::wstring& sLanguage)
{
    static const std::map<std::wstring, std::wstring> pages = {
        {L"XML", L"XML"}, {L"PHP", L"PHP"}, {L"JS", L"Java Script"}, {L"CSS", L"CSS"}};
    const auto it = pages.find(sLanguage);
    return it == pages.end() ? std::wstring() : it->second;
}

} // namespace

CParserComponent::CParserComponent()
{
    SetIconsForDefRegions();
}

CParserComponent::~CParserComponent() = default;

void CParserComponent::InitComponent(QM::SDK::IApplication* pApplication)
{
    QM_CHECK_ALIVE(pApplication);
    m_pApplication = pApplication;
    m_baseParserConstructor.SetApplication(pApplication);

    if (QM::SDK::IASManager* pPrefs = pApplication->GetASManager())
    {
        const QM::SDK::SPrefColor invalidCode{QM::SDK::PrefColorBackTransparent, Win::RGB(164, 160, 160),
                                              Win::RGB(255, 0, 0)};
        pPrefs->AddColorVariable(L"Invalid code", L"Editor", invalidCode, kColorChannels);
        // Only the default: a colour the user stored stays current.
        if (QM::SDK::IPreferenceVariable* pVar = pPrefs->GetVariable(L"Editor:Invalid code"))
            pVar->SetColor(invalidCode, true);
    }
    CompletePreferences(pApplication);
    pApplication->sigDocumentOpened.connect(
        boost::bind(&CParserComponent::OnOpenDoc, this, boost::placeholders::_1, boost::placeholders::_2));
    InitFileTypes();
    OnColorsChange();
}

void CParserComponent::CompletePreferences(QM::SDK::IApplication* pApplication)
{
    QM_CHECK_ALIVE(pApplication);
    QM::SDK::IASManager* pPrefs = pApplication->GetASManager();
    if (!pPrefs)
        return;
    // Regions that share a page and colour name share one variable: the manager hands back the
    // one made for the first of them, whose colour is then its default.
    for (ISynRegion* pRegion : m_defRegions.GetRegions())
    {
        const std::wstring sPage = ColorPageOf(pRegion->GetLanguage());
        if (sPage.empty())
            continue;
        QM::SDK::IPreferenceVariable* pVar =
            pPrefs->AddColorVariable(pRegion->GetName(), sPage, pRegion->GetColor(), kColorChannels);
        if (pVar)
            m_aColorVariables.emplace_back(pRegion, pVar);
    }
    // After the handlers of lower groups, so that what they changed is seen.
    pPrefs->m_sigApplied.connect(99, boost::bind(&CParserComponent::OnColorsChange, this));
}

void CParserComponent::OnColorsChange()
{
    for (const auto& [pRegion, pVar] : m_aColorVariables)
    {
        const QM::SDK::SPrefColor color = pVar->GetColor();
        if (auto* pSynRegion = dynamic_cast<CSynRegion*>(pRegion))
            pSynRegion->SetColor(color.m_dwFlags, color.m_crBack, color.m_crFore);
    }
    sigColorsChanged();
}

void CParserComponent::InitFileTypes()
{
    QM_CHECK_ALIVE(m_pApplication);
    QM::SDK::IDocManager* pDocManager = m_pApplication->GetDocManager();
    if (!pDocManager)
        return;
    // In this order: the host asks them in registration order, and plug-ins' types come after.
    CFileType* aTypes[] = {new CXmlFileType,        new CXslFileType,        new CHtmlFileType(this),
                           new CPhpFileType(this),  new CJSFileType(this),   new CCSSFileType(this),
                           new CSCSSFileType(this), new CLESSFileType(this), new CTextFileType};
    for (CFileType* pType : aTypes)
        pDocManager->AddFileType(pType);
}

void CParserComponent::SetIconsForDefRegions() {}

void CParserComponent::OnOpenDoc(QM::SDK::IDocument* pDocument, int)
{
    if (!QM::Base::IsAlive(pDocument))
        return;
    pDocument->sigDestroying.connect(
        boost::bind(&CParserComponent::OnCloseDoc, this, boost::placeholders::_1));
}

void CParserComponent::OnCloseDoc(QM::SDK::IDocument*)
{
    // The closed file leaves the code structure unless the project holds it; the code structure
    // comes with the PHP code model, and until then there is nothing to drop.
}

void CParserComponent::GoToSymbol(const std::wstring&, ISynRegion*)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

QM::SDK::ICommand* CParserComponent::CreateGoToCorrespondingFileCmd()
{
    throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

} // namespace QM::SyntaxParser
