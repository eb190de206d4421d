#include "Plugins/Drupal/Components/DrupalRegionConsumer.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Logger/Logger.h"


namespace Drupal
{

using QM::SyntaxParser::SStateRegion;

CDrupalRegionConsumer::~CDrupalRegionConsumer()
{
    if (m_pDispatcher)
        m_pDispatcher->Remove(this);
}

std::wstring_view CDrupalRegionConsumer::TextView(const SStateRegion& region) const
{
    if (!m_pReader)
        return {};
    return m_text.Of(m_pReader, region);
}

bool CDrupalRegionConsumer::EndsWith(const SStateRegion& region, wchar_t c) const
{
    // The last character alone: a bracket's region holds the blanks before it. A region that
    // ends at a line's start ends with the line feed before it.
    if (region.m_ptEnd.x < 1)
        return c == L'\n' && region.m_ptEnd.y > region.m_ptStart.y;
    if (!m_pReader)
        return false;
    const std::wstring_view sLast =
        m_text.Of(m_pReader, TPoint(region.m_ptEnd.x - 1, region.m_ptEnd.y), region.m_ptEnd);
    return sLast.size() == 1 && sLast[0] == c;
}

bool CDrupalRegionConsumer::TextIs(const SStateRegion& region, std::wstring_view sLower) const
{
    // Most names differ in length: the text is read only for those of the right one.
    if (region.m_ptStart.y != region.m_ptEnd.y || region.m_ptEnd.x - region.m_ptStart.x < static_cast<int>(sLower.size()))
        return false;
    const std::wstring_view sText = TextView(region);
    std::size_t nStart = 0;
    while (nStart < sText.size() && (sText[nStart] == L' ' || sText[nStart] == L'\t' || sText[nStart] == L'$'))
        ++nStart;
    if (sText.size() - nStart != sLower.size())
        return false;
    return EndsWithLower(sText.substr(nStart), sLower);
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

void CDrupalRegionDispatcher::Hear(const QM::SyntaxParser::SStateRegion& region, EPhpRegion eKind)
{
    // The kinds waited for gathered on the way (one that throws is off the delivery, its kinds
    // with it).
    const TKinds bit = KindBit(eKind);
    TKinds wanted = 0;
    ForEachTaking(
        [&](CDrupalRegionConsumer& consumer)
        {
            if ((consumer.m_wants & bit) != 0)
            {
                consumer.OnKindRegion(region, eKind);
                consumer.m_wants = consumer.Wants();
            }
            wanted |= consumer.m_wants;
        });
    m_wanted = wanted;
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
