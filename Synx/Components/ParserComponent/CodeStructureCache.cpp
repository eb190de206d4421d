#include "Synx/Components/ParserComponent/CodeStructureCache.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/helpers/Checksum.h"
#include "Lib/helpers/InOrderOnThreads.h"
#include "Lib/helpers/Trim.h"
#include "Lib/xml/XmlEscape.h"
#include "Logger/Logger.h"
#include "Synx/Components/ParserComponent/ProjectCSLoader.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/AtomicFileWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace QM::SyntaxParser
{

namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

const char* const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// The written bytes go to the file whenever this many have gathered.
constexpr std::size_t kPieceBytes = std::size_t(1) << 16;
// Files checksummed by one thread before a second one helps.
constexpr std::size_t kFilesPerThread = 32;
// Top-level members a thread formats at a time when a cache is written on several.
constexpr std::size_t kMembersPerRange = 64;
// The room a range's text takes at once.
constexpr std::size_t kRangeBytes = std::size_t(128) << 10;

// The markup of a cache as it is written: gathered whole, or handed to a file a piece at a time.
struct SCacheOut
{
    std::string sBytes;
    Win::CAtomicFileWriter* pFile = nullptr;

    SCacheOut& operator<<(std::string_view s)
    {
        sBytes += s;
        return *this;
    }
    // A point between two elements: a file takes what has gathered.
    void Piece()
    {
        if (pFile && sBytes.size() >= kPieceBytes)
        {
            pFile->Write(sBytes);
            sBytes.clear();
        }
    }
    void End()
    {
        if (pFile)
        {
            pFile->Write(sBytes);
            sBytes.clear();
        }
    }
    // A text made elsewhere, whole: a file takes it as it is, after what has gathered, instead
    // of a copy of it.
    void Take(const std::string& sText)
    {
        if (!pFile)
        {
            sBytes += sText;
            return;
        }
        if (!sBytes.empty())
            End();
        pFile->Write(sText);
    }
};

// What the members' text forms are made in by one writer. A member's text is mostly the paths
// of its locations, and a file's path stands in that of every member declared in it: each path
// is made into its markup once, the rest of a member's text each time.
class CMemberWriter
{
public:
    // A member and those below it.
    void Append(SCacheOut& out, const CNode* pNode)
    {
        const CPhpMember& member = pNode->data;
        out << "<treenode node=\"";
        m_sText.clear();
        member.AppendTextHead(m_sText);
        QM::XML::AppendEscapedXmlAttribute(out.sBytes, m_sText);
        for (const SMemberLocation& location : member.m_aLocations)
        {
            out << PathMarkup(location.file);
            // Digits, '-', ';' and 'f': their own markup, one byte each.
            AppendLocationNumbers(out.sBytes, location);
        }
        m_sText.clear();
        member.AppendTextTail(m_sText);
        QM::XML::AppendEscapedXmlAttribute(out.sBytes, m_sText);
        out << "\">\n";
        out.Piece();
        for (const CNode* c = pNode->first_child; c; c = c->next_sibling)
            Append(out, c);
        out << "</treenode>\n";
    }

private:
    const std::string& PathMarkup(const CSharedPath& file)
    {
        // A pooled path's text stays where it is while a member holds it.
        const std::wstring* pKey = &file.str();
        if (pKey == m_pLastKey)
            return *m_pLast;
        auto [it, bNew] = m_paths.try_emplace(pKey);
        if (bNew)
        {
            m_sText.clear();
            AppendLocationPath(m_sText, file);
            QM::XML::AppendEscapedXmlAttribute(it->second, m_sText);
        }
        m_pLastKey = pKey;
        m_pLast = &it->second;
        return it->second;
    }

    std::wstring m_sText;
    std::unordered_map<const std::wstring*, std::string> m_paths;
    const std::wstring* m_pLastKey = nullptr;
    const std::string* m_pLast = nullptr;
};


bool IsOwnRootMember(const CNode* pNode)
{
    const std::wstring& sName = pNode->data.m_sName;
    return sName == L"__GLOBAL__" || sName == L"__LIBRARY__" || sName == L"__PREPARSED__";
}

// The top-level members a run of nThreads threads formats, each thread a range of them at a
// time into its own text; the texts go out in the members' order as they are done, so that only
// the ranges in hand are held at once.
void AppendMembersOnThreads(SCacheOut& out, const std::vector<const CNode*>& aTop, unsigned nThreads)
{
    // A range takes a writer another range has put back, with the paths it has made.
    std::mutex lock;
    std::vector<std::unique_ptr<CMemberWriter>> aSpare;
    QM::Helpers::MakeInOrderOnThreads((aTop.size() + kMembersPerRange - 1) / kMembersPerRange, nThreads,
                                      [&](std::size_t i)
                                      {
                                          SCacheOut part;
                                          // Most ranges' texts fit (some 90 KB over WordPress):
                                          // grown from nothing, each was copied about twice
                                          // over into fresh memory.
                                          part.sBytes.reserve(kRangeBytes);
                                          const std::size_t nEnd =
                                              std::min(aTop.size(), (i + 1) * kMembersPerRange);
                                          std::unique_ptr<CMemberWriter> pWriter;
                                          {
                                              const std::lock_guard guard(lock);
                                              if (!aSpare.empty())
                                              {
                                                  pWriter = std::move(aSpare.back());
                                                  aSpare.pop_back();
                                              }
                                          }
                                          if (!pWriter)
                                              pWriter = std::make_unique<CMemberWriter>();
                                          for (std::size_t n = i * kMembersPerRange; n < nEnd; ++n)
                                              pWriter->Append(part, aTop[n]);
                                          const std::lock_guard guard(lock);
                                          aSpare.push_back(std::move(pWriter));
                                          return std::move(part.sBytes);
                                      },
                                      [&](std::string&& sBytes) { out.Take(sBytes); });
}

void AppendPhpTree(SCacheOut& out, const CTree& tree, unsigned nThreads = 1)
{
    out << "<phptree>\n";
    std::vector<const CNode*> aTop;
    for (const CNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
        if (!IsOwnRootMember(c))
            aTop.push_back(c);
    nThreads = static_cast<unsigned>(std::min<std::size_t>(nThreads, aTop.size() / kMembersPerRange));
    if (nThreads > 1)
        AppendMembersOnThreads(out, aTop, nThreads);
    else
    {
        CMemberWriter writer;
        for (const CNode* c : aTop)
            writer.Append(out, c);
    }
    out << "</phptree>\n";
}

void AppendCodeStructureStart(SCacheOut& out)
{
    out << "<codestructure version=\"" << Win::ToUtf8(kCodeStructureVersion) << "\">\n";
}

void AppendProjectCache(SCacheOut& out, const CTree& tree)
{
    out << kHead;
    AppendCodeStructureStart(out);
    AppendPhpTree(out, tree);
    out << "</codestructure>";
    out.End();
}

void AppendLibraryCache(SCacheOut& out, const CTree& tree, const std::vector<SLibraryFile>& aFiles,
                        unsigned nThreads = 1)
{
    out << kHead << "<root>\n";
    AppendCodeStructureStart(out);
    AppendPhpTree(out, tree, nThreads);
    for (const SLibraryFile& file : aFiles)
    {
        out << "<file name=\"";
        QM::XML::AppendEscapedXmlAttribute(out.sBytes, file.sPath);
        out << "\"";
        if (const auto& nChecksum = file.record.nChecksum)
            out << " crc=\"" << std::to_string(*nChecksum) << "\"";
        // Readers that know only the name and the checksum pass over the stamp.
        if (const auto& stamp = file.record.stamp)
            out << " size=\"" << std::to_string(stamp->nSize) << "\" modified=\"" << std::to_string(stamp->nModified)
                << "\"";
        out << "/>\n";
        out.Piece();
    }
    out << "</codestructure>\n</root>";
    out.End();
}

std::int64_t NanosecondsOf(std::chrono::system_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

} // namespace

std::wstring GetCodeModelDataFolder()
{
    try
    {
        return Win::EnsureUserDataFolder() + L"/";
    }
    catch (const std::exception&)
    {
        return Win::GetProgramFolder() + L"/";
    }
}

std::wstring GetProjectCachePath(const std::wstring& sProjectFolder, const std::wstring& sProjectName)
{
    if (sProjectFolder.empty() || sProjectName.empty())
        return {};
    std::wstring sPath = sProjectFolder;
    if (sPath.back() != L'/')
        sPath += L'/';
    return sPath + sProjectName + L"_qmcs.csprj";
}

std::wstring ReadProjectCacheText(const std::wstring& sPath)
{
    if (sPath.empty())
        return {};
    try
    {
        return Win::FromUtf8(Win::ReadWholeFile(sPath));
    }
    catch (const std::exception&)
    {
        return {};
    }
}

std::wstring GetLibraryCacheName(const std::wstring& sLibraryFolder)
{
    std::wstring sPath = QM::Base::TrimSpaces(sLibraryFolder);
    if (!sPath.empty() && (sPath.back() == L'/' || sPath.back() == L'\\'))
        sPath.pop_back();
    const std::size_t nSeparator = sPath.find_last_of(L"/\\");
    if (sPath.empty() || nSeparator == std::wstring::npos)
        return {};
    // The checksum keeps the case: here two folders whose paths differ in case
    // only are two libraries, and one cache for both would hand each the
    // other's members. The name part is only there to be read by a person.
    const auto nChecksum = static_cast<std::int32_t>(QM::Base::Crc32(Win::ToUtf8(sPath)));
    return Win::ToLowerCase(sPath.substr(nSeparator + 1)) + std::to_wstring(nChecksum) + L".xml";
}

std::wstring GetLibraryCachePath(const std::wstring& sLibraryFolder)
{
    const std::wstring sName = GetLibraryCacheName(sLibraryFolder);
    if (sName.empty())
        return {};
    const std::wstring sLibs = GetCodeModelDataFolder() + L"Libs";
    try
    {
        Win::CreateFolder(sLibs, true);
    }
    catch (const std::exception& e)
    {
        // The write that follows fails and says so.
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("Cannot create the library cache folder: ") + e.what());
    }
    return sLibs + L"/" + sName;
}

std::optional<SFileStamp> StampOfFile(const std::wstring& sPath)
{
    std::uint64_t nSize = 0;
    std::chrono::system_clock::time_point tModified;
    if (!Win::GetFileStamp(sPath, nSize, tModified))
        return std::nullopt;
    return SFileStamp{nSize, NanosecondsOf(tModified)};
}

namespace
{
// The record of bytes read after the stamp was taken.
SFileRecord RecordOf(const SFileStamp& stamp, std::uint32_t nCrc)
{
    SFileRecord record;
    const std::int64_t nNow = NanosecondsOf(std::chrono::system_clock::now());
    if (nNow - stamp.nModified >= kRecentChange)
        record.stamp = stamp;
    record.nChecksum = static_cast<std::int32_t>(nCrc);
    return record;
}
} // namespace

std::optional<SFileRecord> TakeFileRecord(const std::wstring& sPath)
{
    // The stamp first: a change after it, while the bytes are read, gives the file another
    // stamp, so that the next run reads it again.
    const std::optional<SFileStamp> stamp = StampOfFile(sPath);
    if (!stamp)
        return std::nullopt;
    std::uint32_t nCrc = 0;
    QM::Base::FileCrc32(sPath, nCrc);
    return RecordOf(*stamp, nCrc);
}

std::optional<SFileRecord> TakeFileRecord(const std::wstring& sPath, const SFileStamp& listed)
{
    std::uint32_t nCrc = 0;
    // A file gone since the listing, or one that cannot be read, is judged as it is now.
    if (!QM::Base::FileCrc32(sPath, nCrc))
        return TakeFileRecord(sPath);
    return RecordOf(listed, nCrc);
}

SFileRecord RecordOfBytes(const SFileStamp& listed, std::string_view bytes)
{
    return RecordOf(listed, QM::Base::Crc32(bytes));
}

SFileRecord RecordOfListing(const SFileStamp& listed)
{
    SFileRecord record;
    record.stamp = listed;
    return record;
}

std::vector<std::optional<SFileRecord>> TakeFileRecords(const std::vector<std::wstring>& aPaths, unsigned nThreads,
                                                        const std::vector<SFileStamp>* pListed)
{
    std::vector<std::optional<SFileRecord>> aRecords(aPaths.size());
    const std::size_t nWanted = std::max<std::size_t>(1, aPaths.size() / kFilesPerThread);
    nThreads = static_cast<unsigned>(std::clamp<std::size_t>(nWanted, 1, std::max(1u, nThreads)));
    // The threads take the next file as they come free: a large file holds up only its own.
    std::atomic<std::size_t> nNext{0};
    const auto Work = [&]
    {
        for (std::size_t i; (i = nNext.fetch_add(1, std::memory_order_relaxed)) < aPaths.size();)
            aRecords[i] = pListed ? TakeFileRecord(aPaths[i], (*pListed)[i]) : TakeFileRecord(aPaths[i]);
    };
    std::vector<std::thread> aHelpers;
    for (unsigned n = 1; n < nThreads; ++n)
        aHelpers.emplace_back(Work);
    Work();
    for (std::thread& helper : aHelpers)
        helper.join();
    return aRecords;
}

std::string MakeProjectCacheBytes(const CTree& tree)
{
    SCacheOut out;
    AppendProjectCache(out, tree);
    return std::move(out.sBytes);
}

std::wstring MakeProjectCacheText(const CTree& tree)
{
    return Win::FromUtf8(MakeProjectCacheBytes(tree));
}

std::wstring MakeLibraryCacheText(const CTree& tree, const std::vector<std::wstring>& aFiles)
{
    std::vector<SLibraryFile> aListed;
    const std::vector<std::optional<SFileRecord>> aRecords = TakeFileRecords(aFiles, 1);
    for (std::size_t i = 0; i < aFiles.size(); ++i)
        if (aRecords[i])
            aListed.push_back({aFiles[i], *aRecords[i]});
    SCacheOut out;
    AppendLibraryCache(out, tree, aListed);
    return Win::FromUtf8(out.sBytes);
}

bool WriteCodeStructureCache(const std::wstring& sPath, const std::wstring& sText)
{
    return WriteCodeStructureCache(sPath, std::string_view(Win::ToUtf8(sText)));
}

bool WriteCodeStructureCache(const std::wstring& sPath, std::string_view sBytes)
{
    if (sPath.empty())
        return false;
    try
    {
        Win::WriteFileAtomic(sPath, sBytes);
        return true;
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("Cannot write the code-structure cache: ") + e.what());
        return false;
    }
}

bool WriteLibraryCache(const std::wstring& sPath, const CTree& tree, const std::vector<SLibraryFile>& aFiles,
                       unsigned nThreads)
{
    if (sPath.empty())
        return false;
    try
    {
        Win::CAtomicFileWriter file(sPath);
        SCacheOut out;
        out.pFile = &file;
        AppendLibraryCache(out, tree, aFiles, nThreads);
        file.Commit();
        return true;
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("Cannot write the code-structure cache: ") + e.what());
        return false;
    }
}

} // namespace QM::SyntaxParser
