#include "Synx/Components/SynxDocument/Factories/Placeholders.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/Cf/CodeFormats.h"
#include "Synx/Components/SynxDocument/CodeFormater.h"

#include <utility>

namespace QM::SyntaxParser
{

CPlaceholderPart::CPlaceholderPart(std::wstring sClass, std::wstring sDetail)
    : m_sClass(std::move(sClass)), m_sDetail(std::move(sDetail))
{
}

std::wstring CPlaceholderPart::Describe() const
{
    return m_sDetail.empty() ? m_sClass : m_sClass + L" " + m_sDetail;
}

CPlaceholderComponent::CPlaceholderComponent(std::wstring sClass, std::wstring sName, std::wstring sDetail)
    : CPlaceholderPart(std::move(sClass), std::move(sDetail)), m_sName(std::move(sName))
{
}

void AppendCodeFormat(const std::shared_ptr<ISynxDocument>& pDocument, const std::wstring& sFormat)
{
    std::unique_ptr<ICodeFormaterHandler> pHandler;
    if (sFormat == L"CPHPCodeFormat")
        pHandler = std::make_unique<CPHPCodeFormat>(pDocument.get());
    else if (sFormat == L"CXMLCodeFormat")
        pHandler = std::make_unique<CXMLCodeFormat>(pDocument.get());
    else if (sFormat == L"CHTMLCodeFormat")
        pHandler = std::make_unique<CHTMLCodeFormat>(pDocument.get());
    if (pHandler)
        pDocument->GetCodeFormater()->AddHandler(std::move(pHandler));
}

std::vector<std::wstring> GetCodeFormats(ISynxDocument* pDocument)
{
    std::vector<std::wstring> aFormats;
    if (auto* pFormater = dynamic_cast<CCodeFormater*>(pDocument->GetCodeFormater()))
        for (const auto& pHandler : pFormater->GetHandlers())
        {
            // The HTML handler is an XML one too: asked first.
            if (dynamic_cast<CHTMLCodeFormat*>(pHandler.get()))
                aFormats.push_back(L"CHTMLCodeFormat");
            else if (dynamic_cast<CXMLCodeFormat*>(pHandler.get()))
                aFormats.push_back(L"CXMLCodeFormat");
            else if (dynamic_cast<CPHPCodeFormat*>(pHandler.get()))
                aFormats.push_back(L"CPHPCodeFormat");
        }
    return aFormats;
}

} // namespace QM::SyntaxParser
