#include "Synx/Components/ParserComponent/ProjectCSLoader.h"

#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/helpers/Checksum.h"
#include "Win/File.h"

#include <atomic>
#include <condition_variable>
#include <cwchar>
#include <deque>
#include <exception>
#include <mutex>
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

// Ends the reading of the XML once a member's text has turned out broken.
struct SMemberTextBroken : std::exception
{
    const char* what() const noexcept override { return "A member of the code-structure cache is broken"; }
};

// A decimal number as the C library reads it (0 when there is none), taken
// as a 32-bit value: checksums at or above 2^31 are stored negative.
std::int32_t ReadInt32(const std::wstring& sText)
{
    const long long n = std::wcstoll(sText.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
}

// The text of the attribute of the name (the loader hears values in UTF-8).
std::wstring Value(const QM::XML::SXmlElement& element, std::wstring_view sName)
{
    std::wstring sValue;
    QM::XML::AppendAttributeValue(element.GetUtf8Attribute(sName), sValue);
    return sValue;
}

} // namespace

// Member texts in the order of the file (as the XML holds them, in UTF-8),
// each with the place (in the read) of the member it belongs to.
struct CProjectCSLoader::SBatch
{
    std::string sTexts;
    std::vector<std::size_t> aEnds;
    std::vector<std::int64_t> aParents;

    std::size_t size() const { return aEnds.size(); }
    void Add(std::string_view sText, std::int64_t nParent)
    {
        sTexts += sText;
        aEnds.push_back(sTexts.size());
        aParents.push_back(nParent);
    }
    // Empty, keeping its room for the next batch.
    void Clear()
    {
        sTexts.clear();
        aEnds.clear();
        aParents.clear();
    }
};

// Makes members of their texts and appends them to the tree, in the order
// they come: on the calling thread, or on a thread of its own that takes
// batches as they are handed on.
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

    // Ready to build a read's members into the tree.
    void Start(CTree* pTree)
    {
        m_pTree = pTree;
        m_aNodes.clear();
        m_aTop.clear();
        m_pError = nullptr;
        m_bFailed.store(false, std::memory_order_relaxed);
    }

    // The member of the text (the attribute's value as the XML holds it),
    // appended below the member at place nParent of the read (-1: "root").
    // A broken text throws CCriticalError.
    void Append(std::string_view sText, std::int64_t nParent)
    {
        m_sText.clear();
        QM::XML::AppendAttributeValue(sText, m_sText);
        CPhpMember member;
        member.m_pRegion = Resolve(member.ReadText(m_sText));
        CNode* pParent = nParent < 0 ? m_pTree->GetRoot() : m_aNodes[static_cast<std::size_t>(nParent)];
        CNode* pNode = m_pTree->AppendChild(pParent, std::move(member));
        if (nParent < 0)
            m_aTop.push_back(pNode);
        m_aNodes.push_back(pNode);
    }
    void Build(const SBatch& batch)
    {
        std::size_t nFrom = 0;
        for (std::size_t i = 0; i < batch.size(); ++i)
        {
            Append(std::string_view(batch.sTexts).substr(nFrom, batch.aEnds[i] - nFrom), batch.aParents[i]);
            nFrom = batch.aEnds[i];
        }
    }

    bool IsRunning() const { return m_thread.joinable(); }
    // Gives the batch to the building thread, which the first batch starts,
    // and answers an empty one to fill next.
    std::unique_ptr<SBatch> Hand(std::unique_ptr<SBatch> pBatch)
    {
        if (!m_thread.joinable())
        {
            m_bClosed = false;
            m_thread = std::thread([this] { Run(); });
        }
        std::unique_ptr<SBatch> pNext;
        {
            std::unique_lock lock(m_mutex);
            m_cvRoom.wait(lock, [&] { return m_waiting.size() < kMaxWaitingBatches; });
            m_waiting.push_back(std::move(pBatch));
            if (!m_done.empty())
            {
                pNext = std::move(m_done.back());
                m_done.pop_back();
            }
        }
        m_cvWork.notify_one();
        return pNext ? std::move(pNext) : std::make_unique<SBatch>();
    }
    // Whether a member has turned out broken (the read is to stop).
    bool HasFailed() const { return m_bFailed.load(std::memory_order_relaxed); }

    // Waits until all that was handed on is built; the thread ends. False
    // when a member could not be built.
    bool Finish()
    {
        if (m_thread.joinable())
        {
            {
                std::lock_guard lock(m_mutex);
                m_bClosed = true;
            }
            m_cvWork.notify_one();
            m_thread.join();
            m_done.clear();
        }
        return !m_pError;
    }

    // The members this read appended directly below "root".
    const std::vector<CNode*>& GetTopAppended() const { return m_aTop; }
    void ForgetAppended()
    {
        m_aTop.clear();
        m_aNodes.clear();
    }

private:
    void Run()
    {
        for (;;)
        {
            std::unique_ptr<SBatch> pBatch;
            {
                std::unique_lock lock(m_mutex);
                m_cvWork.wait(lock, [&] { return !m_waiting.empty() || m_bClosed; });
                if (m_waiting.empty())
                    return;
                pBatch = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
            m_cvRoom.notify_one();
            // After a broken member the rest is only taken off the queue.
            if (!m_pError)
            {
                try
                {
                    Build(*pBatch);
                }
                catch (...)
                {
                    m_pError = std::current_exception();
                    m_bFailed.store(true, std::memory_order_relaxed);
                }
            }
            pBatch->Clear();
            std::lock_guard lock(m_mutex);
            m_done.push_back(std::move(pBatch));
        }
    }

    const ISynRegion* Resolve(std::wstring_view sName)
    {
        if (sName.empty())
            return nullptr;
        // Members come in runs of one region (the methods of a class).
        if (m_pLastRegion && sName == m_pLastRegion->first)
            return m_pLastRegion->second;
        auto it = m_regions.find(sName);
        if (it == m_regions.end())
            return nullptr;
        m_pLastRegion = &*it;
        return it->second;
    }

    // Looked up by views into the member texts (no string made per member).
    struct SNameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view sName) const { return std::hash<std::wstring_view>()(sName); }
    };
    std::unordered_map<std::wstring, const ISynRegion*, SNameHash, std::equal_to<>> m_regions;
    // The region the last member named (null before the first).
    const std::pair<const std::wstring, const ISynRegion*>* m_pLastRegion = nullptr;

    CTree* m_pTree = nullptr;
    // The text of the member being made (its room is kept).
    std::wstring m_sText;
    // The read's members by their place in it, and those below "root".
    std::vector<CNode*> m_aNodes;
    std::vector<CNode*> m_aTop;
    // Written by the building thread, read by the others after it ended.
    std::exception_ptr m_pError;
    std::atomic<bool> m_bFailed = false;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cvWork;
    std::condition_variable m_cvRoom;
    // Under the mutex: batches to build, built ones to fill again, the end.
    std::deque<std::unique_ptr<SBatch>> m_waiting;
    std::vector<std::unique_ptr<SBatch>> m_done;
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
        if (Value(element, L"version") != kCodeStructureVersion)
            m_bWrongVersion = true;
    }
    if (m_bWrongVersion)
        return nullptr;
    if (sName == L"file")
    {
        m_sLastFile = Value(element, L"name");
        const std::int32_t nStored = ReadInt32(Value(element, L"crc"));
        if (Win::IsFile(m_sLastFile) && QM::Base::FileChecksum(m_sLastFile) == nStored)
            m_unchanged.insert(m_sLastFile);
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

bool CProjectCSLoader::Read(const std::wstring& sSource, bool bText)
{
    m_unchanged.clear();
    m_pTree = nullptr;
    m_aParents.clear();
    m_nMembers = 0;
    m_sLastFile.clear();
    m_bWrongVersion = false;
    m_bSawVersion = false;
    m_nAppendedBefore = m_pTarget->GetPhpTree()->m_aAppended.size();
    if (sSource.empty())
        return false;
    m_pBuilder->Start(m_pTarget->GetPhpTree());
    m_pBatch = std::make_unique<SBatch>();
    m_bReading = true;
    bool bWhole = true;
    try
    {
        QM::XML::CXmlSaxParser::Parse(sSource, bText, this);
        // The last members: built here when the cache was small, else
        // handed on after the others.
        if (m_pBuilder->IsRunning())
            m_pBuilder->Hand(std::move(m_pBatch));
        else
            m_pBuilder->Build(*m_pBatch);
    }
    catch (const std::exception&)
    {
        // A fault in the XML or in a member's text.
        bWhole = false;
    }
    m_bReading = false;
    m_pBatch.reset();
    if (!m_pBuilder->Finish())
        bWhole = false;
    const bool bRead = bWhole && m_bSawVersion && !m_bWrongVersion;
    if (!bRead)
        Undo();
    // The places of this read's members count from the start again.
    m_pBuilder->ForgetAppended();
    m_nMembers = 0;
    return bRead;
}

void CProjectCSLoader::Undo()
{
    m_unchanged.clear();
    CTree* pTree = m_pTarget->GetPhpTree();
    for (CNode* pNode : m_pBuilder->GetTopAppended())
        pTree->Erase(pNode);
    if (pTree->m_aAppended.size() > m_nAppendedBefore)
        pTree->m_aAppended.resize(m_nAppendedBefore);
    m_pTree = nullptr;
    m_aParents.clear();
}

} // namespace QM::SyntaxParser
