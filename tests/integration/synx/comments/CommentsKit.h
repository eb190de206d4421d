#pragma once
// What the comment tests share: the running program's parser component and the parser
// documents of its open documents, their comment handlers with the areas described as text,
// selections in a view, and the areas a fresh document of the same text records on its first
// full parse (the model the areas of an edited document must always equal).

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/buffer/TextRange.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Components/SynxDocument/CommentHandlers.h"
#include "Synx/Components/SynxDocument/CommentManager.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/ParserImpl.h"
#include "Win/CodePage.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CommentsKit
{

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;
using QM::Base::CTextRange;

inline IParserComponent& Parser()
{
    auto pParser = std::dynamic_pointer_cast<IParserComponent>(DocTest::Host().GetComponent(L"IParserComponent"));
    if (!pParser)
        throw QM::Base::CCriticalError(L"the program runs without its parser library", __LINE__, __FILE__);
    return *pParser;
}

inline std::shared_ptr<ISynxDocument> SynxOf(CQuillmereDoc* pHost)
{
    return Parser().GetSynxDocManager()->GetDocument(pHost);
}

inline CCommentHandlerManager& CommentsOf(ISynxDocument& document)
{
    auto pManager = std::dynamic_pointer_cast<CCommentHandlerManager>(document.GetComponent(L"ICommentManager"));
    if (!pManager)
        throw QM::Base::CCriticalError(L"no comment manager", __LINE__, __FILE__);
    return *pManager;
}

inline std::vector<CVectorCommentRegion*> HandlersOf(ISynxDocument& document)
{
    std::vector<CVectorCommentRegion*> aHandlers;
    for (const auto& pHandler : CommentsOf(document).GetHandlers())
        if (auto* p = dynamic_cast<CVectorCommentRegion*>(pHandler.get()))
            aHandlers.push_back(p);
    return aHandlers;
}

// "y:x-y:x" for each area, "c" after a closed one, blank-separated.
inline std::wstring AreasText(const std::vector<SCommentArea>& aAreas)
{
    std::wstring s;
    for (const SCommentArea& a : aAreas)
    {
        if (!s.empty())
            s += L' ';
        s += std::to_wstring(a.start.y) + L':' + std::to_wstring(a.start.x) + L'-' + std::to_wstring(a.end.y) + L':' +
             std::to_wstring(a.end.x) + (a.nClosed ? L"c" : L"");
    }
    return s;
}

// Each handler of the document's comment manager, in its order: "name: areas", joined by " | ".
inline std::wstring Describe(const std::vector<CVectorCommentRegion*>& aHandlers)
{
    std::wstring s;
    for (CVectorCommentRegion* p : aHandlers)
    {
        if (!s.empty())
            s += L" | ";
        s += p->GetHandlerName() + L": " + AreasText(p->GetAreas());
    }
    return s;
}

inline std::wstring Describe(ISynxDocument& document)
{
    return Describe(HandlersOf(document));
}

// The areas a new document of the language records for the text on its first full parse: the
// handlers the editing factories give a document of that language, on the parser of a document
// no view shows.
inline std::wstring ModelAreas(const std::wstring& sLanguage, const std::wstring& sText)
{
    auto pReader = std::make_shared<CSimpleReader>();
    pReader->SetText(sText);
    std::shared_ptr<ISynxDocument> pDocument = Parser().GetSynxDocManager()->CreateLanguageDocument(pReader, sLanguage);
    if (!pDocument)
        throw QM::Base::CCriticalError(L"no language document", __LINE__, __FILE__);
    auto pParser = std::dynamic_pointer_cast<IParser>(pDocument->GetComponent(L"IParser"));
    CDefRegions* pRegions = Parser().GetDefRegions();
    std::vector<std::unique_ptr<CVectorCommentRegion>> aOwned;
    if (sLanguage == L"PHP" || sLanguage == L"HTML")
    {
        aOwned.push_back(std::make_unique<CCSSVectorRegion>(pParser, pRegions, L"CSS", pDocument));
        aOwned.push_back(std::make_unique<CJSVectorRegion>(pParser, pRegions, pDocument));
        aOwned.push_back(std::make_unique<CHtmlVectorRegion>(pParser, pRegions, pDocument));
    }
    if (sLanguage == L"PHP")
        aOwned.push_back(std::make_unique<CPhpVectorRegion>(pParser, pRegions, pDocument));
    if (sLanguage == L"CSS" || sLanguage == L"SCSS" || sLanguage == L"LESS")
        aOwned.push_back(std::make_unique<CCSSVectorRegion>(pParser, pRegions, sLanguage, pDocument));
    if (sLanguage == L"JS")
        aOwned.push_back(std::make_unique<CJSVectorRegion>(pParser, pRegions, pDocument));
    if (sLanguage == L"XML")
        aOwned.push_back(std::make_unique<CXmlVectorRegion>(pParser, pRegions));
    pDocument->Parse(true);
    std::vector<CVectorCommentRegion*> aHandlers;
    for (const auto& p : aOwned)
        aHandlers.push_back(p.get());
    const std::wstring sAreas = Describe(aHandlers);
    aOwned.clear();
    pDocument->Close();
    return sAreas;
}

inline QM::Editor::IViewEdit* EditOf(CQuillmereDoc* pHost)
{
    return DocTest::ViewOf(pHost)->GetViewEdit();
}

// The selection from one position to the other (the caret at the second).
inline void Select(CQuillmereDoc* pHost, const CTextPoint& from, const CTextPoint& to)
{
    QM::Editor::IViewEdit* pEdit = EditOf(pHost);
    QM::Editor::CTextIterator a = pEdit->GetDocBuffer()->Begin();
    QM::Editor::CTextIterator b = a;
    a.SetPos(from);
    b.SetPos(to);
    pEdit->GetTextProcessor()->GetSelection()->SetSel(
        QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(a, b)), true);
}

inline CTextRange SelectionOf(CQuillmereDoc* pHost)
{
    const QM::Editor::SViewRange sel = EditOf(pHost)->GetTextProcessor()->GetSelection()->GetSel();
    return {sel.begin.GetDocPos().GetPos(), sel.end.GetDocPos().GetPos()};
}

inline std::string Utf8(const std::wstring& s)
{
    return Win::ToUtf8(s);
}

enum class EOp
{
    Comment,
    Uncomment,
    ByLine,
};

// A text, a selection in it, what is done to it and the text that comes of it.
struct SEditCase
{
    const char* szName;
    const wchar_t* szFile;
    const wchar_t* szText;
    CTextPoint from;
    CTextPoint to;
    EOp eOp;
    const wchar_t* szAfter;
    // The selection afterwards, when the case says where it goes.
    std::optional<CTextRange> sel;
};

// A test with open documents of the running program, parsed whole before it looks at them.
class CCommentsFixture : public DocTest::CDocFixture
{
protected:
    // Opens the text as a file of that name, parsed whole (its code areas too).
    CQuillmereDoc* OpenParsed(const std::wstring& sName, const std::wstring& sText)
    {
        CQuillmereDoc* pHost = Open(sName, Win::ToUtf8(sText));
        if (!pHost)
            return nullptr;
        // The first parse runs on a timer tick, and its semantic pass (the code areas) on the
        // parser's worker: a whole parse here while that still runs would leave the areas to it.
        DocTest::Pump(20);
        std::shared_ptr<ISynxDocument> pDocument = SynxOf(pHost);
        if (!pDocument)
            return pHost;
        auto* pParser = dynamic_cast<CParserBase*>(
            std::dynamic_pointer_cast<IParser>(pDocument->GetComponent(L"IParser")).get());
        EXPECT_TRUE(DocTest::PumpUntil([&] { return !pParser || !pParser->GetImpl()->GetCache().IsWorkerBusy(); }));
        pDocument->Parse(true);
        return pHost;
    }
    // Closes every document without questions (the next case may open a file of the same name).
    void CloseAll()
    {
        for (Win::POSITION pos = DocTest::Host().GetFirstDocTemplatePosition(); pos;)
            if (QM::SDK::IDocTemplate* pTemplate = DocTest::Host().GetNextDocTemplate(pos))
                pTemplate->CloseAllDocuments(false);
        DocTest::Pump(10);
    }
    // Opens the case's file, selects, lets fnDo do the case's operation and checks the text, the
    // selection and that the change is one undo step.
    void Check(const SEditCase& c, const std::function<void(CQuillmereDoc*, EOp)>& fnDo)
    {
        SCOPED_TRACE(c.szName);
        CQuillmereDoc* pHost = OpenParsed(c.szFile, c.szText);
        ASSERT_NE(pHost, nullptr);
        Select(pHost, c.from, c.to);
        fnDo(pHost, c.eOp);
        EXPECT_EQ(Utf8(DocTest::TextOf(pHost)), Utf8(c.szAfter));
        if (c.sel)
        {
            const CTextRange sel = SelectionOf(pHost);
            EXPECT_EQ(sel.begin, c.sel->begin) << sel.begin.x << "," << sel.begin.y;
            EXPECT_EQ(sel.end, c.sel->end) << sel.end.x << "," << sel.end.y;
        }
        if (std::wstring(c.szAfter) != c.szText)
        {
            Key(pHost, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(Utf8(DocTest::TextOf(pHost)), Utf8(c.szText));
        }
        CloseAll();
    }
    void Key(CQuillmereDoc* pHost, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(DocTest::ViewOf(pHost)->GetWidget(), key, mods);
        DocTest::Pump(10);
    }
    void Type(CQuillmereDoc* pHost, const std::string& sKeys)
    {
        DocTest::Type(DocTest::ViewOf(pHost), sKeys);
        DocTest::Pump(10);
    }
};

} // namespace CommentsKit
