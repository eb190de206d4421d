#pragma once
// For tests in the running host: a parser component that answers every question with nothing,
// for stand-ins of the parser library's parts that are still to come to derive from, and the
// swap that puts such a stand-in in the place of the host's own parser component for as long as
// a test runs.

#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"

#include <memory>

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

// While it lives, the application's "IParserComponent" is the stand-in; the one it had comes
// back afterwards.
class CParserComponentSwap
{
public:
    using TComponentPtr = std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IApplication>>;

    CParserComponentSwap(QM::SDK::IApplication& app, TComponentPtr pStandIn) : m_app(app)
    {
        try
        {
            m_pSaved = app.GetComponent(L"IParserComponent");
            app.RemoveComponent(L"IParserComponent");
        }
        catch (const QM::Base::CException&)
        {
            // None was there.
        }
        app.AddComponent(std::move(pStandIn));
    }
    ~CParserComponentSwap()
    {
        m_app.RemoveComponent(L"IParserComponent");
        if (m_pSaved)
            m_app.AddComponent(m_pSaved);
    }
    CParserComponentSwap(const CParserComponentSwap&) = delete;
    CParserComponentSwap& operator=(const CParserComponentSwap&) = delete;

private:
    QM::SDK::IApplication& m_app;
    TComponentPtr m_pSaved;
};

} // namespace QM::Testing
