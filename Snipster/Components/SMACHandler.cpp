#include "Snipster/Components/SMACHandler.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/ICommentManager.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Snipster/Components/SMContext.h"
#include "Snipster/Components/SMPlaceholderManager.h"
#include "Win/CharType.h"

namespace QM::Snipster
{

CSMACItem::CSMACItem(CSMPlaceholderManager* pManager, const SSnippet& snippet, Win::HICON hIcon)
    : m_pManager(pManager), m_snippet(snippet), m_hIcon(hIcon), m_sKey(Win::ToLowerCase(snippet.name))
{
}

void CSMACItem::Apply()
{
    if (m_pManager)
        m_pManager->InsertSnippet(m_snippet);
}

bool CSMACItem::IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther)
{
    return pOther && pOther->GetImage() == m_hIcon && pOther->GetText() == m_snippet.name;
}

CSMACHandler::CSMACHandler(QM::SDK::IApplication* pApp, CSMTemplatesKeeper* pStore, CSMPlaceholderManager* pManager,
                           Win::HICON hIcon)
    : m_pApp(pApp), m_pStore(pStore), m_pManager(pManager), m_hIcon(hIcon)
{
}

bool CSMACHandler::IsInContext(int x, int y)
{
    m_candidates.clear();
    try
    {
        QM::SDK::IStandartDocument* pDocument = m_pApp->GetDocManager()->GetActiveStandartDocument();
        if (!pDocument)
            return false;
        if (x != 0 || y != 0)
        {
            QM::Editor::IDocBuffer* pBuffer = pDocument->GetController()->GetDocBuffer();
            // The character before the position; at a line's start the break of the line before.
            wchar_t ch = L'\n';
            if (x > 0)
            {
                QM::Editor::CTextIterator it = pBuffer->Begin();
                it.SetPos(QM::Base::CTextPoint(x - 1, y));
                ch = (*it).ch;
            }
            if (!(QM::SyntaxParser::IsWordChar(ch) || ch == L' ' || ch == L'\t' || ch == L';'))
                return false;
        }
        const auto pSynx = ActiveParserDocument(m_pApp);
        const QM::Base::CTextPoint pt(x, y);
        auto pComments = std::dynamic_pointer_cast<QM::SyntaxParser::ICommentManager>(
            pSynx->GetComponent(L"ICommentManager"));
        if (!pComments || pComments->IsInComment(&pt))
            return false;
        m_candidates = m_pStore->GetSnippetsOfTypes(CSMTemplatesKeeper::GetTypesForLanguage(LanguageAt(*pSynx, pt)));
    }
    catch (...)
    {
        m_candidates.clear();
        return false;
    }
    return !m_candidates.empty();
}

void CSMACHandler::CollectItems(QM::SyntaxParser::TACItems& aOut, int, int)
{
    for (const SSnippet& snippet : m_candidates)
        aOut.push_back(std::make_shared<CSMACItem>(m_pManager, snippet, m_hIcon));
}

} // namespace QM::Snipster
