#include "Plugins/Blogstead/Components/Theme/BXWebBrowserHandlers.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Plugins/Blogstead/Components/BXDocManager.h"
#include "Plugins/Blogstead/Components/Theme/BXThemePreviewBuilder.h"

namespace Blogstead
{

namespace
{

QM::SyntaxParser::ISynxDocumentManager* PageDocumentsOf(QM::SDK::IApplication* pApp)
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    return pParser ? pParser->GetSynxDocManager() : nullptr;
}

} // namespace

QM::PluginKit::SCmsPreviewStyle BlogsteadPreviewStyle()
{
    return {L"Blogstead", L"/style.css", L"_qmwptetmp", L"BXTheme Synx Error!"};
}

bool IsThemeFilePath(const std::wstring& sPath)
{
    return sPath.size() >= 4 && sPath.find(L".php") == sPath.size() - 4 && sPath.find(L"wp-content/themes/") != std::wstring::npos;
}

CBXThemeWBManager::CBXThemeWBManager(CBXDocManager& docs)
    : CCmsPreviewManager(PageDocumentsOf(docs.GetApplication()), docs.GetPreviewBuilder(), BlogsteadPreviewStyle()), m_docs(docs),
      m_offer(QM::PluginKit::OfferDocumentsAgainWhenProjectsOpen(docs.GetApplication()))
{
}

void CBXThemeWBManager::Detach()
{
    m_offer.disconnect();
    CCmsPreviewManager::Detach();
}

bool CBXThemeWBManager::IsTemplateFile(const std::wstring& sPath) const
{
    return m_docs.IsSiteOpen() && IsThemeFilePath(sPath);
}

} // namespace Blogstead
