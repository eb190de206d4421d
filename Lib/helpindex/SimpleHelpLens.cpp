#include "Lib/helpindex/SimpleHelpLens.h"

#include "Lib/xml/XmlStrictReader.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Heap.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <functional>
#include <string>

namespace QM::DynHelp
{

void CSimpleHelpLens::Init(QM::SDK::IApplication* pApp)
{
    if (IHelpLensSettings* pSettings = GetSettings())
        pSettings->AddPreferences(pApp);
    LoadIndex();
}

namespace
{
// Measured over the shipped indexes: 3.7 to 5.1 bytes of table a byte of index.
constexpr std::size_t kTableBytesPerIndexByte = 4;
} // namespace

void CSimpleHelpLens::LoadIndex()
{
    m_bReading = true;
    try
    {
        try
        {
            const auto nFile = static_cast<std::size_t>(Win::GetFileSize(GetIndexFile()));
            // Room for more topics than the file can hold (none of ours is under 32 bytes): the
            // list never moves, and the room it does not fill is never touched.
            m_aRead.reserve(nFile / 32);
            // The table takes about four bytes for each byte of its index (the texts widened to
            // four-byte characters, and each topic's nodes): its pages, faulted in one by one as
            // they were first written, cost a third of the reading. Made present after the list
            // has its room, whose part left unfilled is not to be.
            Win::ReserveThreadHeapPresent(nFile * kTableBytesPerIndexByte);
        }
        catch (const std::exception&)
        {
            // The reading names the fault.
        }
        // Our indexes are written in the plain form the strict reader takes, in one reading;
        // anything else goes to libxml2 just the same, once what was heard is forgotten.
        m_sourcesBefore = m_sources;
        m_sClassBefore = m_sCurrentClass;
        QM::XML::ParseWrittenXmlFile(GetIndexFile(), this, [this] { ForgetReading(); });
    }
    catch (...)
    {
        // The topics read before the fault stay.
        MoveReadTopicsToTable();
        throw;
    }
    MoveReadTopicsToTable();
}

void CSimpleHelpLens::ForgetReading()
{
    m_aRead.clear();
    m_sReadKeys.clear();
    m_aReadKeyEnds.clear();
    m_sources = m_sourcesBefore;
    m_sCurrentClass = m_sClassBefore;
}

void CSimpleHelpLens::MoveReadTopicsToTable()
{
    m_bReading = false;
    std::vector<std::pair<std::wstring, SHelpTopic>> aRead;
    aRead.swap(m_aRead);
    std::string sKeys;
    sKeys.swap(m_sReadKeys);
    std::vector<std::uint32_t> aKeyEnds;
    aKeyEnds.swap(m_aReadKeyEnds);
    const std::size_t nRead = aRead.size();
    if (nRead == 0)
        return;
    // The keys are compared in UTF-8, one after another in one string (the order of their
    // bytes is the order of their characters): looking at keys each in memory of its own was
    // most of the time a sort took.
    const auto Key = [&sKeys, &aKeyEnds](std::uint32_t i) {
        const std::uint32_t nFrom = i == 0 ? 0 : aKeyEnds[i - 1];
        return std::string_view(sKeys.data() + nFrom, aKeyEnds[i] - nFrom);
    };
    const auto Insert = [&](std::uint32_t i) {
        // In key order, each after all the table holds of its key: the end is the place
        // whenever the table held no greater key, found without a search.
        const auto it = m_topics.emplace_hint(m_topics.end(), std::move(aRead[i].first), std::move(aRead[i].second));
        if (i == nRead - 1)
            m_current = it;
    };
    m_bHasCurrent = true;
    // An index in name order goes in as it stands.
    std::uint32_t nAt = 1;
    while (nAt < nRead && !(Key(nAt) < Key(nAt - 1)))
        ++nAt;
    if (nAt == nRead)
    {
        for (std::uint32_t i = 0; i < nRead; ++i)
            Insert(i);
        return;
    }
    // Each key's topics in file order, chained from its first (an open-addressed table of the
    // keys' first topics finds it); then the keys in order. Names repeat (a method of many
    // classes): the keys sorted are fewer than the topics.
    constexpr std::uint32_t kEnd = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> aNext(nRead, kEnd);
    std::vector<std::uint32_t> aFirst;
    std::vector<std::uint32_t> aLast;
    {
        std::size_t nSlots = 16;
        while (nSlots < 2 * nRead)
            nSlots *= 2;
        std::vector<std::uint32_t> aSlots(nSlots, kEnd); // a group's number
        const std::hash<std::string_view> hash;
        for (std::uint32_t i = 0; i < nRead; ++i)
        {
            const std::string_view sKey = Key(i);
            std::size_t nSlot = hash(sKey) & (nSlots - 1);
            while (aSlots[nSlot] != kEnd && Key(aFirst[aSlots[nSlot]]) != sKey)
                nSlot = (nSlot + 1) & (nSlots - 1);
            if (aSlots[nSlot] == kEnd)
            {
                aSlots[nSlot] = static_cast<std::uint32_t>(aFirst.size());
                aFirst.push_back(i);
                aLast.push_back(i);
            }
            else
            {
                std::uint32_t& nLast = aLast[aSlots[nSlot]];
                aNext[nLast] = i;
                nLast = i;
            }
        }
    }
    // Sorted by their first eight bytes as a number, most keys told apart by it alone; the whole
    // keys only where those are equal. No key holds a zero byte (XML carries no U+0000), so one
    // shorter than eight bytes, padded with zeros, comes before every longer key it begins.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> aOrder;
    aOrder.reserve(aFirst.size());
    for (const std::uint32_t nFirst : aFirst)
    {
        const std::string_view sKey = Key(nFirst);
        std::uint64_t nPrefix = 0;
        for (std::size_t i = 0; i < 8; ++i)
            nPrefix = (nPrefix << 8) | (i < sKey.size() ? static_cast<unsigned char>(sKey[i]) : 0u);
        aOrder.emplace_back(nPrefix, nFirst);
    }
    std::sort(aOrder.begin(), aOrder.end(),
              [&Key](const std::pair<std::uint64_t, std::uint32_t>& a, const std::pair<std::uint64_t, std::uint32_t>& b)
              {
                  if (a.first != b.first)
                      return a.first < b.first;
                  return Key(a.second) < Key(b.second);
              });
    for (const auto& [nPrefix, nFirst] : aOrder)
        for (std::uint32_t i = nFirst; i != kEnd; i = aNext[i])
            Insert(i);
}

namespace
{

// The key of a topic: its name lower-cased. Index names are ASCII nearly always, lowered where
// they lie; the rare other one goes through the layer's lowering.
std::wstring LowerKey(std::string_view sUtf8)
{
    std::wstring sKey;
    QM::XML::AppendAttributeValue(sUtf8, sKey);
    bool bAscii = true;
    for (wchar_t& ch : sKey)
    {
        if (ch >= L'A' && ch <= L'Z')
            ch = static_cast<wchar_t>(ch + (L'a' - L'A'));
        else if (ch >= 0x80)
            bAscii = false;
    }
    // Not one conditional expression: its lowered arm would make the other a copy of the key.
    if (!bAscii)
        return Win::ToLowerCase(sKey);
    return sKey;
}

std::wstring Decode(std::string_view sUtf8)
{
    std::wstring s;
    QM::XML::AppendAttributeValue(sUtf8, s);
    return s;
}

} // namespace

void CSimpleHelpLens::AddTopic(std::string_view sName, std::wstring sDisplay, std::string_view sLocation)
{
    SHelpTopic topic;
    topic.m_sDisplay = std::move(sDisplay);
    if (!sLocation.empty())
        topic.m_links.emplace(std::wstring(), Decode(sLocation));
    if (m_bReading)
    {
        std::wstring sKey = LowerKey(sName);
        // Its UTF-8 for the sort at the end (an ASCII key byte for byte).
        if (std::all_of(sKey.begin(), sKey.end(), [](wchar_t ch) { return ch >= 0 && ch < 0x80; }))
        {
            // Narrowed in place: appending the wide range made a narrow copy of it first.
            const std::size_t nFrom = m_sReadKeys.size();
            m_sReadKeys.resize(nFrom + sKey.size());
            for (std::size_t i = 0; i < sKey.size(); ++i)
                m_sReadKeys[nFrom + i] = static_cast<char>(sKey[i]);
        }
        else
            m_sReadKeys += Win::ToUtf8(sKey);
        m_aReadKeyEnds.push_back(static_cast<std::uint32_t>(m_sReadKeys.size()));
        m_aRead.emplace_back(std::move(sKey), std::move(topic));
        return;
    }
    // After its equals.
    m_current = m_topics.emplace_hint(m_topics.end(), LowerKey(sName), std::move(topic));
    m_bHasCurrent = true;
}

SHelpTopic* CSimpleHelpLens::CurrentTopic()
{
    if (!m_aRead.empty())
        return &m_aRead.back().second;
    return m_bHasCurrent ? &m_current->second : nullptr;
}

std::wstring CSimpleHelpLens::ClassTopicDisplay(const std::wstring& sClass, std::string_view,
                                                std::string_view sDispNameUtf8)
{
    // Made as large as it gets at once (no byte gives more than one character).
    std::wstring sDisplay;
    sDisplay.reserve(sClass.size() + 2 + sDispNameUtf8.size());
    sDisplay += sClass;
    sDisplay += L"::";
    QM::XML::AppendAttributeValue(sDispNameUtf8, sDisplay);
    return sDisplay;
}

QM::XML::IXmlElementHandler* CSimpleHelpLens::OnElementStart(const QM::XML::SXmlElement& element)
{
    // Compared as views: their sizes first, no length of a literal counted at every element.
    using namespace std::string_view_literals;
    const std::wstring& sElement = element.m_sName;
    if (sElement == L"topic"sv)
    {
        std::wstring sDisplay;
        if (!m_sCurrentClass.empty())
            sDisplay = ClassTopicDisplay(m_sCurrentClass, element.GetUtf8Attribute(L"name"sv),
                                         element.GetUtf8Attribute(L"dispname"sv));
        else
            QM::XML::AppendAttributeValue(element.GetUtf8Attribute(L"dispname"sv), sDisplay);
        AddTopic(element.GetUtf8Attribute(L"name"sv), std::move(sDisplay), element.GetUtf8Attribute(L"location"sv));
    }
    else if (sElement == L"link"sv)
    {
        // A link before any topic has nothing to belong to.
        if (SHelpTopic* pCurrent = CurrentTopic())
            pCurrent->m_links.emplace(Decode(element.GetUtf8Attribute(L"name"sv)),
                                              Decode(element.GetUtf8Attribute(L"location"sv)));
    }
    else if (sElement == L"class"sv || sElement == L"interface"sv)
    {
        // An end tag does not reset the class: topics after it keep its prefix.
        const std::string_view sName = element.GetUtf8Attribute(L"name"sv);
        m_sCurrentClass = Decode(sName);
        AddTopic(sName, m_sCurrentClass + L" " + sElement, element.GetUtf8Attribute(L"location"sv));
    }
    else if (sElement == L"root"sv)
    {
        m_sources.emplace(Decode(element.GetUtf8Attribute(L"dispname"sv)), Decode(element.GetUtf8Attribute(L"name"sv)));
    }
    return this;
}

void CSimpleHelpLens::FindTopics(const std::wstring& sWord, std::vector<SHelpPage>& pages,
                                 const std::wstring& sContext)
{
    auto [itBegin, itEnd] = m_topics.equal_range(Win::ToLowerCase(sWord));
    if (itBegin == itEnd)
        return;
    const std::wstring sContextLower = Win::ToLowerCase(sContext);
    const std::wstring sDotted = sContextLower + L"." + sWord;
    const std::wstring sScoped = sContextLower + L"::" + sWord;
    const std::wstring sScopedSpace = sScoped + L" ";
    for (auto it = itBegin; it != itEnd; ++it)
    {
        const SHelpTopic& topic = it->second;
        if (!sContext.empty())
        {
            const std::wstring sDisplay = Win::ToLowerCase(topic.m_sDisplay);
            if (sDisplay != sDotted && sDisplay != sScoped && !sDisplay.starts_with(sScopedSpace))
                continue;
        }
        pages.push_back(SHelpPage{topic.m_sDisplay + GetTitle(), MakeTopicUrl(sWord, topic)});
    }
}

std::wstring CSimpleHelpLens::GetTopicUrl(std::wstring sWord, std::wstring sCaption)
{
    const std::wstring sCaptionLower = Win::ToLowerCase(sCaption);
    auto [itBegin, itEnd] = m_topics.equal_range(Win::ToLowerCase(sWord));
    for (auto it = itBegin; it != itEnd; ++it)
    {
        if (sCaptionLower.starts_with(Win::ToLowerCase(it->second.m_sDisplay)))
            return MakeTopicUrl(sWord, it->second);
    }
    return {};
}

} // namespace QM::DynHelp
