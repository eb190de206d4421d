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
    try
    {
        return ParserDocuments().GetDocument(pDocument);
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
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

    std::wstring Write(const std::wstring& sName, const std::string& bytes)
    {
        const std::wstring sPath = m_folder.W() + L"/" + sName;
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << bytes;
        return sPath;
    }
    // Opens the file in a view as a user does and waits for its first whole parse.
    QM::SDK::IDocument* Open(const std::wstring& sName, const std::string& bytes)
    {
        QM::SDK::IDocument* pDocument = Host().Get().GetDocManager()->OpenAndShowDocument(Write(sName, bytes), nullptr);
        EXPECT_NE(pDocument, nullptr) << Win::ToUtf8(sName);
        if (auto pSynx = pDocument ? SynxOf(pDocument) : nullptr)
            WaitParsed(*pSynx);
        return pDocument;
    }
    // Parses the document's whole text now and waits until its parse has ended.
    static void WaitParsed(QM::SyntaxParser::ISynxDocument& synx)
    {
        bool bParsed = false;
        boost::signals2::scoped_connection c =
            synx.sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { bParsed = true; });
        synx.Parse(true);
        ASSERT_TRUE(PumpUntil([&] { return bParsed; }, 10000));
        Pump(10);
    }
    static std::wstring FactoryOf(QM::SDK::IDocument* pDocument)
    {
        auto pSynx = SynxOf(pDocument);
        return pSynx ? pSynx->GetFactoryName() : L"(none)";
    }

    QM::Testing::CTempFolder m_folder{"qm_sqldoc"};
};

} // namespace SqlDocTest
