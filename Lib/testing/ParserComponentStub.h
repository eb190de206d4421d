#pragma once
// For tests in the running host: a parser component that answers every question with nothing,
// for stand-ins of the parser library's parts that are still to come to derive from, and the
// swap that puts such a stand-in in the place of the host's own parser component for as long as
// a test runs.

#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::Testing
{

class CParserComponentStub : public QM::SyntaxParser::IParserComponent
{
public:
    void InitComponent(QM::SDK::IApplication*) override {}
    std::wstring GetComponentName() override { return L"IParserComponent"; }
    QM::SyntaxParser::IACItemFactory* GetACItemFactory() override { return nullptr; }
    QM::SyntaxParser::ICodeStructure* GetCodeStructure() override { return nullptr; }
    void GoToSymbol(const std::wstring&, QM::SyntaxParser::ISynRegion*) override {}
    QM::SyntaxParser::ISynxDocumentManager* GetSynxDocManager() override { return nullptr; }
    QM::SyntaxParser::CDefRegions* GetDefRegions() override { return nullptr; }
    QM::SyntaxParser::IRegionsFontManager* GetRegionsFontManager() override { return nullptr; }
    QM::SyntaxParser::IBaseParserConstructor* GetBaseParserConstructor() override { return nullptr; }
    QM::SyntaxParser::IObjectInterpreter* GetInterpreter() override { return nullptr; }
    QM::SDK::ICommand* CreateGoToCorrespondingFileCmd() override { return nullptr; }
    QM::SyntaxParser::ISemanticCodeFormater* GetSemanticCodeFormater() override { return nullptr; }
    QM::SyntaxParser::IPreparseManager* GetPreparseManager() override { return nullptr; }
};

// Puts a component in front of the application's own of the same name for a scope; the ones it
// had come back afterwards.
class CScopedComponent
{
public:
    using TComponentPtr = std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IApplication>>;

    CScopedComponent(QM::SDK::IApplication& app, TComponentPtr pStandIn)
        : m_app(app), m_sName(pStandIn->GetComponentName()), m_aOwn(app.GetComponents(m_sName))
    {
        for (std::size_t i = 0; i < m_aOwn.size(); ++i)
            m_app.RemoveComponent(m_sName);
        m_app.AddComponent(std::move(pStandIn));
    }
    ~CScopedComponent()
    {
        m_app.RemoveComponent(m_sName);
        for (auto& p : m_aOwn)
            m_app.AddComponent(p);
    }
    CScopedComponent(const CScopedComponent&) = delete;
    CScopedComponent& operator=(const CScopedComponent&) = delete;

private:
    QM::SDK::IApplication& m_app;
    std::wstring m_sName;
    std::vector<TComponentPtr> m_aOwn;
};

// While it lives, the application's "IParserComponent" is the stand-in.
using CParserComponentSwap = CScopedComponent;

} // namespace QM::Testing
