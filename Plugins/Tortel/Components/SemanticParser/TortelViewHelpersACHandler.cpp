#include "Plugins/Tortel/Components/SemanticParser/TortelViewHelpersACHandler.h"

#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/ACBackParser.h"
#include "Lib/SynxBase/Reader.h"
#include "Plugins/Tortel/Components/AutoComplete/TortelACItemFactory.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelHandlerParts.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelNameStore.h"
#include "Lib/helpers/Trim.h"
#include "Win/CharType.h"

#include <cwctype>

namespace
{

std::wstring FirstRaised(std::wstring s)
{
    if (!s.empty())
        s[0] = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(s[0])));
    return s;
}

} // namespace

CTortelViewHelpersACHandler::CTortelViewHelpersACHandler(CTortelACItemFactory* pFactory, CTortelHelperStore* pHelpers,
                                                         QM::SyntaxParser::ISynxDocument* pDocument,
                                                         QM::SDK::IApplication* pApp)
    : m_pFactory(pFactory), m_pHelpers(pHelpers), m_pDocument(pDocument)
{
    STortelHandlerParts parts =
        TakeTortelHandlerParts(pApp, pDocument, 28, "..\\Components\\SemanticParser\\TortelViewHelpersACHandler");
    m_pMembers = parts.pMembers;
    m_pReader = std::move(parts.pReader);
    m_pPhp = std::move(parts.pPhp);
}

CTortelViewHelpersACHandler::~CTortelViewHelpersACHandler()
{
    m_nValid = 100;
}

std::wstring CTortelViewHelpersACHandler::ControllerOfView(const std::wstring& sPath)
{
    // The components of the path; the last one is the view's file.
    std::vector<std::wstring> aParts;
    std::wstring sPart;
    for (wchar_t c : sPath)
    {
        if (c == L'/' || c == L'\\')
        {
            aParts.push_back(std::move(sPart));
            sPart.clear();
        }
        else
            sPart += c;
    }
    aParts.push_back(std::move(sPart));
    // Older releases call the folder "views", later ones "View": the first of either name that
    // has a folder below it.
    for (std::size_t i = 0; i + 2 < aParts.size(); ++i)
    {
        const std::wstring sLower = Win::ToLowerCase(aParts[i]);
        if ((sLower == L"views" || sLower == L"view") && !aParts[i + 1].empty())
            return FirstRaised(Win::ToLowerCase(aParts[i + 1]));
    }
    return {};
}

bool CTortelViewHelpersACHandler::IsInContext(int x, int y)
{
    m_nMode = NoContext;
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = m_pDocument ? m_pDocument->GetStructuresKeeper() : nullptr;
    if (!pKeeper || !m_pReader || !m_pHelpers || pKeeper->GetLanguageAt(x, y) != L"PHP")
        return false;
    m_aHelpers = m_pHelpers->GetHelpers(ControllerOfView(m_pDocument->GetPathName()));
    if (m_aHelpers.empty())
        return false;
    const std::wstring sText = TortelTextBefore(*m_pReader, 0, x, y);
    QM::SyntaxParser::CBackSimpleReader reader;
    reader.SetText(sText);
    std::wstring sExpression;
    QM::SyntaxParser::CPhpACBackParser::ReadExpressionBack(sExpression, reader, L"->");
    sExpression = Win::ToLowerCase(QM::Base::TrimChars(sExpression, L" \t\r\n"));
    if (!sExpression.empty())
    {
        std::size_t nStart = sExpression.size();
        while (nStart > 0 && !IsTortelDelimiter(sExpression[nStart - 1]))
            --nStart;
        const std::wstring sObject = sExpression.substr(nStart);
        // A helper declared 'Js' is the object $this->Js and the variable $js alike.
        for (const std::wstring& sHelper : m_aHelpers)
            if (!sHelper.empty() && Win::ToLowerCase(sHelper) == sObject)
            {
                m_sHelper = sHelper;
                m_nMode = HelperMembers;
                return true;
            }
        if (sObject == L"this")
        {
            m_nMode = HelperObjects;
            return true;
        }
        return false;
    }
    // A variable being typed: the word at the caret follows a dollar sign.
    for (std::size_t n = sText.size(); n > 0; --n)
        if (IsTortelDelimiter(sText[n - 1]))
        {
            if (sText[n - 1] != L'$')
                return false;
            m_nMode = HelperVariables;
            return true;
        }
    return false;
}

void CTortelViewHelpersACHandler::CollectItems(QM::SyntaxParser::TACItems& aOut, int, int)
{
    switch (m_nMode)
    {
    case HelperVariables:
        if (m_pFactory)
            for (const std::wstring& sHelper : m_aHelpers)
                aOut.push_back(m_pFactory->CreateItem(sHelper));
        break;
    case HelperObjects:
        if (m_pFactory)
            for (const std::wstring& sHelper : m_aHelpers)
                if (!sHelper.empty())
                    aOut.push_back(m_pFactory->CreateItem(FirstRaised(sHelper)));
        break;
    case HelperMembers:
        if (m_pMembers)
            m_pMembers->CollectClassMembers(aOut, FirstRaised(m_sHelper) + L"Helper", 1, false);
        break;
    default:
        break;
    }
}
