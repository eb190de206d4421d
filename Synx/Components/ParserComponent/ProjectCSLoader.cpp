#include "Synx/Components/ParserComponent/ProjectCSLoader.h"

#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/helpers/Checksum.h"
#include "Win/File.h"

#include <cwchar>
#include <exception>

namespace QM::SyntaxParser
{

namespace
{

constexpr std::wstring_view kTreeNode = L"treenode";

// A decimal number as the C library reads it (0 when there is none), taken
// as a 32-bit value: checksums at or above 2^31 are stored negative.
std::int32_t ReadInt32(const std::wstring& sText)
{
    const long long n = std::wcstoll(sText.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
}

} // namespace

CProjectCSLoader::CProjectCSLoader(ICodeStructureTrees* pTarget, const std::vector<ISynRegion*>& aRegions)
    : m_pTarget(pTarget)
{
    for (ISynRegion* pRegion : aRegions)
        m_regions.emplace(RegionText(pRegion), pRegion);
}

const ISynRegion* CProjectCSLoader::Resolve(std::wstring_view sName)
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

QM::XML::IXmlElementHandler* CProjectCSLoader::OnElementStart(const QM::XML::SXmlElement& element)
{
    // Views: a name is compared by its length first, and the member's
    // element, which is nearly every element of a cache, is asked for first.
    const std::wstring_view sName = element.m_sName;
    if (sName == kTreeNode)
    {
        if (m_bWrongVersion || !m_pTree)
            return nullptr;
        CPhpMember member;
        member.m_pRegion = Resolve(member.ReadText(element.GetAttribute(L"node")));
        CNode* pParent = m_aParents.back();
        CNode* pNode = m_pTree->AppendChild(pParent, std::move(member));
        if (pParent == m_pTree->GetRoot())
            m_aTopAppended.push_back(pNode);
        m_aParents.push_back(pNode);
        return nullptr;
    }
    if (sName == L"codestructure")
    {
        m_bSawVersion = true;
        if (element.GetAttribute(L"version") != kCodeStructureVersion)
            m_bWrongVersion = true;
    }
    if (m_bWrongVersion)
        return nullptr;
    if (sName == L"file")
    {
        m_sLastFile = element.GetAttribute(L"name");
        const std::int32_t nStored = ReadInt32(element.GetAttribute(L"crc"));
        if (Win::IsFile(m_sLastFile) && QM::Base::FileChecksum(m_sLastFile) == nStored)
            m_unchanged.insert(m_sLastFile);
    }
    else if (sName == L"phptree")
    {
        m_pTree = m_pTarget->GetPhpTree();
        m_aParents.assign(1, m_pTree->GetRoot());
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
    m_aTopAppended.clear();
    m_sLastFile.clear();
    m_bWrongVersion = false;
    m_bSawVersion = false;
    m_nAppendedBefore = m_pTarget->GetPhpTree()->m_aAppended.size();
    if (sSource.empty())
        return false;
    bool bWhole = true;
    try
    {
        QM::XML::CXmlSaxParser::Parse(sSource, bText, this);
    }
    catch (const std::exception&)
    {
        // A fault in the XML or in a member's text.
        bWhole = false;
    }
    if (bWhole && m_bSawVersion && !m_bWrongVersion)
        return true;
    Undo();
    return false;
}

void CProjectCSLoader::Undo()
{
    m_unchanged.clear();
    CTree* pTree = m_pTarget->GetPhpTree();
    for (CNode* pNode : m_aTopAppended)
        pTree->Erase(pNode);
    m_aTopAppended.clear();
    if (pTree->m_aAppended.size() > m_nAppendedBefore)
        pTree->m_aAppended.resize(m_nAppendedBefore);
    m_pTree = nullptr;
    m_aParents.clear();
}

} // namespace QM::SyntaxParser
