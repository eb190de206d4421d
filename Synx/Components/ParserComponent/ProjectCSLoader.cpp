#include "Synx/Components/ParserComponent/ProjectCSLoader.h"

#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Interface/Base/Exception.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Heap.h"
#include "Win/Process.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <cwchar>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace QM::SyntaxParser
{

namespace
{

constexpr std::wstring_view kTreeNode = L"treenode";

// Members handed to the building thread at a time; a cache of fewer is built
// by the reading thread alone, after the XML.
constexpr std::size_t kBatchMembers = 1024;
// Batches that may wait for the building thread: the reading thread waits
// rather than hold the text of a whole large cache.
constexpr std::size_t kMaxWaitingBatches = 16;

// Room a thread's heap is given to grow into before it makes or appends a batch's members, per
// byte of their texts: the members with their locations, details and tree nodes take about 2
// (over WordPress's cache).
constexpr std::size_t kHeapPerTextByte = 4;

// Room for what judging the files keeps of each (its path twice, in a set and a map).
constexpr std::size_t kJudgedBytesPerFile = 1024;

// Ends the reading of the XML once a member's text has turned out broken.
struct SMemberTextBroken : std::exception
{
    const char* what() const noexcept override { return "A member of the code-structure cache is broken"; }
};

// A whole decimal number (a "-" before it where bSigned) that fits 64 bits; nothing for any
// other text, so that a stamp damaged in the cache never passes for a real one.
std::optional<std::int64_t> ReadWholeNumber(std::wstring_view sText, bool bSigned)
{
    const bool bNegative = bSigned && !sText.empty() && sText[0] == L'-';
    if (bNegative)
        sText.remove_prefix(1);
    if (sText.empty() || sText.size() > 19)
        return std::nullopt;
    std::uint64_t n = 0;
    for (const wchar_t ch : sText)
    {
        if (ch < L'0' || ch > L'9')
            return std::nullopt;
        n = n * 10 + std::uint64_t(ch - L'0');
    }
    // Nineteen digits fit 64 bits without a sign; the value must fit with one.
    if (n > std::uint64_t(INT64_MAX))
        return std::nullopt;
    return bNegative ? -std::int64_t(n) : std::int64_t(n);
}

// A decimal number as the C library reads it (0 when there is none), taken
// as a 32-bit value: checksums at or above 2^31 are stored negative.
std::int32_t ReadInt32(const std::wstring& sText)
{
    const long long n = std::wcstoll(sText.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
}

// The plain reader met what it leaves to the XML reader.
struct SNotPlain : std::exception
{
    const char* what() const noexcept override { return "not of the plain form"; }
};

// An attribute value as the loader hears it, in UTF-8: as libxml2 hands it on, or (bRaw, from
// the plain reader) as the document holds it, its references unread.
void AppendValue(std::string_view sUtf8, bool bRaw, std::wstring& sOut)
{
    if (!bRaw)
        QM::XML::AppendAttributeValue(sUtf8, sOut);
    else if (!QM::XML::AppendRawAttributeValue(sUtf8, sOut))
        throw SNotPlain();
}

// The text of the attribute of the name.
std::wstring Value(const QM::XML::SXmlElement& element, std::wstring_view sName, bool bRaw)
{
    std::wstring sValue;
    AppendValue(element.GetUtf8Attribute(sName), bRaw, sValue);
    return sValue;
}

// Bytes of a cache file read at a time by the plain reader.
constexpr std::size_t kPlainChunk = std::size_t(1) << 18;
// libxml2's own limits without XML_PARSE_HUGE, which the plain reader leaves to it to report.
constexpr int kMostDepth = 256;
constexpr std::size_t kMostValue = 10000000;
constexpr std::size_t kMostName = 199;

bool IsBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
bool IsNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The reader of caches in the form this program writes them, a few times faster than libxml2
// on it (libxml2 reads every value that holds a reference, nearly every member's, a character
// at a time): elements with attributes, blanks between them, and a declaration of XML 1.0 in
// UTF-8. It hears the elements to the loader as the XML reader does, with the values as the
// document holds them. Anything else (a comment, text, a DTD, a name with a prefix, another
// declaration, a document cut short, a value that is not well-formed) ends it with SNotPlain,
// for the XML reader to read the document from its start and judge it.
class CPlainCacheReader
{
public:
    explicit CPlainCacheReader(QM::XML::IXmlElementHandler& handler) : m_handler(handler) {}

    void Read(const std::wstring& sSource, bool bText)
    {
        if (bText)
        {
            m_sBytes = Win::ToUtf8(sSource);
            m_bEnd = true;
        }
        else
        {
            m_file.Open(sSource, Win::CFile::EMode::Read);
            More();
        }
        static constexpr std::string_view kDeclarations[] = {
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
            "<?xml version=\"1.0\"?>"};
        if (std::string_view(m_sBytes).starts_with("<?"))
        {
            std::size_t nEnd = 0;
            const std::string_view sStart(m_sBytes);
            for (const std::string_view sDeclaration : kDeclarations)
                if (sStart.starts_with(sDeclaration))
                    nEnd = sDeclaration.size();
            if (nEnd == 0)
                throw SNotPlain();
            m_nAt = nEnd;
        }
        bool bRootDone = false;
        for (;;)
        {
            SkipBlanks();
            if (m_nAt == m_sBytes.size())
                break;
            if (m_sBytes[m_nAt] != '<' || bRootDone)
                throw SNotPlain();
            const std::size_t nEnd = TagEnd();
            const std::string_view sTag = std::string_view(m_sBytes).substr(m_nAt + 1, nEnd - m_nAt - 1);
            m_nAt = nEnd + 1;
            if (!sTag.empty() && sTag[0] == '/')
                EndTag(sTag.substr(1));
            else
                StartTag(sTag);
            bRootDone = m_aOpen.empty();
        }
        if (!bRootDone)
            throw SNotPlain();
    }

private:
    // Reads on, keeping the bytes from m_nAt; false at the end of the file.
    bool More()
    {
        if (m_bEnd)
            return false;
        m_sBytes.erase(0, m_nAt);
        m_nAt = 0;
        const std::size_t nHad = m_sBytes.size();
        m_sBytes.resize(nHad + kPlainChunk);
        const std::size_t nRead = m_file.Read(m_sBytes.data() + nHad, kPlainChunk);
        m_sBytes.resize(nHad + nRead);
        m_bEnd = nRead == 0;
        return nRead != 0;
    }
    void SkipBlanks()
    {
        for (;;)
        {
            while (m_nAt < m_sBytes.size() && IsBlank(m_sBytes[m_nAt]))
                ++m_nAt;
            if (m_nAt < m_sBytes.size() || !More())
                return;
        }
    }
    // The place of the ">" that ends the tag at m_nAt (a ">" in a quoted value does not),
    // reading on as far as needed.
    std::size_t TagEnd()
    {
        for (;;)
        {
            char cQuote = 0;
            for (std::size_t i = m_nAt + 1; i < m_sBytes.size(); ++i)
            {
                const char c = m_sBytes[i];
                if (cQuote)
                {
                    // A value runs to its quote: find it at once.
                    const std::size_t nQuote = m_sBytes.find(cQuote, i);
                    if (nQuote == std::string::npos)
                        break;
                    i = nQuote;
                    cQuote = 0;
                }
                else if (c == '"' || c == '\'')
                    cQuote = c;
                else if (c == '>')
                    return i;
                else if (c == '<')
                    throw SNotPlain();
            }
            if (m_sBytes.size() - m_nAt > kMostValue || !More())
                throw SNotPlain();
        }
    }
    static std::string_view Name(std::string_view sTag, std::size_t& nAt)
    {
        const std::size_t nFrom = nAt;
        if (nAt >= sTag.size() || !IsNameStart(sTag[nAt]))
            throw SNotPlain();
        while (nAt < sTag.size() && IsNameChar(sTag[nAt]))
            ++nAt;
        if (nAt - nFrom > kMostName)
            throw SNotPlain();
        return sTag.substr(nFrom, nAt - nFrom);
    }
    static bool SkipBlanks(std::string_view sTag, std::size_t& nAt)
    {
        const std::size_t nFrom = nAt;
        while (nAt < sTag.size() && IsBlank(sTag[nAt]))
            ++nAt;
        return nAt > nFrom;
    }
    static void SetName(std::wstring& sOut, std::string_view sName)
    {
        if (sOut.size() == sName.size() && std::equal(sName.begin(), sName.end(), sOut.begin()))
            return;
        sOut.assign(sName.begin(), sName.end());
    }

    void StartTag(std::string_view sTag)
    {
        std::size_t nAt = 0;
        const std::string_view sName = Name(sTag, nAt);
        SetName(m_element.m_sName, sName);
        m_element.m_aUtf8Values.clear();
        std::size_t nAttributes = 0;
        bool bEmpty = false;
        for (;;)
        {
            const bool bBlank = SkipBlanks(sTag, nAt);
            if (nAt == sTag.size())
                break;
            if (sTag[nAt] == '/' && nAt + 1 == sTag.size())
            {
                bEmpty = true;
                break;
            }
            // Attributes stand apart; a name of the "xml" kind means more than its value.
            if (!bBlank)
                throw SNotPlain();
            const std::string_view sAttribute = Name(sTag, nAt);
            if (sAttribute.starts_with("xml"))
                throw SNotPlain();
            SkipBlanks(sTag, nAt);
            if (nAt == sTag.size() || sTag[nAt] != '=')
                throw SNotPlain();
            ++nAt;
            SkipBlanks(sTag, nAt);
            if (nAt == sTag.size() || (sTag[nAt] != '"' && sTag[nAt] != '\''))
                throw SNotPlain();
            const std::size_t nClose = sTag.find(sTag[nAt], nAt + 1);
            if (nClose == std::string_view::npos)
                throw SNotPlain();
            const std::string_view sValue = sTag.substr(nAt + 1, nClose - nAt - 1);
            nAt = nClose + 1;
            if (sValue.size() > kMostValue)
                throw SNotPlain();
            for (std::size_t i = 0; i < nAttributes; ++i)
                if (m_aNames[i] == sAttribute)
                    throw SNotPlain();
            if (nAttributes == m_element.m_aAttributes.size())
            {
                m_element.m_aAttributes.emplace_back();
                m_aNames.emplace_back();
            }
            SetName(m_element.m_aAttributes[nAttributes].first, sAttribute);
            m_aNames[nAttributes].assign(sAttribute);
            m_element.m_aUtf8Values.push_back(sValue);
            ++nAttributes;
        }
        m_element.m_aAttributes.resize(nAttributes);
        m_aNames.resize(nAttributes);
        if (static_cast<int>(m_aOpen.size()) >= kMostDepth)
            throw SNotPlain();
        m_aOpen.emplace_back(sName);
        m_element.m_nDepth = static_cast<int>(m_aOpen.size());
        m_handler.OnElementStart(m_element);
        if (bEmpty)
            End();
    }
    void EndTag(std::string_view sTag)
    {
        std::size_t nAt = 0;
        const std::string_view sName = Name(sTag, nAt);
        SkipBlanks(sTag, nAt);
        if (nAt != sTag.size() || m_aOpen.empty() || m_aOpen.back() != sName)
            throw SNotPlain();
        End();
    }
    void End()
    {
        SetName(m_end.m_sName, m_aOpen.back());
        m_end.m_nDepth = static_cast<int>(m_aOpen.size());
        m_aOpen.pop_back();
        m_handler.OnElementEnd(m_end);
    }

    QM::XML::IXmlElementHandler& m_handler;
    Win::CFile m_file;
    std::string m_sBytes;
    std::size_t m_nAt = 0;
    bool m_bEnd = false;
    // The names of the open elements, innermost last.
    std::vector<std::string> m_aOpen;
    QM::XML::SXmlElement m_element;
    QM::XML::SXmlElement m_end;
    // The attribute names of the element, as its record has them.
    std::vector<std::string> m_aNames;
};

} // namespace

// Member texts in the order of the file (as the XML holds them, in UTF-8),
// each with the place (in the read) of the member it belongs to; and, once
// made, their members, waiting to be appended.
struct CProjectCSLoader::SBatch
{
    std::string sTexts;
    std::vector<std::size_t> aEnds;
    std::vector<std::int64_t> aParents;
    std::vector<CPhpMember> aMembers;
    // Set under the builder's mutex: the members are made (or failed).
    bool bMade = false;
    std::exception_ptr pError;

    std::size_t size() const { return aEnds.size(); }
    void Add(std::string_view sText, std::int64_t nParent)
    {
        sTexts += sText;
        aEnds.push_back(sTexts.size());
        aParents.push_back(nParent);
    }
    std::string_view Text(std::size_t i) const
    {
        const std::size_t nFrom = i == 0 ? 0 : aEnds[i - 1];
        return std::string_view(sTexts).substr(nFrom, aEnds[i] - nFrom);
    }
    // Empty, keeping its room for the next batch.
    void Clear()
    {
        sTexts.clear();
        aEnds.clear();
        aParents.clear();
        aMembers.clear();
        bMade = false;
        pError = nullptr;
    }
};

// Makes members of their texts and appends them to the tree in the order
// they come: on the calling thread, or on threads of its own that take the
// batches as they are handed on. Making a member (decoding its text) is
// most of the work and is done by several threads at once; appending is
// done by one at a time, batch after batch in the order they were handed on,
// by whichever thread has made the batch that is next.
class CProjectCSLoader::CBuilder
{
public:
    explicit CBuilder(const std::vector<ISynRegion*>& aRegions)
    {
        for (ISynRegion* pRegion : aRegions)
            m_regions.emplace(RegionText(pRegion), pRegion);
    }
    ~CBuilder() { Finish(); }
    CBuilder(const CBuilder&) = delete;
    CBuilder& operator=(const CBuilder&) = delete;

    // Ready to build a read's members into the tree, of values as libxml2 hands them on or
    // (bRaw) as the document holds them.
    void Start(CTree* pTree, bool bRaw = false)
    {
        m_bRaw = bRaw;
        m_pTree = pTree;
        m_aNodes.clear();
        m_aTop.clear();
        m_pError = nullptr;
        m_pFailure = nullptr;
        m_bFailed.store(false, std::memory_order_relaxed);
    }

    // The member of the text (an attribute's value as the XML holds it),
    // appended below the member at place nParent of the read (-1: "root").
    // A broken text throws CCriticalError.
    void Append(std::string_view sText, std::int64_t nParent)
    {
        SLast last;
        AppendMade(Make(sText, last), nParent);
    }
    // The same for every member of the batch, on this thread.
    void Build(SBatch& batch)
    {
        MakeAll(batch);
        AppendAll(batch);
    }

    bool IsRunning() const { return !m_aThreads.empty(); }
    // Gives the batch to the building threads, which the first batch starts,
    // and answers an empty one to fill next.
    std::unique_ptr<SBatch> Hand(std::unique_ptr<SBatch> pBatch)
    {
        if (m_aThreads.empty())
        {
            m_bClosed = false;
            // Making the members takes the makers longer than the XML takes
            // the reader: four where there are processors for them, two on a
            // machine of four, one where there is no second processor.
            const unsigned nProcessors = Win::UsableProcessorCount();
            const unsigned nThreads = nProcessors >= 8 ? 4 : nProcessors >= 4 ? 2 : 1;
            for (unsigned i = 0; i < nThreads; ++i)
                m_aThreads.emplace_back([this] { Run(); });
        }
        std::unique_ptr<SBatch> pNext;
        {
            std::unique_lock lock(m_mutex);
            // While more batches wait than the makers take next, the reading thread makes the
            // oldest itself instead of reading ahead: the XML takes it less than half the time
            // the members take, and on two processors it would otherwise leave the second one
            // to make them all while it waits at the end.
            while (m_toMake.size() >= m_aThreads.size())
                MakeNext(lock);
            m_cvRoom.wait(lock, [&] { return m_inOrder.size() < kMaxWaitingBatches; });
            m_toMake.push_back(pBatch.get());
            m_inOrder.push_back(std::move(pBatch));
            if (!m_spare.empty())
            {
                pNext = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        m_cvWork.notify_one();
        return pNext ? std::move(pNext) : std::make_unique<SBatch>();
    }
    // Whether a member has turned out broken (the read is to stop).
    bool HasFailed() const { return m_bFailed.load(std::memory_order_relaxed); }

    // Waits until all that was handed on is built; the threads end. False
    // when a member could not be built.
    bool Finish()
    {
        if (!m_aThreads.empty())
        {
            {
                std::unique_lock lock(m_mutex);
                m_bClosed = true;
                m_cvWork.notify_all();
                // The calling thread makes its share of what is left instead of only waiting.
                while (MakeNext(lock))
                {
                }
            }
            for (std::thread& thread : m_aThreads)
                thread.join();
            m_aThreads.clear();
            m_inOrder.clear();
            m_spare.clear();
        }
        return !m_pError;
    }

    // What the first broken member's fault says; empty when there was none.
    std::wstring GetError() const
    {
        if (!m_pError)
            return {};
        try
        {
            std::rethrow_exception(m_pError);
        }
        catch (const QM::Base::CException& e)
        {
            return e.GetMessage();
        }
        catch (const std::exception& e)
        {
            return Win::FromUtf8(e.what());
        }
        catch (...)
        {
        }
        return L"a member of the code-structure cache is broken";
    }

    // The members this read appended directly below "root".
    const std::vector<CNode*>& GetTopAppended() const { return m_aTop; }
    void ForgetAppended()
    {
        m_aTop.clear();
        m_aNodes.clear();
    }

private:
    // The region the last member named (members come in runs of one region, the methods of a
    // class).
    using SRegionCache = const std::pair<const std::wstring, const ISynRegion*>*;
    // What a making thread keeps from one member to the next of a run: the last region and the
    // last file named (a class's members are in its file).
    struct SLast
    {
        SRegionCache region = nullptr;
        CSharedPath file;
    };

    CPhpMember Make(std::string_view sUtf8, SLast& last) const
    {
        thread_local std::wstring s_sText;
        s_sText.clear();
        AppendValue(sUtf8, m_bRaw, s_sText);
        CPhpMember member;
        member.m_pRegion = Resolve(member.ReadText(s_sText, last.file), last.region);
        return member;
    }
    void MakeAll(SBatch& batch) const
    {
        SLast last;
        batch.aMembers.reserve(batch.size());
        for (std::size_t i = 0; i < batch.size(); ++i)
            batch.aMembers.push_back(Make(batch.Text(i), last));
    }
    void AppendMade(CPhpMember&& member, std::int64_t nParent)
    {
        CNode* pParent = nParent < 0 ? m_pTree->GetRoot() : m_aNodes[static_cast<std::size_t>(nParent)];
        CNode* pNode = m_pTree->AppendChild(pParent, std::move(member));
        if (nParent < 0)
            m_aTop.push_back(pNode);
        m_aNodes.push_back(pNode);
    }
    void AppendAll(SBatch& batch)
    {
        for (std::size_t i = 0; i < batch.size(); ++i)
            AppendMade(std::move(batch.aMembers[i]), batch.aParents[i]);
    }

    // Members and their nodes are made a few bytes at a time: the thread's heap is given room
    // for a batch of them at once instead of a change of the memory map every page or two (over
    // WordPress's cache some 2,400 of them on the threads of a read, a tenth of its time).
    static void ReserveRoomFor(const SBatch& batch)
    {
        Win::ReserveThreadHeap(kHeapPerTextByte * batch.sTexts.size());
    }

    void Run()
    {
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            m_cvWork.wait(lock, [&] { return !m_toMake.empty() || m_bClosed; });
            if (!MakeNext(lock))
                return;
        }
    }

    // Makes the oldest batch still to be made, then appends what is ready; false when none is
    // left to make. The lock is held on entry and exit, not while making.
    bool MakeNext(std::unique_lock<std::mutex>& lock)
    {
        if (m_toMake.empty())
            return false;
        SBatch* pBatch = m_toMake.front();
        m_toMake.pop_front();
        lock.unlock();
        // After a broken member the rest is only passed through. A batch passed through carries
        // the fault that stopped the making: it may stand before the broken one in the order (the
        // makers take batches side by side), and its members were never made, so the appending
        // must stop at it rather than append what is not there.
        std::exception_ptr pError;
        if (!HasFailed())
        {
            ReserveRoomFor(*pBatch);
            try
            {
                MakeAll(*pBatch);
            }
            catch (...)
            {
                pError = std::current_exception();
                std::lock_guard failure(m_failureMutex);
                if (!m_pFailure)
                    m_pFailure = pError;
                m_bFailed.store(true, std::memory_order_release);
            }
        }
        else
        {
            std::lock_guard failure(m_failureMutex);
            pError = m_pFailure;
        }
        lock.lock();
        pBatch->pError = pError;
        pBatch->bMade = true;
        AppendReady(lock);
        return true;
    }

    // Appends the batches at the front of the order that are made, unless
    // another thread is at it already (it appends this one too when it comes
    // to it). The lock is held on entry and exit, not while appending.
    void AppendReady(std::unique_lock<std::mutex>& lock)
    {
        if (m_bAppending)
            return;
        m_bAppending = true;
        while (!m_inOrder.empty() && m_inOrder.front()->bMade)
        {
            std::unique_ptr<SBatch> pBatch = std::move(m_inOrder.front());
            m_inOrder.pop_front();
            lock.unlock();
            if (!m_pError)
            {
                m_pError = pBatch->pError;
                if (!m_pError)
                {
                    ReserveRoomFor(*pBatch);
                    AppendAll(*pBatch);
                }
            }
            pBatch->Clear();
            lock.lock();
            m_spare.push_back(std::move(pBatch));
            m_cvRoom.notify_one();
        }
        m_bAppending = false;
    }

    const ISynRegion* Resolve(std::wstring_view sName, SRegionCache& cache) const
    {
        if (sName.empty())
            return nullptr;
        if (cache && sName == cache->first)
            return cache->second;
        auto it = m_regions.find(sName);
        if (it == m_regions.end())
            return nullptr;
        cache = &*it;
        return it->second;
    }

    // Looked up by views into the member texts (no string made per member);
    // only read once made, by every making thread.
    struct SNameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view sName) const { return std::hash<std::wstring_view>()(sName); }
    };
    std::unordered_map<std::wstring, const ISynRegion*, SNameHash, std::equal_to<>> m_regions;

    bool m_bRaw = false;
    // The appending side, used by one thread at a time (m_bAppending).
    CTree* m_pTree = nullptr;
    // The read's members by their place in it, and those below "root".
    std::vector<CNode*> m_aNodes;
    std::vector<CNode*> m_aTop;
    // The first broken member's error.
    std::exception_ptr m_pError;

    std::atomic<bool> m_bFailed = false;
    // The first fault a making thread met, handed to the batches passed through after it.
    std::mutex m_failureMutex;
    std::exception_ptr m_pFailure;
    std::vector<std::thread> m_aThreads;
    std::mutex m_mutex;
    std::condition_variable m_cvWork;
    std::condition_variable m_cvRoom;
    // Under the mutex: the batches handed on and not yet appended, in their
    // order; those of them still to be made; emptied ones to fill again;
    // whether a thread is appending; the end.
    std::deque<std::unique_ptr<SBatch>> m_inOrder;
    std::deque<SBatch*> m_toMake;
    std::vector<std::unique_ptr<SBatch>> m_spare;
    bool m_bAppending = false;
    bool m_bClosed = false;
};

CProjectCSLoader::CProjectCSLoader(ICodeStructureTrees* pTarget, const std::vector<ISynRegion*>& aRegions)
    : m_pTarget(pTarget), m_pBuilder(std::make_unique<CBuilder>(aRegions))
{
    m_pBuilder->Start(pTarget->GetPhpTree());
}

CProjectCSLoader::~CProjectCSLoader() = default;

QM::XML::IXmlElementHandler* CProjectCSLoader::OnElementStart(const QM::XML::SXmlElement& element)
{
    // Views: a name is compared by its length first, and the member's
    // element, which is nearly every element of a cache, is asked for first.
    const std::wstring_view sName = element.m_sName;
    if (sName == kTreeNode)
    {
        if (m_bWrongVersion || !m_pTree)
            return nullptr;
        const std::int64_t nParent = m_aParents.back();
        const std::string_view sText = element.GetUtf8Attribute(L"node");
        if (!m_bReading)
            m_pBuilder->Append(sText, nParent);
        else
        {
            if (m_pBuilder->HasFailed())
                throw SMemberTextBroken();
            m_pBatch->Add(sText, nParent);
            if (m_pBatch->size() == kBatchMembers)
                m_pBatch = m_pBuilder->Hand(std::move(m_pBatch));
        }
        m_aParents.push_back(m_nMembers++);
        return nullptr;
    }
    if (sName == L"codestructure")
    {
        m_bSawVersion = true;
        if (Value(element, L"version", m_bRawValues) != kCodeStructureVersion)
            m_bWrongVersion = true;
    }
    if (m_bWrongVersion)
        return nullptr;
    if (sName == L"file")
    {
        // Judged once the whole cache has been read (JudgeFiles): a cache that does not read
        // whole has no unchanged files, and the files are then judged together.
        m_sLastFile = Value(element, L"name", m_bRawValues);
        SLibraryFile& file = m_aListed.emplace_back();
        file.sPath = m_sLastFile;
        // A file recorded from its listing alone has no checksum.
        if (const std::wstring sCrc = Value(element, L"crc", m_bRawValues); !sCrc.empty())
            file.record.nChecksum = ReadInt32(sCrc);
        const auto nSize = ReadWholeNumber(Value(element, L"size", m_bRawValues), false);
        const auto nModified = ReadWholeNumber(Value(element, L"modified", m_bRawValues), true);
        if (nSize && nModified)
            file.record.stamp = SFileStamp{static_cast<std::uint64_t>(*nSize), *nModified};
    }
    else if (sName == L"phptree")
    {
        m_pTree = m_pTarget->GetPhpTree();
        m_aParents.assign(1, -1);
    }
    else if (sName == L"jstree" || sName == L"csstree" || sName == L"scsstree" || sName == L"lesstree")
        m_pTree = nullptr;
    return nullptr;
}

void CProjectCSLoader::OnElementEnd(const QM::XML::SXmlElement& element)
{
    if (std::wstring_view(element.m_sName) == kTreeNode && m_aParents.size() > 1)
        m_aParents.pop_back();
}

void CProjectCSLoader::UseFileStamps(const std::unordered_map<std::wstring_view, SFileStamp>* pStamps, unsigned nThreads)
{
    m_pStamps = pStamps;
    m_nChecksumThreads = std::max(1u, nThreads);
}

void CProjectCSLoader::JudgeFiles()
{
    // A file whose stamp is the recorded one is taken as it is; the others are read, except a
    // file recorded without a checksum (nothing to compare its bytes with: it changed).
    std::vector<std::wstring> aToRead;
    std::vector<const SLibraryFile*> aRead;
    // Two copies of each path, in the set and the map, made one after the other.
    Win::ReserveThreadHeap(m_aListed.size() * kJudgedBytesPerFile);
    m_unchanged.reserve(m_aListed.size());
    m_records.reserve(m_aListed.size());
    for (const SLibraryFile& file : m_aListed)
    {
        std::optional<SFileStamp> now;
        if (!m_pStamps)
            now = StampOfFile(file.sPath);
        else if (auto it = m_pStamps->find(file.sPath); it != m_pStamps->end())
            now = it->second;
        if (!now)
            continue;
        if (file.record.stamp && *file.record.stamp == *now)
        {
            m_unchanged.insert(file.sPath);
            m_records[file.sPath] = file.record;
        }
        else if (file.record.nChecksum)
        {
            aToRead.push_back(file.sPath);
            aRead.push_back(&file);
        }
    }
    const std::vector<std::optional<SFileRecord>> aNow = TakeFileRecords(aToRead, m_nChecksumThreads);
    for (std::size_t i = 0; i < aRead.size(); ++i)
    {
        if (!aNow[i] || aNow[i]->nChecksum != aRead[i]->record.nChecksum)
            continue;
        m_unchanged.insert(aRead[i]->sPath);
        m_records[aRead[i]->sPath] = *aNow[i];
        if (*aNow[i] != aRead[i]->record)
            m_bNewRecords = true;
    }
}

void CProjectCSLoader::Begin(bool bRaw)
{
    m_unchanged.clear();
    m_records.clear();
    m_aListed.clear();
    m_bNewRecords = false;
    m_sError.clear();
    m_pTree = nullptr;
    m_aParents.clear();
    m_nMembers = 0;
    m_sLastFile.clear();
    m_bWrongVersion = false;
    m_bSawVersion = false;
    m_bRawValues = bRaw;
    m_pBuilder->Start(m_pTarget->GetPhpTree(), bRaw);
    m_pBatch = std::make_unique<SBatch>();
    m_bReading = true;
}

bool CProjectCSLoader::End(bool bWhole)
{
    try
    {
        // The last members: built here when the cache was small, else handed on after the
        // others.
        if (bWhole && m_pBuilder->IsRunning())
            m_pBuilder->Hand(std::move(m_pBatch));
        else if (bWhole)
            m_pBuilder->Build(*m_pBatch);
    }
    catch (const QM::Base::CException& e)
    {
        bWhole = false;
        m_sError = e.GetMessage();
    }
    catch (const std::exception& e)
    {
        bWhole = false;
        m_sError = Win::FromUtf8(e.what());
    }
    m_bReading = false;
    m_pBatch.reset();
    if (!m_pBuilder->Finish())
    {
        // The member's own fault rather than the reading thread's word that there was one.
        bWhole = false;
        m_sError = m_pBuilder->GetError();
    }
    if (bWhole && !m_bSawVersion)
        m_sError = L"no code-structure version";
    else if (bWhole && m_bWrongVersion)
        m_sError = L"a code-structure version other than " + std::wstring(kCodeStructureVersion);
    const bool bRead = bWhole && m_bSawVersion && !m_bWrongVersion;
    if (!bRead)
        Undo();
    // The places of this read's members count from the start again.
    m_pBuilder->ForgetAppended();
    m_nMembers = 0;
    return bRead;
}

bool CProjectCSLoader::Read(const std::wstring& sSource, bool bText)
{
    m_nAppendedBefore = m_pTarget->GetPhpTree()->m_aAppended.size();
    Begin(false);
    m_bReading = false;
    m_pBatch.reset();
    if (sSource.empty())
        return false;

    // The plain reader first; whatever it leaves, and a cache it finds broken, the XML reader
    // reads again from the start and judges.
    Begin(true);
    bool bPlain = true;
    try
    {
        CPlainCacheReader(*this).Read(sSource, bText);
    }
    catch (const std::exception&)
    {
        bPlain = false;
    }
    // The files are judged while the building threads finish (a read that fails after all
    // forgets the judging with the members).
    const bool bJudged = bPlain && m_bSawVersion && !m_bWrongVersion;
    if (bJudged)
        JudgeFiles();
    bool bRead = End(bPlain);
    if (!bRead)
    {
        Begin(false);
        bool bWhole = true;
        try
        {
            QM::XML::CXmlSaxParser::Parse(sSource, bText, this);
        }
        catch (const QM::Base::CException& e)
        {
            // A fault in the XML or in a member's text. The reader's text names the source
            // after the fault, which for a text is all of it.
            bWhole = false;
            m_sError = e.GetMessage();
            m_sError = m_sError.substr(0, m_sError.find(L" \r\nFILE: "));
        }
        catch (const std::exception& e)
        {
            bWhole = false;
            m_sError = Win::FromUtf8(e.what());
        }
        bRead = End(bWhole);
        if (bRead)
            JudgeFiles();
    }
    return bRead;
}

void CProjectCSLoader::Undo()
{
    m_unchanged.clear();
    m_records.clear();
    m_aListed.clear();
    CTree* pTree = m_pTarget->GetPhpTree();
    for (CNode* pNode : m_pBuilder->GetTopAppended())
        pTree->Erase(pNode);
    if (pTree->m_aAppended.size() > m_nAppendedBefore)
        pTree->m_aAppended.resize(m_nAppendedBefore);
    m_pTree = nullptr;
    m_aParents.clear();
}

} // namespace QM::SyntaxParser
