#include "Plugins/Drupal/Components/DrupalHookCompletion.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/helpers/HtmlText.h"
#include "Lib/pluginkit/WordReplace.h"
#include "Plugins/Drupal/Components/DrupalACDataLoader.h"
#include "Plugins/Drupal/Components/DrupalCompletion.h"
#include "Plugins/Drupal/Components/DrupalLookups.h"

namespace Drupal
{

CSimpleACItem::CSimpleACItem(QM::SDK::IApplication* pApp, std::wstring sText, Win::HICON hImage, std::wstring sInsert)
    : CDrupalWordACItem(pApp, std::move(sText), hImage), m_sInsert(std::move(sInsert))
{
}

void CSimpleACItem::Apply()
{
    QM::PluginKit::ReplaceWordAtCaret(m_pApp, m_sInsert, QM::PluginKit::IsEditorDelimiter, QM::PluginKit::IsEditorDelimiter,
                                      CaretBack());
}

CFunctionACItem::CFunctionACItem(QM::SDK::IApplication* pApp, std::wstring sText, Win::HICON hImage)
    : CSimpleACItem(pApp, sText, hImage, sText + L"()")
{
}

CDrupalHookACItem::CDrupalHookACItem(QM::SDK::IApplication* pApp, Win::HICON hImage, std::wstring sModule, std::wstring sHook,
                                     std::wstring sDescription, std::wstring sSignature)
    : CSimpleACItem(pApp, sHook.starts_with(L"hook_") ? sHook.substr(5) : sHook, hImage, {}), m_sModule(std::move(sModule)),
      m_sHook(m_sName), m_sDescription(std::move(sDescription)), m_sSignature(std::move(sSignature))
{
}

std::wstring CDrupalHookACItem::StubText() const
{
    return L"/**\n* Implementation of hook_" + m_sHook + L"().\n*/\nfunction " + m_sModule + L"_" + m_sHook + m_sSignature +
           L" {\n  \n}";
}

void CDrupalHookACItem::Apply()
{
    QM::PluginKit::ReplaceSelection(m_pApp, StubText(), 2);
}

std::wstring CDrupalHookACItem::GetDescription()
{
    return QM::Base::EscapeHtml(m_sHook + m_sSignature) + L"<br>" + QM::Base::EscapeHtml(m_sDescription);
}

CDrupalHooksACHandler::CDrupalHooksACHandler(const CDrupalACDataLoader& hooks, QM::SDK::IApplication* pApp,
                                             std::wstring sModule, int nVersion)
    : m_sModule(std::move(sModule)), m_pApp(pApp)
{
    Win::HICON hFunction = nullptr;
    Win::HICON hKeyword = nullptr;
    try
    {
        if (const QM::SyntaxParser::CDefRegions* pRegions = ParserOf(pApp)->GetDefRegions(); pRegions && pRegions->m_pPhp)
        {
            hFunction = pRegions->m_pPhp->m_pFunction->m_pName->GetIcon();
            hKeyword = pRegions->m_pPhp->m_pBase->m_pKeyword->GetIcon();
        }
    }
    catch (const QM::Base::CException&)
    {
        // No parser component: the two entries go without their pictures.
    }
    m_aItems.push_back(std::make_shared<CFunctionACItem>(pApp, L"define", hFunction));
    m_aItems.push_back(std::make_shared<CSimpleACItem>(pApp, L"function", hKeyword, L"function"));
    const Win::HICON hHook = DrupalEntryIcon();
    for (const SDrupalHook& hook : hooks.GetHooks(nVersion))
        m_aItems.push_back(
            std::make_shared<CDrupalHookACItem>(pApp, hHook, m_sModule, hook.sName, hook.sDescription, hook.sSignature));
}

bool CDrupalHooksACHandler::IsInContext(int x, int y)
{
    try
    {
        QM::SDK::IView* pView = m_pApp ? m_pApp->GetActiveView() : nullptr;
        QM::SDK::IDocument* pHost = pView ? pView->GetDocument() : nullptr;
        QM::SyntaxParser::ISynxDocumentManager* pDocuments = ParserOf(m_pApp)->GetSynxDocManager();
        if (!pHost || !pDocuments)
            return false;
        const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = pDocuments->GetDocument(pHost);
        QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pDocument ? pDocument->GetStructuresKeeper() : nullptr;
        if (!pKeeper || pKeeper->GetLanguageAt(x, y) != L"PHP")
            return false;
        // The top level: no member of the file's structure holds the place.
        return pKeeper->GetSemanticPath(L"PHP", QM::Base::CTextPoint(x, y)).empty();
    }
    catch (...)
    {
        return false;
    }
}

} // namespace Drupal
