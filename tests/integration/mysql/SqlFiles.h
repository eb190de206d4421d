#pragma once
// Files of the SQL tests in the running program: written, opened in a view as a user opens them,
// and parsed whole before the test goes on.

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/testing/PumpUntil.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace SqlFiles
{

// The parser document of an open document; null when none equipped it.
inline std::shared_ptr<QM::SyntaxParser::ISynxDocument> SynxOf(QM::SDK::IApplication& app, QM::SDK::IDocument* pDocument)
{
    try
    {
        auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(app.GetComponent(L"IParserComponent"));
        return pParser->GetSynxDocManager()->GetDocument(pDocument);
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

// Parses the document's whole text now and waits until its parse has ended.
inline void WaitParsed(QM::SyntaxParser::ISynxDocument& synx)
{
    bool bParsed = false;
    boost::signals2::scoped_connection c =
        synx.sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { bParsed = true; });
    synx.Parse(true);
    ASSERT_TRUE(QM::Testing::PumpUntil([&] { return bParsed; }, 10000));
    QM::Testing::Pump(10);
}

// Writes the file into the folder and opens it as a user does; its first whole parse is over.
inline QM::SDK::IDocument* Open(QM::SDK::IApplication& app, const std::wstring& sFolder, const std::wstring& sName,
                                const std::string& bytes)
{
    const std::wstring sPath = sFolder + L"/" + sName;
    std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << bytes;
    QM::SDK::IDocument* pDocument = app.GetDocManager()->OpenAndShowDocument(sPath, nullptr);
    EXPECT_NE(pDocument, nullptr) << Win::ToUtf8(sName);
    if (auto pSynx = pDocument ? SynxOf(app, pDocument) : nullptr)
        WaitParsed(*pSynx);
    return pDocument;
}

} // namespace SqlFiles
