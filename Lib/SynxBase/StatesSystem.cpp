#include "Lib/SynxBase/StatesSystem.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/States.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"
#include "Win/File.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace QM::SyntaxParser
{

CStatesSystem::CStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker)
    : m_pRegions(pRegions), m_pRegionMaker(pRegionMaker)
{
    if (!pRegionMaker || pRegionMaker->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
}

CStatesSystem::~CStatesSystem()
{
    for (CState* pState : m_aStates)
        if (pState && pState->m_nValid == 10)
            delete pState;
    m_aStates.clear();
    m_pStartState = nullptr;
}

CState* CStatesSystem::GetStartState()
{
    if (!m_pStartState || m_pStartState->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    return m_pStartState;
}

void CStatesSystem::SetActiveObject(CTokenizer* pTokenizer)
{
    if (!pTokenizer || pTokenizer->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    m_pActiveObject = pTokenizer;
    m_pTokenClasses = dynamic_cast<CBaseSyntaxSystem*>(pTokenizer->GetSyntaxSystem());
}

CTokenizer* CStatesSystem::GetActiveObject()
{
    if (!m_pActiveObject || m_pActiveObject->m_nValid != 10)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    return m_pActiveObject;
}

void CStatesSystem::OnRegionChange(CState*, const SStateRegion* pRegion)
{
    // Rules re-enter states with other contexts as they lex; a parse from the top
    // must start from the contexts the system was built with, or a second parse of
    // the same text would colour it differently from the first.
    if (m_aInitialContexts.size() != m_aStates.size())
    {
        m_aInitialContexts.clear();
        for (CState* pState : m_aStates)
            m_aInitialContexts.push_back(pState->GetContext());
    }
    else if (!pRegion)
        for (std::size_t n = 0; n < m_aStates.size(); ++n)
            m_aStates[n]->SetContext(m_aInitialContexts[n]);
    m_pRegionMaker->Reset(pRegion);
    if (pRegion)
    {
        const bool bXml = pRegion->m_pRegion && pRegion->m_pRegion->GetLanguage() == L"XML";
        if (CBaseTokens* pClasses = GetActiveObject()->GetSyntaxSystem())
            pClasses->SetIdentTokenKind(bXml ? TokenXmlName : TokenIdent);
    }
    for (CState* pState : m_aStates)
        pState->ResetRules();
}

void CStatesSystem::BuildAllRules()
{
    for (CState* pState : m_aStates)
        pState->BuildRules();
}

namespace
{

// A keyword file's words as read at a modification time and size.
struct SKeywordFile
{
    std::chrono::system_clock::time_point tModified;
    std::uint64_t nSize = 0;
    std::shared_ptr<const std::vector<std::wstring>> pWords;
};

// Every parser of a language builds its keyword tables from the same few files, and the
// headless and project parses make a parser per file: each file is read once per process and
// read again only when it changes on disk. Null for a file that cannot be found; a broken file
// has no words.
std::shared_ptr<const std::vector<std::wstring>> KeywordFileWords(const std::wstring& sPath)
{
    static std::mutex mutex;
    static std::unordered_map<std::wstring, SKeywordFile> files;
    SKeywordFile current;
    try
    {
        current.tModified = Win::GetModificationTime(sPath);
        current.nSize = Win::GetFileSize(sPath);
    }
    catch (const Win::CFileError&)
    {
        return nullptr;
    }
    {
        std::lock_guard lock(mutex);
        const auto it = files.find(sPath);
        if (it != files.end() && it->second.tModified == current.tModified && it->second.nSize == current.nSize)
            return it->second.pWords;
    }
    auto pWords = std::make_shared<std::vector<std::wstring>>();
    try
    {
        QM::XML::CXmlParser parser;
        parser.LoadFile(sPath);
        parser.GetNodeStrings(*pWords, L"/root/keywords/keyword/@name", true);
    }
    catch (const QM::XML::CXmlError&)
    {
        pWords->clear();
    }
    current.pWords = std::move(pWords);
    std::lock_guard lock(mutex);
    files[sPath] = current;
    return current.pWords;
}

} // namespace

namespace
{

void AddKeywordWords(const std::wstring& sSource, const std::vector<std::wstring>& aWords, CKeywordTable& table,
              CKeywordTable::Value nValue)
{
    for (const std::wstring& sWord : aWords)
    {
        try
        {
            table.AddKeyword(sWord, nValue);
        }
        catch (const CHashException& e)
        {
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    L"Keyword skipped (listed twice or longer than 30 characters) in " + sSource +
                                        L": " + e.GetWord());
        }
    }
}

// The tables systems hold now, by where their words come from (a file or a list's name) and
// value. A table lives while a system holds it; an entry whose table went is made anew.
struct SSharedKeywordTable
{
    std::weak_ptr<const CKeywordTable> pTable;
    // The words the table was made from (a file's as read; null for a list).
    std::shared_ptr<const std::vector<std::wstring>> pWords;
};

std::shared_ptr<const CKeywordTable> SharedKeywordTable(bool bFile, const std::wstring& sSource, CKeywordTable::Value nValue,
                                                 const std::shared_ptr<const std::vector<std::wstring>>& pWords,
                                                 std::initializer_list<const wchar_t*> aList)
{
    static std::mutex mutex;
    static std::map<std::tuple<bool, std::wstring, CKeywordTable::Value>, SSharedKeywordTable> tables;
    std::lock_guard lock(mutex);
    SSharedKeywordTable& entry = tables[{bFile, sSource, nValue}];
    std::shared_ptr<const CKeywordTable> pTable = entry.pTable.lock();
    if (pTable && entry.pWords == pWords)
        return pTable;
    // Forget the tables no system holds any longer before adding one.
    for (auto it = tables.begin(); it != tables.end();)
        it = it->second.pTable.expired() && &it->second != &entry ? tables.erase(it) : std::next(it);
    auto pNew = std::make_shared<CKeywordTable>();
    if (pWords)
        AddKeywordWords(sSource, *pWords, *pNew, nValue);
    else
        AddKeywordWords(sSource, std::vector<std::wstring>(aList.begin(), aList.end()), *pNew, nValue);
    entry.pTable = pNew;
    entry.pWords = pWords;
    return pNew;
}

} // namespace

void CStatesSystem::LoadKeywords(const std::wstring& sPath, CKeywordTable& table, CKeywordTable::Value nValue)
{
    if (const std::shared_ptr<const std::vector<std::wstring>> pWords = KeywordFileWords(sPath))
        AddKeywordWords(sPath, *pWords, table, nValue);
    // a missing file leaves the table as it was
}

std::shared_ptr<const CKeywordTable> CStatesSystem::SharedKeywords(const std::wstring& sPath, CKeywordTable::Value nValue)
{
    static const auto pNone = std::make_shared<const std::vector<std::wstring>>();
    std::shared_ptr<const std::vector<std::wstring>> pWords = KeywordFileWords(sPath);
    return SharedKeywordTable(true, sPath, nValue, pWords ? pWords : pNone, {});
}

std::shared_ptr<const CKeywordTable> CStatesSystem::SharedKeywords(const wchar_t* sName,
                                                                   std::initializer_list<const wchar_t*> aWords,
                                                                   CKeywordTable::Value nValue)
{
    return SharedKeywordTable(false, sName, nValue, nullptr, aWords);
}

} // namespace QM::SyntaxParser
