#include "Synx/Components/SynxDocument/Factories/Placeholders.h"

#include <map>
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

namespace
{

struct SFormats
{
    std::weak_ptr<ISynxDocument> pDocument;
    std::vector<std::wstring> aFormats;
};

// By document address; an entry whose document is gone is dropped before the address is used
// again, so a new document never sees the formats of an old one.
std::map<const ISynxDocument*, SFormats>& Formats()
{
    static std::map<const ISynxDocument*, SFormats> s_formats;
    return s_formats;
}

void DropExpired()
{
    auto& formats = Formats();
    for (auto it = formats.begin(); it != formats.end();)
        it = it->second.pDocument.expired() ? formats.erase(it) : std::next(it);
}

} // namespace

void AppendCodeFormat(const std::shared_ptr<ISynxDocument>& pDocument, const std::wstring& sFormat)
{
    DropExpired();
    SFormats& entry = Formats()[pDocument.get()];
    entry.pDocument = pDocument;
    entry.aFormats.push_back(sFormat);
}

std::vector<std::wstring> GetCodeFormats(const ISynxDocument* pDocument)
{
    DropExpired();
    const auto it = Formats().find(pDocument);
    return it == Formats().end() ? std::vector<std::wstring>() : it->second.aFormats;
}

} // namespace QM::SyntaxParser
