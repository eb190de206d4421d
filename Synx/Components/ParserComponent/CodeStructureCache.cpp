#include "Synx/Components/ParserComponent/CodeStructureCache.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/helpers/Checksum.h"
#include "Lib/helpers/Trim.h"
#include "Lib/xml/XmlEscape.h"
#include "Logger/Logger.h"
#include "Synx/Components/ParserComponent/ProjectCSLoader.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"

#include <exception>

namespace QM::SyntaxParser
{

namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

const wchar_t* const kHead = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

void AppendMember(std::wstring& sOut, const CNode* pNode, const ISynRegion* pClassVar)
{
    if (pClassVar && pNode->data.m_pRegion == pClassVar)
        return;
    sOut += L"<treenode node=\"";
    sOut += QM::XML::EscapeXmlAttribute(pNode->data.ToText());
    sOut += L"\">\n";
    for (const CNode* c = pNode->first_child; c; c = c->next_sibling)
        AppendMember(sOut, c, pClassVar);
    sOut += L"</treenode>\n";
}

void AppendPhpTree(std::wstring& sOut, const CTree& tree, const ISynRegion* pClassVar)
{
    sOut += L"<phptree>\n";
    for (const CNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
    {
        const std::wstring& sName = c->data.m_sName;
        if (sName == L"__GLOBAL__" || sName == L"__LIBRARY__" || sName == L"__PREPARSED__")
            continue;
        AppendMember(sOut, c, pClassVar);
    }
    sOut += L"</phptree>\n";
}

std::wstring CodeStructureStart()
{
    return std::wstring(L"<codestructure version=\"") + kCodeStructureVersion + L"\">\n";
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

std::wstring MakeProjectCacheText(const CTree& tree, const ISynRegion* pClassVar)
{
    std::wstring sText = kHead + CodeStructureStart();
    AppendPhpTree(sText, tree, pClassVar);
    sText += L"</codestructure>";
    return sText;
}

std::wstring MakeLibraryCacheText(const CTree& tree, const ISynRegion* pClassVar,
                                  const std::vector<std::wstring>& aFiles)
{
    std::wstring sText = kHead + std::wstring(L"<root>\n") + CodeStructureStart();
    AppendPhpTree(sText, tree, pClassVar);
    for (const std::wstring& sFile : aFiles)
    {
        if (!Win::IsFile(sFile))
            continue;
        sText += L"<file name=\"";
        sText += QM::XML::EscapeXmlAttribute(sFile);
        sText += L"\" crc=\"";
        sText += std::to_wstring(QM::Base::FileChecksum(sFile));
        sText += L"\"/>\n";
    }
    sText += L"</codestructure>\n</root>";
    return sText;
}

bool WriteCodeStructureCache(const std::wstring& sPath, const std::wstring& sText)
{
    if (sPath.empty())
        return false;
    try
    {
        Win::WriteFileAtomic(sPath, Win::ToUtf8(sText));
        return true;
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("Cannot write the code-structure cache: ") + e.what());
        return false;
    }
}

} // namespace QM::SyntaxParser
