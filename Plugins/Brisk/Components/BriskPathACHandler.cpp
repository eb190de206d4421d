#include "Plugins/Brisk/Components/BriskPathACHandler.h"

#include "Interface/Base/Exception.h"
#include "Plugins/Brisk/Components/BriskLookups.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/ACBackParser.h"
#include "Lib/SynxBase/Reader.h"
#include "Plugins/Brisk/Components/BriskPathAliasResolver.h"
#include "Win/File.h"

#include <algorithm>

namespace Brisk
{

CBriskPathACHandler::CBriskPathACHandler(CBriskPathAliasResolver* pResolver, QM::SyntaxParser::ISynxDocument* pDocument,
                                         QM::SDK::IApplication* pApp, Win::HICON hIcon)
    : m_pDocument(pDocument), m_pApp(pApp), m_pResolver(pResolver), m_hIcon(hIcon)
{
    m_pFactory = BriskParserOf(pApp)->GetACItemFactory();
    if (m_pDocument)
        m_pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(m_pDocument->GetComponent(L"IReader"));
    if (!m_pReader)
        throw QM::Base::CCriticalError(L"Can't find component IReader", __LINE__, __FILE__);
}

CBriskPathACHandler::~CBriskPathACHandler()
{
    m_nValid = 100;
}

bool CBriskPathACHandler::IsInContext(int x, int y)
{
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = m_pDocument ? m_pDocument->GetStructuresKeeper() : nullptr;
    if (!pKeeper || pKeeper->GetLanguageAt(x, y) != L"PHP")
        return false;
    // A path is written on one line as a rule; two lines above the caret are read as well.
    const std::vector<std::wstring> aWords = AliasWords(m_pReader->GetTextRange(0, std::max(0, y - 2), x, y));
    m_aCandidates.clear();
    ListAliasFolder(aWords);
    return !m_aCandidates.empty();
}

std::vector<std::wstring> CBriskPathACHandler::AliasWords(const std::wstring& sText)
{
    QM::SyntaxParser::CBackSimpleReader reader;
    reader.SetText(sText);
    QM::SyntaxParser::CChainNames aWords;
    QM::SyntaxParser::CPhpACBackParser().ReadNameChain(aWords, reader, L".", L"$", L"");
    std::reverse(aWords.begin(), aWords.end());
    return aWords;
}

void CBriskPathACHandler::ListAliasFolder(const std::vector<std::wstring>& aWords)
{
    if (aWords.empty() || !m_pResolver)
        return;
    std::wstring sFolder = m_pResolver->ResolveAlias(aWords.front());
    if (sFolder.empty())
        return;
    for (std::size_t i = 1; i < aWords.size(); ++i)
    {
        if (sFolder.back() != L'/')
            sFolder += L'/';
        sFolder += aWords[i];
    }
    // Names alone, files and folders alike: no entry is looked at (a folder of thousands of
    // components is listed as fast as the system reads it), then in the order of names.
    std::vector<std::wstring> aNames;
    Win::CFolderReader folder(sFolder);
    for (Win::SFolderItem item; folder.Next(item);)
        aNames.push_back(std::move(item.sName));
    std::sort(aNames.begin(), aNames.end());
    m_aCandidates.reserve(m_aCandidates.size() + aNames.size());
    for (std::wstring& sName : aNames)
    {
        // Hidden entries are those whose names begin with a dot (the two dot entries are never
        // listed).
        if (sName.empty() || sName.front() == L'.')
            continue;
        const std::size_t nDot = sName.rfind(L'.');
        if (nDot != std::wstring::npos)
            sName.resize(nDot);
        if (!sName.empty() && QM::SyntaxParser::IsWordChar(sName.front()))
            m_aCandidates.push_back(std::move(sName));
    }
}

void CBriskPathACHandler::CollectItems(QM::SyntaxParser::TACItems& aOut, int, int)
{
    if (!m_pFactory)
        return;
    aOut.reserve(aOut.size() + m_aCandidates.size());
    for (const std::wstring& sName : m_aCandidates)
        aOut.push_back(m_pFactory->CreateItem(sName, m_hIcon));
}

} // namespace Brisk
