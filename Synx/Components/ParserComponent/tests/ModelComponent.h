#pragma once
// A parser component of the tests' own around the real code structure and the real preparsed
// libraries' manager, with the regions and the item factory a test lends: the members getter,
// the manager and the loader reach the code model through it, as they reach the program's.

#include "Lib/testing/ParserComponentStub.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Components/ParserComponent/PreparseManager.h"

#include <memory>

namespace QM::Testing
{

class CModelComponent : public CParserComponentStub
{
public:
    CModelComponent(QM::SyntaxParser::CDefRegions* pRegions, QM::SyntaxParser::IACItemFactory* pFactory)
        : m_pRegions(pRegions), m_pFactory(pFactory)
    {
    }

    QM::SyntaxParser::IACItemFactory* GetACItemFactory() override { return m_pFactory; }
    QM::SyntaxParser::CDefRegions* GetDefRegions() override { return m_pRegions; }
    QM::SyntaxParser::ICodeStructure* GetCodeStructure() override { return &m_model; }
    QM::SyntaxParser::IPreparseManager* GetPreparseManager() override { return &m_preparse; }

    // Joins the application's components and starts as the program's parser component does:
    // the manager first, the code structure when the frame is there (here at once, so its
    // tables are read at once too).
    static std::shared_ptr<CModelComponent> Start(QM::SDK::IApplication& app, QM::SyntaxParser::CDefRegions* pRegions,
                                                  QM::SyntaxParser::IACItemFactory* pFactory)
    {
        auto pComponent = std::make_shared<CModelComponent>(pRegions, pFactory);
        app.AddComponent(pComponent);
        pComponent->m_preparse.SetApplication(&app);
        pComponent->m_model.Init(&app, pComponent.get());
        return pComponent;
    }

    QM::SyntaxParser::CDefRegions* m_pRegions;
    QM::SyntaxParser::IACItemFactory* m_pFactory;
    QM::SyntaxParser::CPhpCodeStructure m_model;
    QM::SyntaxParser::CPreparseManager m_preparse;
};

} // namespace QM::Testing
