#include "Plugins/Strata/Components/StrataTemplatesACHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/buffer/CharTypes.h"
#include "Lib/pluginkit/MvcNavigator.h"
#include "Plugins/Strata/Parsers/StrataActionsParser.h"
#include "Win/CharType.h"

#include <algorithm>
#include <list>

namespace
{

// The delimiters of the shared classification and character 1 end a word.
bool IsWordChar(wchar_t ch)
{
    return ch != 1 && !QM::Base::CCommonCharTypesService::IsDelimiter(ch);
}

} // namespace

CStrataTemplatesACHandler::CStrataTemplatesACHandler(CStrataActionStore* pActions,
                                                     std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument,
                                                     QM::SDK::IApplication* pApp, Win::HICON hIcon)
    : m_pActions(pActions), m_hIcon(hIcon), m_pDocument(std::move(pDocument)), m_pApp(pApp)
{
    if (m_pDocument)
    {
        m_pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(m_pDocument->GetComponent(L"IReader"));
        for (const auto& pParser : m_pDocument->GetSemanticParsers())
            if (pParser && pParser->GetLanguage() == L"PHP")
                m_pPhp = pParser;
    }
    if (!m_pPhp)
        throw QM::Base::CCriticalError(L"Error! No Php Synx!!!", __LINE__, __FILE__);
}

CStrataTemplatesACHandler::~CStrataTemplatesACHandler()
{
    m_nValid = 100;
}

bool CStrataTemplatesACHandler::IsDollarContext(int x, int y)
{
    try
    {
        QM::SDK::IDocument* pHost = m_pDocument ? m_pDocument->GetDocument() : nullptr;
        auto* pStandard = dynamic_cast<QM::SDK::IStandartDocument*>(pHost);
        if (!pStandard || !dynamic_cast<QM::SDK::IStandartView*>(pStandard->GetActiveView()) || !m_pReader)
            return false;
        if (x <= 0 || y < 0)
            return false;
        const std::wstring sLine = m_pReader->GetTextRange(0, y, x, y);
        if (sLine.empty())
            return false;
        const wchar_t chBefore = sLine.back();
        if (!IsWordChar(chBefore))
            return chBefore == L'$';
        std::size_t nStart = sLine.size();
        while (nStart > 0 && IsWordChar(sLine[nStart - 1]))
            --nStart;
        return nStart > 0 && sLine[nStart - 1] == L'$';
    }
    catch (const QM::Base::CException&)
    {
        return false;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool CStrataTemplatesACHandler::IsInContext(int x, int y)
{
    if (!IsDollarContext(x, y) || !m_pActions)
        return false;
    std::wstring sPath = m_pDocument->GetPathName();
    std::replace(sPath.begin(), sPath.end(), L'\\', L'/');
    const std::size_t nSlash = sPath.rfind(L'/');
    if (nSlash == std::wstring::npos || nSlash + 1 == sPath.size())
        return false;
    const std::wstring sFile = sPath.substr(nSlash + 1);
    const std::size_t nSuccess = sFile.find(L"Success.php");
    if (nSuccess == std::wstring::npos || nSuccess == 0)
        return false;
    const std::size_t nTemplates = sPath.rfind(L"/templates/");
    if (nTemplates == std::wstring::npos)
        return false;
    // The actions file in its real spelling, which is the store's key.
    const std::wstring sActions = sPath.substr(0, nTemplates) + L"/actions/actions.class.php";
    std::list<std::wstring> aNames;
    m_pActions->GetActionVariables(QM::PluginKit::ResolveNoCase(sActions).value_or(sActions),
                                   Win::ToLowerCase(sFile.substr(0, nSuccess)), aNames);
    m_aNames.assign(aNames.begin(), aNames.end());
    return true;
}

void CStrataTemplatesACHandler::CollectItems(QM::SyntaxParser::TACItems& aOut, int, int)
{
    auto pParser =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(m_pApp->GetComponent(L"IParserComponent"));
    QM::SyntaxParser::IACItemFactory* pFactory = pParser ? pParser->GetACItemFactory() : nullptr;
    if (!pFactory)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    for (const std::wstring& sName : m_aNames)
        aOut.push_back(pFactory->CreateItem(sName, m_hIcon));
    for (const wchar_t* sz : {L"st_context", L"st_request", L"st_params", L"st_user"})
        aOut.push_back(pFactory->CreateItem(sz, m_hIcon));
}
