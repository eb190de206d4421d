#pragma once
// Cuts a Blogstead theme's PHP file into its PHP blocks and records in each the template-tag calls
// (with the source text of every argument) and the include statements (with the last quoted text
// before their semicolon), as the preview renders them. A call still open at "?>" and an include
// without its semicolon are dropped. An attribute value naming a file of the site (a "src" value,
// or a link value the lexer recognises) becomes one block of its own holding the file's address,
// so that the preview loads the theme's own images and scripts.
//
// The parser hears the document's background passes through the plug-in's region dispatcher, on
// the parse worker. Each complete pass replaces the file's entry in the blocks store; a pass cut
// short leaves the last complete result; the entry goes with the parser.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/pluginkit/DocumentPathFollower.h"
#include "Lib/pluginkit/RegionDispatcher.h"
#include "Plugins/Blogstead/Components/Theme/BXThemeRecords.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
class CDefRegions;
class IReader;
class ISynRegion;
class ISynxDocument;
struct SStateRegion;
} // namespace QM::SyntaxParser

namespace Blogstead
{

class CBXThemePhpParser final : public QM::SyntaxParser::IStateRegionHandler,
                                public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    // sSiteFolder: only files inside it (links followed) become addresses; empty: none does.
    CBXThemePhpParser(const QM::SyntaxParser::CDefRegions* pRegions, std::shared_ptr<CBXPhpBlocksKeeper> pKeeper,
                      std::wstring sSiteFolder);
    ~CBXThemePhpParser() override;
    CBXThemePhpParser(const CBXThemePhpParser&) = delete;
    CBXThemePhpParser& operator=(const CBXThemePhpParser&) = delete;

    // Joins the dispatcher's passes and keeps the reader.
    void Join(std::shared_ptr<QM::PluginKit::CRegionDispatcher> pDispatcher, std::shared_ptr<QM::SyntaxParser::IReader> pReader);

    // IComponent1: keeps the document and follows its path.
    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CBXThemePhpParser"; }

    // IStateRegionHandler
    std::wstring GetHandlerName() override { return L"CBXThemePhpParser"; }
    void Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    // A word character typed on its own changes no block: it waits for the next pass.
    bool MayAccept(const QM::SyntaxParser::SChangedRange& range) override;
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
    void OnParseEnd() override {}
    // The pass is complete: its blocks replace the file's entry.
    void OnParseDone() override;
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion) override;

    std::wstring Path() const { return m_path.Get(); }

private:
    using R = const QM::SyntaxParser::ISynRegion*;
    struct SKinds
    {
        explicit SKinds(const QM::SyntaxParser::CDefRegions* pRegions);
        std::vector<R> aTagOpen, aTagClose;
        R pAttrName = nullptr, pOpenQuote = nullptr, pCloseQuote = nullptr, pValue = nullptr, pLinkValue = nullptr;
        R pPhpBegin = nullptr, pPhpEnd = nullptr, pCall = nullptr, pInclude = nullptr, pOpenBracket = nullptr,
          pCloseBracket = nullptr, pComma = nullptr, pSemicolon = nullptr, pString = nullptr;
    };
    enum EMode
    {
        Outside,
        InCall,
        InInclude,
    };

    void OnOutside(const QM::SyntaxParser::SStateRegion& region);
    void OnCall(const QM::SyntaxParser::SStateRegion& region);
    void OnInclude(const QM::SyntaxParser::SStateRegion& region);
    void StartCall(const QM::SyntaxParser::SStateRegion& region, EMode eMode);
    void FinishArgument(const QM::SyntaxParser::SStateRegion& separator);
    void OnFileAttribute(const QM::SyntaxParser::SStateRegion& region);
    // The file the value names, up from the document's folder, as an address; empty when none
    // inside the site does.
    std::wstring FileAddressOf(std::wstring sValue) const;
    std::wstring Text(const TPoint& from, const TPoint& to) const;
    std::wstring Text(const QM::SyntaxParser::SStateRegion& region) const;
    wchar_t LastChar(const QM::SyntaxParser::SStateRegion& region) const;

    const SKinds m_kinds;
    const std::shared_ptr<CBXPhpBlocksKeeper> m_pKeeper;
    const std::wstring m_sSiteFolder;
    QM::SyntaxParser::ISynxDocument* m_pDocument = nullptr;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;

    // What one pass builds, made afresh at its start.
    struct SPass
    {
        bool bInPhp = false;
        bool bInTag = false;
        bool bSrc = false;
        EMode eMode = Outside;
        int nDepth = 0;
        // Where the argument being read begins (a call's); the include's file (an include's).
        TPoint ptArgument;
        std::wstring sArgument;
        std::vector<SBXPhpBlock> aBlocks;
        // The calls of the block being read, copied into it at its "?>" (or at the text's end).
        std::vector<SBXFuncCall> aCalls;
        TPoint ptValueStart{-1, -1};
    } m_pass;

    QM::PluginKit::CRegionDispatcherLink m_dispatcher;
    QM::PluginKit::CDocumentPathFollower m_path;
};

// Makes the document's theme parser, joined to the plug-in's region dispatcher of the document;
// the caller adds it to the document's components. Raises "Can't find component" for a document
// without "IParser" or "IReader".
std::shared_ptr<CBXThemePhpParser> MakeThemeParser(QM::SyntaxParser::ISynxDocument& document,
                                                     const QM::SyntaxParser::CDefRegions* pRegions,
                                                     std::shared_ptr<CBXPhpBlocksKeeper> pKeeper, std::wstring sSiteFolder);

class CBXDocManager;
// The document manager's theme slots: a PHP document set up again forgets its old blocks, then
// gets its theme parser over the manager's blocks store and the open site's folder.
void InstallThemeSlots(CBXDocManager& manager);

} // namespace Blogstead
