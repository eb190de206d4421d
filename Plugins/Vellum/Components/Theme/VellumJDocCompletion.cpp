#include "Plugins/Vellum/Components/Theme/VellumJDocCompletion.h"

#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/pluginkit/WordReplace.h"
#include "Plugins/Vellum/Components/Theme/VellumJDocElementsGetter.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateConsumer.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"

#include <cwctype>

namespace Vellum
{

CVellumJDocACHandler::CVellumJDocACHandler(QM::SyntaxParser::ISynxDocument* pDocument,
                                           std::shared_ptr<CVellumJDocKeeper> pKeeper,
                                           const CVellumJDocElementsGetter* pGetter, Win::HICON hImage)
    : m_pKeeper(std::move(pKeeper)), m_pGetter(pGetter), m_pDocument(pDocument), m_hImage(hImage)
{
}

bool CVellumJDocACHandler::IsInContext(int x, int y)
{
    m_current = m_pKeeper && m_pDocument ? m_pKeeper->FindStatementAt(m_pDocument->GetPathName(), x, y) : SJDocStatement();
    return m_current.m_start.x != 0 || m_current.m_start.y != 0;
}

void CVellumJDocACHandler::CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y)
{
    if (!m_pGetter)
        return;
    QM::SDK::IDocument* pHost = m_pDocument ? m_pDocument->GetDocument() : nullptr;
    for (std::wstring& sValue : m_pGetter->GetValues(m_current, x, y))
        aOut.push_back(std::make_shared<CJDocACItem>(m_hImage, std::move(sValue), pHost));
}

CJDocACItem::CJDocACItem(Win::HICON hImage, std::wstring sText, QM::SDK::IDocument* pDocument)
    : m_hImage(hImage), m_sText(std::move(sText)), m_sKey(m_sText), m_pDocument(pDocument)
{
    for (wchar_t& ch : m_sKey)
        ch = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(ch)));
}

void CJDocACItem::Apply()
{
    QM::SDK::IStandartView* pView = m_pDocument ? m_pDocument->GetActiveView() : nullptr;
    QM::PluginKit::ReplaceWordInView(pView ? pView->GetViewEdit() : nullptr, m_sText, IsTemplateDelimiter,
                                     IsTemplateDelimiter);
}

bool CJDocACItem::IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther)
{
    return pOther && pOther->GetImage() == m_hImage && pOther->GetKeyText() == m_sText;
}

} // namespace Vellum
