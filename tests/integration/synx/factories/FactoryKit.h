#pragma once
// What the factory and manager tests share: a parser component of their own with its manager
// started without an application (no documents of the running program reach it), and the
// components of a parser document described as "class detail" in storage order.

#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Synx/Components/AutoComplete/ACManager.h"
#include "Synx/Components/AutoFill/BracketAFHandlers.h"
#include "Synx/Components/AutoFill/HtmlSemanticAFHandler.h"
#include "Synx/Components/AutoFill/SemanticAFManager.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/Semantic/BracketSemanticParser.h"
#include "Synx/Components/Semantic/StructureTreeUpdater.h"
#include "Synx/Components/SynxDocument/Factories/Placeholders.h"
#include "Synx/Components/SynxDocument/Factories/SynxDocumentManager.h"
#include "Synx/Components/SynxDocument/CommentManager.h"
#include "Synx/Components/SynxDocument/FunctionHelpManager.h"
#include "Synx/Components/SynxDocument/HighlightHandlers.h"
#include "Synx/Components/SynxDocument/HighlightManager.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "Lib/SynxBase/Reader.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace FactoryKit
{

using namespace QM::SyntaxParser;
using TNames = std::vector<std::wstring>;

template <class T> std::wstring DemangledClass(T* p)
{
    int nStatus = 0;
    char* sz = abi::__cxa_demangle(typeid(*p).name(), nullptr, nullptr, &nStatus);
    std::string s = sz ? sz : typeid(*p).name();
    std::free(sz);
    const std::size_t nColons = s.rfind("::");
    if (nColons != std::string::npos)
        s = s.substr(nColons + 2);
    return std::wstring(s.begin(), s.end());
}

// A stand-in as it describes itself; a real part by its class, a bracket parser with its language.
inline std::wstring ClassOf(QM::SDK::IComponent1<ISynxDocument>* p)
{
    if (auto* pPart = dynamic_cast<CPlaceholderComponent*>(p))
        return pPart->Describe();
    // The code-model feeders with the language they copy and their period or file.
    if (auto* pTimer = dynamic_cast<CSemanticParser2CodeStructureHandlerOnTimer*>(p))
        return DemangledClass(p) + L" " + pTimer->GetLanguage() + L" " + std::to_wstring(pTimer->GetPeriodMs()) +
               L" ms";
    if (auto* pFeeder = dynamic_cast<CSemanticParser2CodeStructureHandlerSimpleFile*>(p))
        return DemangledClass(p) + L" " + pFeeder->GetLanguage() + L" " + pFeeder->GetFileName();
    if (auto* pBrackets = dynamic_cast<CBracketSemanticParser*>(p))
        return DemangledClass(p) + L" " + pBrackets->GetLanguage();
    return DemangledClass(p);
}

inline TNames Components(ISynxDocument& document)
{
    TNames aNames;
    for (const auto& p : dynamic_cast<CSynxDocument&>(document).GetAllComponents())
        aNames.push_back(ClassOf(p.get()));
    return aNames;
}

inline TNames ComponentNames(ISynxDocument& document)
{
    TNames aNames;
    for (const auto& p : dynamic_cast<CSynxDocument&>(document).GetAllComponents())
        aNames.push_back(p->GetComponentName());
    return aNames;
}

// The handlers registered with each manager, by manager name.
inline std::map<std::wstring, TNames> Handlers(ISynxDocument& document)
{
    std::map<std::wstring, TNames> handlers;
    for (const wchar_t* szManager :
         {L"IACManager", L"ICommentManager", L"IFunctionHelpTTManager", L"ISemanticAFManager", L"IHighlightManager"})
    {
        auto pComponent = document.GetComponent(szManager);
        TNames& aNames = handlers[szManager];
        const auto add = [&](const auto& aHandlers)
        {
            for (const auto& pHandler : aHandlers)
                if (auto* pPart = dynamic_cast<CPlaceholderPart*>(pHandler.get()))
                    aNames.push_back(pPart->Describe());
                else if (auto* pScript = dynamic_cast<CScriptHighlightHandler*>(pHandler.get()))
                    aNames.push_back(L"CScriptHighlightHandler " + pScript->GetLanguage());
                else if (auto* pPair = dynamic_cast<CRoundBracketAFHandler*>(pHandler.get()))
                    aNames.push_back(L"CRoundBracketAFHandler " + pPair->GetPair().substr(0, 1) + L" " +
                                     pPair->GetPair().substr(1));
                else if (auto* pTags = dynamic_cast<CHtmlSemanticAFHandler*>(pHandler.get()))
                    aNames.push_back(std::wstring(L"CHtmlSemanticAFHandler ") +
                                     (pTags->IsHtmlMode() ? L"HTML mode" : L"XML mode"));
                else
                    aNames.push_back(DemangledClass(pHandler.get()));
        };
        if (auto pManager = std::dynamic_pointer_cast<CPlaceholderManager>(pComponent))
            for (const auto& pHandler : pManager->GetHandlers())
                aNames.push_back(pHandler->Describe());
        else if (auto pCompletion = std::dynamic_pointer_cast<IACManager>(pComponent))
            add(pCompletion->GetHandlers());
        else if (auto pComments = std::dynamic_pointer_cast<CCommentHandlerManager>(pComponent))
            add(pComments->GetHandlers());
        else if (auto pHelp = std::dynamic_pointer_cast<CFunctionDataHandlersManager>(pComponent))
            add(pHelp->GetHandlers());
        else if (auto pPairs = std::dynamic_pointer_cast<CHighlightManager>(pComponent))
            add(pPairs->GetHandlers());
        else if (auto pAutoFill = std::dynamic_pointer_cast<CSemanticAFManager>(pComponent))
            add(pAutoFill->GetHandlers());
    }
    return handlers;
}

// Which of the per-document managers are their real classes, by manager name; the others are
// stand-ins.
inline TNames RealManagers(ISynxDocument& document)
{
    TNames aReal;
    if (std::dynamic_pointer_cast<CACManager>(document.GetComponent(L"IACManager")))
        aReal.push_back(L"IACManager");
    if (std::dynamic_pointer_cast<CCommentHandlerManager>(document.GetComponent(L"ICommentManager")))
        aReal.push_back(L"ICommentManager");
    if (std::dynamic_pointer_cast<CFunctionDataHandlersManager>(document.GetComponent(L"IFunctionHelpTTManager")))
        aReal.push_back(L"IFunctionHelpTTManager");
    if (std::dynamic_pointer_cast<CSemanticAFManager>(document.GetComponent(L"ISemanticAFManager")))
        aReal.push_back(L"ISemanticAFManager");
    if (std::dynamic_pointer_cast<CHighlightManager>(document.GetComponent(L"IHighlightManager")))
        aReal.push_back(L"IHighlightManager");
    return aReal;
}

class CFactoryFixture : public DocTest::CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        m_pManager = dynamic_cast<CSynxDocumentManager*>(m_component.GetSynxDocManager());
        ASSERT_NE(m_pManager, nullptr);
        m_pManager->Init(nullptr);
    }

    // What a document of the text, read whole as a file of that path is (fnPrepare sets it up
    // before its parse), stores, as fnStored gives it; "no document" when none is made.
    std::wstring WholeParse(const std::wstring& sText, const std::wstring& sPath,
                            const std::function<std::wstring(ISynxDocument&)>& fnStored,
                            const std::function<void(ISynxDocument&)>& fnPrepare = {})
    {
        auto pReader = std::make_shared<CSimpleReader>();
        pReader->SetText(sText);
        std::shared_ptr<ISynxDocument> pWhole = m_pManager->CreateReaderDocument(pReader, sPath);
        if (!pWhole)
            return L"no document";
        if (fnPrepare)
            fnPrepare(*pWhole);
        pWhole->Parse(true);
        const std::wstring s = fnStored(*pWhole);
        pWhole->Close();
        return s;
    }

    CParserComponent m_component;
    CSynxDocumentManager* m_pManager = nullptr;
};

} // namespace FactoryKit
