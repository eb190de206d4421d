#include "Plugins/Drupal/Components/DrupalRegionConsumer.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Logger/Logger.h"

#include <cwctype>

namespace Drupal
{

using QM::SyntaxParser::SStateRegion;

CDrupalRegionConsumer::~CDrupalRegionConsumer()
{
    if (m_pDispatcher)
        m_pDispatcher->Remove(this);
}

std::wstring CDrupalRegionConsumer::Text(const SStateRegion& region) const
{
    if (!m_pReader)
        return {};
    return m_pReader->GetTextRange(region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x, region.m_ptEnd.y);
}

bool CDrupalRegionConsumer::EndsWith(const SStateRegion& region, wchar_t c) const
{
    // The last character alone: a bracket's region holds the blanks before it. A region that
    // ends at a line's start ends with the line feed before it.
    if (region.m_ptEnd.x < 1)
        return c == L'\n' && region.m_ptEnd.y > region.m_ptStart.y;
    if (!m_pReader)
        return false;
    const std::wstring sLast =
        m_pReader->GetTextRange(region.m_ptEnd.x - 1, region.m_ptEnd.y, region.m_ptEnd.x, region.m_ptEnd.y);
    return sLast.size() == 1 && sLast[0] == c;
}

bool CDrupalRegionConsumer::TextIs(const SStateRegion& region, std::wstring_view sLower) const
{
    // Most names differ in length: the text is read only for those of the right one.
    if (region.m_ptStart.y != region.m_ptEnd.y || region.m_ptEnd.x - region.m_ptStart.x < static_cast<int>(sLower.size()))
        return false;
    std::wstring sText = Text(region);
    const std::size_t nStart = sText.find_first_not_of(L" \t$");
    if (nStart == std::wstring::npos || sText.size() - nStart != sLower.size())
        return false;
    for (std::size_t i = 0; i < sLower.size(); ++i)
        if (static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(sText[nStart + i]))) != sLower[i])
            return false;
    return true;
}

// ---- the dispatcher -------------------------------------------------------------------------

CDrupalRegionDispatcher::CDrupalRegionDispatcher(const CPhpRegionKinds& kinds,
                                                 std::shared_ptr<QM::SyntaxParser::IReader> pReader,
                                                 std::shared_ptr<QM::SyntaxParser::IParser> pParser)
    : m_kinds(kinds), m_pReader(std::move(pReader)), m_pParser(std::move(pParser))
{
    if (m_pParser)
        m_pParser->AddEndConsumer(this);
}

CDrupalRegionDispatcher::~CDrupalRegionDispatcher()
{
    if (m_pParser)
        m_pParser->RemoveEndConsumer(this);
}

void CDrupalRegionDispatcher::Add(CDrupalRegionConsumer* pConsumer)
{
    pConsumer->KeepReader(m_pReader);
    m_aConsumers.push_back(pConsumer);
}

void CDrupalRegionDispatcher::Remove(CDrupalRegionConsumer* pConsumer)
{
    std::erase(m_aConsumers, pConsumer);
    std::erase(m_aTaking, pConsumer);
}

template <class F> void CDrupalRegionDispatcher::ForEachTaking(F&& fn)
{
    for (std::size_t i = 0; i < m_aTaking.size();)
    {
        CDrupalRegionConsumer* pConsumer = m_aTaking[i];
        try
        {
            fn(*pConsumer);
            ++i;
            continue;
        }
        catch (const QM::Base::CException& e)
        {
            QM::Log::CMessageWriter(e.GetFile(), e.GetLine(), pConsumer->GetHandlerName() + L": " + e.GetMessage());
        }
        catch (const std::exception& e)
        {
            QM::Log::CExceptionWriter(__FILE__, __LINE__, std::string("Drupal region consumer: ") + e.what());
        }
        m_aTaking.erase(m_aTaking.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool CDrupalRegionDispatcher::OnParseBegin(const QM::SyntaxParser::SChangedRange& change,
                                           std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (pReader)
        m_pReader = pReader;
    m_aTaking = m_aConsumers;
    std::vector<CDrupalRegionConsumer*> aTook;
    ForEachTaking(
        [&](CDrupalRegionConsumer& consumer)
        {
            if (consumer.OnParseBegin(change, pReader))
                aTook.push_back(&consumer);
        });
    m_aTaking = std::move(aTook);
    for (CDrupalRegionConsumer* pConsumer : m_aTaking)
        pConsumer->m_wants = pConsumer->Wants();
    NoteWants();
    return !m_aTaking.empty();
}

void CDrupalRegionDispatcher::NoteWants()
{
    m_wanted = 0;
    for (const CDrupalRegionConsumer* pConsumer : m_aTaking)
        m_wanted |= pConsumer->m_wants;
}

bool CDrupalRegionDispatcher::OnRegion(const QM::SyntaxParser::SStateRegion& region)
{
    // The kind once for all of them; most regions are of a kind none waits for.
    const EPhpRegion eKind = m_kinds.Of(region.m_pRegion);
    const TKinds bit = KindBit(eKind);
    if ((m_wanted & bit) == 0)
        return false;
    ForEachTaking(
        [&](CDrupalRegionConsumer& consumer)
        {
            if ((consumer.m_wants & bit) == 0)
                return;
            consumer.OnKindRegion(region, eKind);
            consumer.m_wants = consumer.Wants();
        });
    NoteWants();
    return false;
}

void CDrupalRegionDispatcher::OnParseEnd()
{
    ForEachTaking([](CDrupalRegionConsumer& consumer) { consumer.OnParseEnd(); });
}

void CDrupalRegionDispatcher::OnParseDone()
{
    ForEachTaking([](CDrupalRegionConsumer& consumer) { consumer.OnParseDone(); });
}

void AttachToDocument(QM::SyntaxParser::ISynxDocument& document, const std::shared_ptr<CDrupalRegionConsumer>& pConsumer)
{
    std::shared_ptr<CDrupalRegionDispatcher> pDispatcher;
    for (const auto& pComponent : document.GetComponents(L"CDrupalRegionDispatcher"))
        if ((pDispatcher = std::dynamic_pointer_cast<CDrupalRegionDispatcher>(pComponent)))
            break;
    if (!pDispatcher)
    {
        auto pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(document.GetComponent(L"IReader"));
        auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(document.GetComponent(L"IParser"));
        pDispatcher = std::make_shared<CDrupalRegionDispatcher>(pConsumer->m_kinds, pReader, pParser);
        document.AddComponent(pDispatcher);
    }
    pDispatcher->Add(pConsumer.get());
    pConsumer->m_pDispatcher = pDispatcher;
    document.AddComponent(pConsumer);
}

} // namespace Drupal
