#include "Synx/Components/SynxDocument/Factories/Placeholders.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/SynxDocument/CodeFormater.h"

#include <utility>

namespace QM::SyntaxParser
{

CPlaceholderComponent::CPlaceholderComponent(std::wstring sClass, std::wstring sName, std::wstring sDetail)
    : m_sClass(std::move(sClass)), m_sName(std::move(sName)), m_sDetail(std::move(sDetail))
{
}

std::wstring CPlaceholderComponent::Describe() const
{
    return m_sDetail.empty() ? m_sClass : m_sClass + L" " + m_sDetail;
}

void AppendCodeFormat(const std::shared_ptr<ISynxDocument>& pDocument, const std::wstring& sFormat)
{
    pDocument->GetCodeFormater()->AddHandler(std::make_unique<CPlaceholderFormat>(sFormat));
}

std::vector<std::wstring> GetCodeFormats(ISynxDocument* pDocument)
{
    std::vector<std::wstring> aFormats;
    if (auto* pFormater = dynamic_cast<CCodeFormater*>(pDocument->GetCodeFormater()))
        for (const auto& pHandler : pFormater->GetHandlers())
            if (auto* pFormat = dynamic_cast<CPlaceholderFormat*>(pHandler.get()))
                aFormats.push_back(pFormat->GetClassName());
    return aFormats;
}

} // namespace QM::SyntaxParser
