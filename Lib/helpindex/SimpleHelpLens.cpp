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
// The room made present before the reading, a byte of index each: the topics' texts widened to
// four-byte characters with their link nodes, and the nodes and keys the table then adds (the
// whole table takes 4.1 to 6.3 bytes a byte of the shipped indexes and of a framework's 100,000
// topics; the file itself is mapped, not read into the heap). The nodes have room of their own, taken
// from what is left of this or beyond it, once their number is known.
constexpr std::size_t kReadBytesPerIndexByte = 5;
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
            // What it fills lies in large pages, where the system gives them.
            m_aRead.reserve(nFile / 32);
            Win::AskLargePages(m_aRead.data(), m_aRead.capacity() * sizeof(SHelpTopic));
            // Their pages, faulted in one by one as they were first written, cost a third of the
            // reading, and making them present in small pages still a fifth (a framework's
            // 100,000 topics: 66 MB). Made present after the list has its room, whose end left
            // unfilled is not to be.
            Win::ReserveThreadHeapPresentInLargePages(nFile * kReadBytesPerIndexByte);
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

namespace
{

// The keys of the read topics in UTF-8, one after another in one string (the order of their bytes
// is the order of their characters), and where each ends: looking at keys each in memory of its
// own was most of the time a sort took.
struct SReadKeys
{
    const std::string& sKeys;
    const std::vector<std::uint32_t>& aEnds;

    std::string_view operator()(std::uint32_t i) const
    {
        const std::uint32_t nFrom = i == 0 ? 0 : aEnds[i - 1];
        return std::string_view(sKeys.data() + nFrom, aEnds[i] - nFrom);
    }
};

// The read topics' numbers in key order, those of one key in file order.
void SequenceByKey(const SReadKeys& Key, std::vector<std::uint32_t>& aSequence)
{
    const std::size_t nRead = Key.aEnds.size();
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
            aSequence.push_back(i);
}

// A key as the table holds it: ASCII widened where it lies, any other through the layer's
// conversion (the UTF-8 was made from the wide key, so it gives back the same characters).
std::wstring WideKey(std::string_view sUtf8)
{
    if (!std::all_of(sUtf8.begin(), sUtf8.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
        return Win::FromUtf8(sUtf8);
    std::wstring sKey(sUtf8.size(), L'\0');
    for (std::size_t i = 0; i < sUtf8.size(); ++i)
        sKey[i] = static_cast<wchar_t>(sUtf8[i]);
    return sKey;
}

} // namespace

void CSimpleHelpLens::MoveReadTopicsToTable()
{
    m_bReading = false;
    std::vector<SHelpTopic> aRead;
    aRead.swap(m_aRead);
    // Its block goes back to the heap with this reading (LoadIndex asked large pages for it).
    struct SLeave
    {
        std::vector<SHelpTopic>& a;
        ~SLeave() { Win::LeaveLargePages(a.data(), a.capacity() * sizeof(SHelpTopic)); }
    } leave{aRead};
    std::string sKeys;
    sKeys.swap(m_sReadKeys);
    std::vector<std::uint32_t> aKeyEnds;
    aKeyEnds.swap(m_aReadKeyEnds);
    const std::size_t nRead = aRead.size();
    if (nRead == 0)
        return;
    const SReadKeys Key{sKeys, aKeyEnds};
    // The read topics in the order they go to the table.
    std::vector<std::uint32_t> aSequence;
    aSequence.reserve(nRead);
    // An index in name order goes in as it stands.
    std::uint32_t nAt = 1;
    while (nAt < nRead && !(Key(nAt) < Key(nAt - 1)))
        ++nAt;
    if (nAt == nRead)
    {
        for (std::uint32_t i = 0; i < nRead; ++i)
            aSequence.push_back(i);
    }
    else
        SequenceByKey(Key, aSequence);
    // The table's nodes and the keys' characters are made now, and their size is known closely
    // (a node's topic, its links to its neighbours and the heap's header; four bytes at most a
    // byte of a key): made present at once, they are not faulted in page by page.
    constexpr std::size_t kNodeBytes = sizeof(THelpTopics::value_type) + 4 * sizeof(void*) + 16;
    Win::ReserveThreadHeapPresentInLargePages(nRead * kNodeBytes + sKeys.size() * sizeof(wchar_t));
    // Each topic is read once more here, in key order, which is no order of the list: its
    // entry and its link's node (moving the links relinks that node) are fetched some topics
    // ahead, or every topic waits for memory twice.
    constexpr std::size_t kAhead = 8;
    const auto FetchEntry = [&aRead](std::uint32_t i) {
        const char* p = reinterpret_cast<const char*>(&aRead[i]);
        __builtin_prefetch(p, 1);
        __builtin_prefetch(p + sizeof(SHelpTopic) - 1, 1);
    };
    const auto FetchLinks = [&aRead](std::uint32_t i) {
        const auto& links = aRead[i].m_links;
        if (!links.empty())
            __builtin_prefetch(&*links.begin(), 1);
    };
    for (std::size_t k = 0; k < std::min(2 * kAhead, nRead); ++k)
        FetchEntry(aSequence[k]);
    for (std::size_t k = 0; k < std::min(kAhead, nRead); ++k)
        FetchLinks(aSequence[k]);
    for (std::size_t k = 0; k < nRead; ++k)
    {
        if (k + 2 * kAhead < nRead)
            FetchEntry(aSequence[k + 2 * kAhead]);
        if (k + kAhead < nRead)
            FetchLinks(aSequence[k + kAhead]);
        const std::uint32_t i = aSequence[k];
        // In key order, each after all the table holds of its key: the end is the place
        // whenever the table held no greater key, found without a search.
        const auto it = m_topics.emplace_hint(m_topics.end(), WideKey(Key(i)), std::move(aRead[i]));
        if (i == nRead - 1)
            m_current = it;
    }
    m_bHasCurrent = true;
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
    const auto Fill = [&](SHelpTopic& topic) {
        topic.m_sDisplay = std::move(sDisplay);
        if (!sLocation.empty())
            topic.m_links.emplace(std::wstring(), Decode(sLocation));
    };
    if (!m_bReading)
    {
        SHelpTopic topic;
        Fill(topic);
        // After its equals.
        m_current = m_topics.emplace_hint(m_topics.end(), LowerKey(sName), std::move(topic));
        m_bHasCurrent = true;
        return;
    }
    // Made where the list keeps it. The list's room lies outside the room made present for the
    // reading (most of it is never filled), so its pages are made present a stretch ahead, not
    // faulted in one by one (8 MB of them for 100,000 topics).
    if (m_aRead.size() % 1024 == 0)
        Win::MakePresent(m_aRead.data() + m_aRead.size(),
                         std::min<std::size_t>(1024, m_aRead.capacity() - m_aRead.size()) * sizeof(SHelpTopic));
    Fill(m_aRead.emplace_back());
    // Only the key's UTF-8, for the sort at the end: a name of plain ASCII (nearly every one) is
    // lowered byte for byte as it is appended, any other lowered as the table's keys are.
    const bool bPlain = std::all_of(sName.begin(), sName.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return b >= 0x20 && b < 0x80 && b != '&';
    });
    if (bPlain)
    {
        const std::size_t nFrom = m_sReadKeys.size();
        m_sReadKeys.resize(nFrom + sName.size());
        char* pTo = m_sReadKeys.data() + nFrom;
        for (const char ch : sName)
            *pTo++ = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + ('a' - 'A')) : ch;
    }
    else
        m_sReadKeys += Win::ToUtf8(LowerKey(sName));
    m_aReadKeyEnds.push_back(static_cast<std::uint32_t>(m_sReadKeys.size()));
}

SHelpTopic* CSimpleHelpLens::CurrentTopic()
{
    if (!m_aRead.empty())
        return &m_aRead.back();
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
