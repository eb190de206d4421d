#pragma once
// The template-language frame of the plug-in kit through its first user, Volt, in the running program: Raptorix.so
// loaded from the program's Plugins/, .volt files opened through the host's document manager
// into real views, the preferences over the registry stand-in of a temporary data folder.

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IFontColorBuffer.h"
#include "Interface/Editor/IPairHighlight.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxDocumentFactory.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/pluginkit/template/GuestBracketValidator.h"
#include "Lib/pluginkit/template/GuestCodeAreaParser.h"
#include "Lib/pluginkit/template/GuestHighlightHandler.h"
#include "Lib/pluginkit/template/GuestRegionSet.h"
#include "Lib/pluginkit/template/GuestStyleBinder.h"
#include "Plugins/Raptorix/RaptorixComponent.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/ColorSchemes/ColorPreview.h"
#include "Quillmere/ColorSchemes/ColorSettings.h"
#include "Quillmere/ColorSchemes/ColorTab.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace VoltTest
{

using QM::Base::CTextPoint;
using QM::PluginKit::CGuestBracketValidator;
using namespace QM::SyntaxParser;

inline CRaptorixComponent* Raptorix()
{
    return dynamic_cast<CRaptorixComponent*>(DocTest::Host().GetPlugin(L"Raptorix"));
}

inline IParserComponent& Parser()
{
    return *dynamic_cast<IParserComponent*>(DocTest::Host().GetComponent(L"IParserComponent").get());
}

inline QM::SDK::IASManager& Prefs()
{
    return *DocTest::Host().GetASManager();
}

struct SCell
{
    int nFlags = 0;
    Win::COLORREF crBack = 0;
    Win::COLORREF crText = 0;
    bool operator==(const SCell&) const = default;
};

inline SCell Painted(const QM::SDK::SPrefColor& color)
{
    return SCell{static_cast<int>(color.m_dwFlags), color.m_crBack, color.m_crFore};
}

class VoltDocFixture : public DocTest::CDocFixture
{
protected:
    // Opens the file in a view and waits until its last parse is over: the Volt areas are in
    // the keeper and the parser has no pass to come.
    CQuillmereDoc* OpenVolt(const std::wstring& sName, const std::string& sText)
    {
        CQuillmereDoc* pHost = Open(sName, sText);
        if (pHost)
        {
            EXPECT_TRUE(Settle(pHost)) << "the parse of " << Win::ToUtf8(sName) << " did not end";
        }
        return pHost;
    }
    static std::shared_ptr<ISynxDocument> SynxOf(QM::SDK::IDocument* pHost)
    {
        return Parser().GetSynxDocManager()->GetDocument(pHost);
    }
    // Every pass of the document ended and none is due: its timer's parse ran too.
    static bool Settle(QM::SDK::IDocument* pHost)
    {
        std::shared_ptr<ISynxDocument> pDoc;
        try
        {
            pDoc = SynxOf(pHost);
        }
        catch (const QM::Base::CException&)
        {
            ADD_FAILURE() << "no parser document";
            return false;
        }
        auto pParser = std::dynamic_pointer_cast<IParser>(pDoc->GetComponent(L"IParser"));
        int nParsed = 0;
        boost::signals2::scoped_connection parsed = pDoc->sigParsed.connect([&](ISynxDocument*) { ++nParsed; });
        // The timer's parse follows an opening or an edit: the first parse-done after it, with no
        // pass pending, is the text's last.
        return DocTest::PumpUntil([&] { return nParsed > 0 && !pParser->IsBackgroundPending(); }, 30000);
    }
    static std::vector<std::vector<SCell>> Cells(CQuillmereDoc* pHost)
    {
        std::vector<std::vector<SCell>> aLines;
        QM::Editor::IDocBuffer* pBuffer = pHost->GetController()->GetDocBuffer();
        QM::Editor::CTextIterator it = pBuffer->Begin();
        for (int y = 0; y < pBuffer->GetLinesCount(); ++y)
        {
            aLines.emplace_back();
            for (int x = 0; x < it.GetLineLength(y); ++x)
            {
                it.SetPos(x, y);
                aLines.back().push_back(SCell{static_cast<int>((*it).nFlags), (*it).crBack, (*it).crText});
            }
        }
        return aLines;
    }
    static QM::SDK::SPrefColor InvalidCode() { return Prefs().GetVariable(L"Editor:Invalid code")->GetColor(); }
    // The columns of line y painted in the invalid-code colours.
    static std::vector<int> PaintedColumns(CQuillmereDoc* pHost, int y = 0)
    {
        std::vector<int> aColumns;
        const auto aCells = Cells(pHost);
        for (std::size_t x = 0; x < aCells.at(y).size(); ++x)
            if (aCells[y][x] == Painted(InvalidCode()))
                aColumns.push_back(static_cast<int>(x));
        return aColumns;
    }
    static int PaintedCount(CQuillmereDoc* pHost)
    {
        int nCount = 0;
        for (const auto& line : Cells(pHost))
            nCount += static_cast<int>(std::count(line.begin(), line.end(), Painted(InvalidCode())));
        return nCount;
    }
    static CGuestBracketValidator* ValidatorOf(QM::SDK::IDocument* pHost)
    {
        return dynamic_cast<CGuestBracketValidator*>(SynxOf(pHost)->GetComponent(L"CVoltCodeValidator").get());
    }
    // Sets a colour preference as the preferences dialog's OK does.
    static void ApplyColor(const std::wstring& sName, const QM::SDK::SPrefColor& color)
    {
        QM::SDK::IPreferenceVariable* pVar = Prefs().GetVariable(sName);
        ASSERT_NE(pVar, nullptr) << Win::ToUtf8(sName);
        pVar->SetColor(color, false, true);
        Prefs().ApplyAll();
    }
};

inline std::vector<SAreaRange> VoltAreas(QM::SDK::IDocument* pHost)
{
    auto pDoc = Parser().GetSynxDocManager()->GetDocument(pHost);
    return pDoc->GetStructuresKeeper()->GetCodeArea(L"Volt")->GetRanges();
}

inline std::string Format(const std::vector<SAreaRange>& aRanges)
{
    std::string s;
    for (const SAreaRange& range : aRanges)
        s += "(" + std::to_string(range.start.x) + "," + std::to_string(range.start.y) + ")-(" +
             std::to_string(range.end.x) + "," + std::to_string(range.end.y) + ") ";
    return s;
}

} // namespace VoltTest
