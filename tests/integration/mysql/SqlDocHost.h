#pragma once
// SQL documents in the running program with the MySQL plug-in it loads from its Plugins folder:
// the program started offscreen, files written and opened in views as a user opens them.
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxBase/SynRegion.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLDocSemanticParser.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLRegions.h"
#include "Plugins/MySQL/MySQLComponent.h"
#include "Quillmere/ColorSchemes/ColorSettings.h"
#include "Quillmere/ColorSchemes/ColorTab.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/View/QuillmereView.h"
#include "Quillmere/tests/RunningHost.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "tests/integration/mysql/SqlFiles.h"
#include "Win/CodePage.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

QM_RUNNING_HOST("qm_sqldoc_host");

namespace SqlDocTest
{

using QM::Testing::Pump;
using QM::Testing::PumpUntil;
using VS = std::vector<std::wstring>;

inline DbDesk::CMySQLComponent* Plugin()
{
    QM::SDK::IPlugin* p = Host().Get().GetPlugin(L"MySQL Plugin");
    return p ? static_cast<DbDesk::CMySQLComponent*>(p) : nullptr;
}

inline QM::SyntaxParser::ISynxDocumentManager& ParserDocuments()
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        Host().Get().GetComponent(L"IParserComponent"));
    return *pParser->GetSynxDocManager();
}

// The parser document of an open document; null when none equipped it.
inline std::shared_ptr<QM::SyntaxParser::ISynxDocument> SynxOf(QM::SDK::IDocument* pDocument)
{
    return SqlFiles::SynxOf(Host().Get(), pDocument);
}

inline VS ComponentNames(QM::SyntaxParser::ISynxDocument& document)
{
    VS a;
    for (const auto& p : dynamic_cast<QM::SyntaxParser::CSynxDocument&>(document).GetAllComponents())
        a.push_back(p->GetComponentName());
    return a;
}

class SqlDocuments : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Host().Get();
        ASSERT_NE(Plugin(), nullptr) << "MySQL.so did not load";
    }
    void TearDown() override
    {
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump(5);
    }

    // Opens the file in a view as a user does and waits for its first whole parse.
    QM::SDK::IDocument* Open(const std::wstring& sName, const std::string& bytes)
    {
        return SqlFiles::Open(Host().Get(), m_folder.W(), sName, bytes);
    }
    static void WaitParsed(QM::SyntaxParser::ISynxDocument& synx) { SqlFiles::WaitParsed(synx); }
    static std::wstring FactoryOf(QM::SDK::IDocument* pDocument)
    {
        auto pSynx = SynxOf(pDocument);
        return pSynx ? pSynx->GetFactoryName() : L"(none)";
    }

    QM::Testing::CTempFolder m_folder{"qm_sqldoc"};
};

} // namespace SqlDocTest
