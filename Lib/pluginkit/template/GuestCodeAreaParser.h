#pragma once
// The code areas of a template language: the stretches of a page between a construct's opener
// and its closer, found from the opener and closer regions of a pass and handed to the document's
// structures keeper under the language's name, where completion asks whether the caret stands in
// the language's code. Full passes find them, and so does the pass of an edit that made or took
// away an opener or a closer (a tag typed); other edits leave the areas to the keeper, which moves
// them along with the text. An opener without a closer has its area run to the end of the
// language's last region of the pass, which is the end of the text (the construct's lexer goes on
// to the end).
//
// The passes come on the parser's background worker; the keeper copies the area under its lock.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxStructures/CodeArea.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
class IParser;
class ISynRegion;
class ISynxDocument;
class ISynxStructuresKeeper;
} // namespace QM::SyntaxParser

namespace QM::PluginKit
{

class CGuestRegionSet;

// Which regions open and close a construct, and how wide a closer is: an area ends that many
// columns before the closer's end (at the closer's first character).
struct SGuestAreaKinds
{
    const QM::SyntaxParser::ISynRegion* pStart = nullptr;
    const QM::SyntaxParser::ISynRegion* pEnd = nullptr;
    // The style of the published area.
    QM::SyntaxParser::ISynRegion* pArea = nullptr;
    int nCloserWidth = 2;
    // The language's regions, whose lexer reads on to the end of the text once an opener is
    // left open: then only openers and closers are handed to the parser, and an area left open
    // ends at the text's end. Without them every region is, and moves an open area's end.
    const CGuestRegionSet* pRegions = nullptr;
};

class CGuestCodeAreaParser : public QM::SyntaxParser::IStateRegionHandler,
                             public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    // sName: the component's and the handler's name ("CVoltSemanticParser").
    CGuestCodeAreaParser(std::wstring sLanguage, std::wstring sName, const SGuestAreaKinds& kinds);
    // Leaves the parser's consumer list: the parser may outlive this one.
    ~CGuestCodeAreaParser() override;
    CGuestCodeAreaParser(const CGuestCodeAreaParser&) = delete;
    CGuestCodeAreaParser& operator=(const CGuestCodeAreaParser&) = delete;

    // Takes the document's reader and joins its parser's background consumers; a document
    // without "IReader" or "IParser" raises the storage's lookup error.
    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return m_sName; }

    void Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader) override { m_pReader = std::move(pReader); }
    // Takes full passes and those of an edit that made or took away an opener or a closer, each
    // from an empty list (a pass hears every stored region).
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& change,
                      std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool MayAccept(const QM::SyntaxParser::SChangedRange& change) override;
    // An area still open runs to the end of the text.
    void OnParseEnd() override;
    // The pass reached every consumer and was not stopped: the areas go to the keeper.
    void OnParseDone() override;
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion) override;
    std::wstring GetHandlerName() override { return m_sName; }

    // The areas of the last pass that the keeper has not taken (one stopped, or still going on).
    const QM::SyntaxParser::CCodeArea& GetArea() const { return m_area; }
    // Whether each area of the last pass saw its closer (1) or not (0), in the areas' order.
    const std::vector<char>& GetClosed() const { return m_aClosed; }

    using IStateRegionHandler::m_nValid;

private:
    std::wstring m_sLanguage;
    std::wstring m_sName;
    SGuestAreaKinds m_kinds;
    QM::SyntaxParser::ISynxDocument* m_pDocument = nullptr;
    QM::SyntaxParser::ISynxStructuresKeeper* m_pKeeper = nullptr;
    std::weak_ptr<QM::SyntaxParser::IParser> m_pParser;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    QM::SyntaxParser::CCodeArea m_area;
    // Bytes, not bits: a mark is set for every opener and closer of a pass.
    std::vector<char> m_aClosed;
    // Room under this many areas is kept whatever a pass used of it.
    static constexpr std::size_t kKeptRoom = 1024;
    QM::SyntaxParser::TTextVersion m_nVersion = QM::SyntaxParser::kLatestTextVersion;
    bool m_bAreaOpen = false;
    bool m_bAccepted = false;
};

} // namespace QM::PluginKit
