#include "Plugins/Blogstead/Components/Theme/BXThemeGoToInclude.h"

#include "Interface/Base/Exception.h"
#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/pluginkit/SiteFileUrl.h"
#include "Plugins/Blogstead/Components/Theme/BXIncludeConvertors.h"
#include "Win/Path.h"

namespace Blogstead
{

void CBXThemeGoToInclude::Init(QM::SDK::IApplication* pApp, FSiteFolder fnSiteFolder)
{
    m_connection.disconnect();
    m_pApp = pApp;
    m_fnSiteFolder = std::move(fnSiteFolder);
    std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser;
    try
    {
        pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    }
    catch (const QM::Base::CException&)
    {
    }
    if (pParser)
        m_connection = pParser->sigGoToDefinition.connect([this](const std::wstring& sWord) { return OnGoToInclude(sWord); });
}

int CBXThemeGoToInclude::OnGoToInclude(const std::wstring& sFunction)
{
    // The plain part the tag names: the word carries no argument.
    const std::vector<std::wstring> aNames = IncludeFileNames(sFunction, {});
    if (aNames.empty())
        return 0;
    const std::wstring& sFile = aNames.back();
    if (!m_pApp)
        return 0;
    try
    {
        // Only while the preview's inspector runs for the current frame: elsewhere the word is
        // the CMS's function, and its definition is what the user asks for.
        auto pWeb = std::dynamic_pointer_cast<QM::PagePeek::IWebBrowserComponent>(m_pApp->GetComponent(L"IWebBrowserComponent"));
        QM::PagePeek::IInspector* pInspector = pWeb ? pWeb->GetCurrentInspector() : nullptr;
        if (!pInspector || !pInspector->IsStarted())
            return 0;
        QM::SDK::IDocManager* pDocuments = m_pApp->GetDocManager();
        QM::SDK::IDocument* pActive = pDocuments ? pDocuments->GetActiveDocument() : nullptr;
        if (!pActive)
            return 0;
        const std::wstring sFolder = Win::Path::Folder(pActive->GetPathName());
        const std::wstring sSite = m_fnSiteFolder ? m_fnSiteFolder() : std::wstring();
        std::wstring sFound = QM::PluginKit::SiteFileUpFrom(sFolder, sSite, sFile);
        if (sFound.empty() && sFile == L"searchform.php")
            sFound = QM::PluginKit::SiteFileUpFrom(sFolder, sSite, L"default/searchform.php");
        if (sFound.empty())
            return 0;
        return pDocuments->OpenAndShowDocument(sFound, nullptr) ? 1 : 0;
    }
    catch (const QM::Base::CException&)
    {
        return 0;
    }
}

} // namespace Blogstead
