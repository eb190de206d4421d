#pragma once
// Cuts a template document into its PHP blocks (from "<?php" to "?>") and recognises in each the
// constructs the template preview renders: echoed strings, echoed member chains
// (`echo $this->baseurl`), method and static calls, function calls and includes. Two attribute
// values become blocks of their own: an image path that names a file up the document's folders
// inside the open site (as its "file://" address) and the right-to-left style sheet. A construct that never completes
// leaves nothing: an unfinished call at "?>" is dropped, an echo of something else adds nothing.
// Each complete pass replaces the document's entry in the blocks store; the entry goes with the
// consumer.

#include "Interface/SyntaxParser/StateRegion.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateConsumer.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Vellum
{

class CVellumPhpBlocksKeeper;

class CVellumThemePhpParser final : public CVellumTemplateConsumer,
                                    public QM::PluginKit::IRestingRegionConsumer
{
public:
    // sSiteFolder: only files inside it (links followed) become addresses; empty: none does.
    CVellumThemePhpParser(SVellumKindsOf kinds, std::shared_ptr<CVellumPhpBlocksKeeper> pKeeper,
                          std::wstring sSiteFolder);
    ~CVellumThemePhpParser() override;

    std::wstring GetComponentName() override { return L"CVellumThemePhpParser"; }
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    // A word typed on its own waits for the next pass the document makes anyway.
    bool MayAccept(const QM::SyntaxParser::SChangedRange& range) override;
    void OnParseDone() override;
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion) override;
    // Between constructs and inside a call's or an include's arguments most of a file's regions
    // only move the open block's end (or nothing): those are passed over, their end kept.
    // Three such states: between constructs, in a call's arguments, in an include's.
    bool IsAtRest() const override { return RestState() >= 0; }
    bool ReadsAtRest(const QM::SyntaxParser::ISynRegion* pRegion) override
    {
        return ReadsInRestState(pRegion, 0);
    }
    int RestStates() const override { return 3; }
    int RestState() const override
    {
        switch (m_pass.eState)
        {
        case Idle:
            return 0;
        case FunctionArgs:
        case MethodArgs:
            return 1;
        case IncludeArg:
            return 2;
        default:
            return -1;
        }
    }
    bool ReadsInRestState(const QM::SyntaxParser::ISynRegion* pRegion, int nState) override;
    QM::SyntaxParser::SStateRegion* PassedOver() override { return &m_passed; }
    // Only between constructs does what it passes over move the open block's end.
    bool KeepsPassedInRestState(int nState) const override { return nState == 0; }
    const int* RestWord() const override { return &m_pass.eState; }
    std::span<const std::int8_t> RestStatesOfWord() const override;
    std::span<QM::SyntaxParser::ISynRegion* const> AnswersOver() const override { return m_kinds.aAll; }
    // Between constructs a keyword matters only as "echo": one whose region ends otherwise is let
    // go there (as MayBeEcho tells from the same character).
    SEndingWith ReadAtRestEndingWith() const override { return {m_kinds.pKeyword, L'o', Lines()}; }

    enum EState : int
    {
        Idle,
        FunctionArgs,
        IncludeArg,
        Echo,
        EchoVar,
        EchoMember,
        EchoString,
        MethodArgs,
        EscapeCall,
        EchoStatic,
        StaticCall,
    };

private:
    void OnPathChanged(const std::wstring& sOld) override;
    // The states' handlers answer false, as OnRegion does, so that its calls of them stand in
    // its tail: most regions then cost it no frame of its own.
    bool OnIdle(const QM::SyntaxParser::SStateRegion& region);
    // The keyword region is "echo" (with the blanks before it).
    bool IsEcho(const QM::SyntaxParser::SStateRegion& region) const;
    // Whether it may be: wide enough and ending in "o" (most keywords are not).
    bool MayBeEcho(const QM::SyntaxParser::SStateRegion& region) const;
    // A keyword that may be "echo" between constructs: Echo when it is (out of line, so that
    // the keywords of the many regions cost OnRegion no frame).
    [[gnu::noinline]] bool OnMaybeEcho(const QM::SyntaxParser::SStateRegion& region);
    // The states inside an include's argument and an echo's construct (out of line: few regions
    // reach them).
    [[gnu::noinline]] bool OnConstruct(const QM::SyntaxParser::SStateRegion& region);
    // The last region passed over, as its call would have left it: the open block's end between
    // constructs, nothing inside arguments.
    void TakePassed();
    // A region between constructs that only moves the open block's end (in a block) or, a tag's
    // first or last region or a quote (outside blocks), tells where the text stands: inside a tag
    // and inside a quoted value or not. Only the last of a run of such regions tells it, so they
    // are passed over there (a template has tens of thousands).
    void PassBy(const QM::SyntaxParser::SStateRegion& region);
    void PassByMarkup(const QM::SyntaxParser::SStateRegion& region);
    // The region after the last one passed over outside a block: that one taken first.
    [[gnu::noinline]] bool OnRegionPastMarkup(const QM::SyntaxParser::SStateRegion& region);
    // Idle, then the region handled there.
    void Rehandle(const QM::SyntaxParser::SStateRegion& region);
    // Inside a call's arguments: brackets count in line, and what completes an argument or the
    // call is done out of it (most regions there are brackets and commas of calls inside).
    bool OnArguments(const QM::SyntaxParser::SStateRegion& region, bool bMethod);
    bool OnBracket(const QM::SyntaxParser::SStateRegion& region, bool bMethod, wchar_t ch);
    [[gnu::noinline]] bool OnBracketAsked(const QM::SyntaxParser::SStateRegion& region, bool bMethod);
    [[gnu::noinline]] bool OnArgumentComma(const QM::SyntaxParser::SStateRegion& region, bool bMethod);
    [[gnu::noinline]] bool OnCallClosed(const QM::SyntaxParser::SStateRegion& region, bool bMethod);
    [[gnu::noinline]] bool OnUnfinishedCall(const QM::SyntaxParser::SStateRegion& region, bool bMethod);
    // The argument read ends before to: it goes to the call's item (a method call's out of
    // line: few are read).
    void FinishArgument(const TPoint& to, bool bMethod);
    [[gnu::noinline]] static void AddMethodArgument(SPhpBlockItem& item, std::wstring_view sArgument);
    void ConvertPath(const QM::SyntaxParser::SStateRegion& region);

    SPhpBlock* Block() { return m_pass.aBlocks.empty() ? nullptr : &m_pass.aBlocks.back(); }
    SPhpBlockItem* Item()
    {
        SPhpBlock* pBlock = Block();
        return pBlock && !pBlock->m_items.empty() ? &pBlock->m_items.back() : nullptr;
    }
    // Appends an item of another kind than a function call to the current block (none:
    // nothing).
    SPhpBlockItem* AddItem(int nKind);
    void RemoveItem();
    // A function call or include at the region: its record goes to the current block (none:
    // nothing), and the call is read from now on.
    void AddCall(const QM::SyntaxParser::SStateRegion& region);
    // The record of the call being read (null: none).
    SPhpBlocksFound::SCall* Call()
    {
        return m_pass.nCall < m_pass.aCalls.size() ? &m_pass.aCalls[m_pass.nCall] : nullptr;
    }
    // The call being read is not kept.
    void RemoveCall();
    // The call's texts: a new call begins (what an earlier one left untaken goes), and its
    // name or an argument follows those before.
    void BeginCallTexts();
    void AddCallText(std::wstring_view sText);
    // The function call or include being read is complete (or the text ends in it): its name
    // and arguments written so far are its record's.
    void TakeCall();

    // What one pass builds, made afresh at its start.
    struct SPass
    {
        // An EState.
        int eState = Idle;
        bool bInPhp = false;
        bool bInTag = false;
        bool bSrc = false;
        // The blocks with their items of other kinds, and the function calls with their texts
        // (see SPhpBlocksFound).
        std::vector<SPhpBlock> aBlocks;
        std::vector<SPhpBlocksFound::SCall> aCalls;
        QM::PluginKit::CPackedTextsBuffer callTexts;
        // Where the texts of the call being read begin in callTexts, and its record in aCalls
        // (past the end: none).
        std::size_t nCallTexts = 0;
        std::size_t nCall = SIZE_MAX;
        // Blocks before this index have been silenced already.
        std::size_t nFirstLoud = 0;
        std::vector<std::wstring> aChain;
        int nDepth = 0;
        // Where the argument being read begins.
        TPoint ptArgument;
        std::wstring sClass;
        std::wstring sMethod;
        TPoint ptMember{0, 0};
        TPoint ptValueStart{-1, -1};
        // The echoed string's item was added by this echo.
        bool bStringItem = false;
    } m_pass;
    // The last region passed over at rest since the last call (no kind: none).
    QM::SyntaxParser::SStateRegion m_passed;
    std::shared_ptr<CVellumPhpBlocksKeeper> m_pKeeper;
    const std::wstring m_sSiteFolder;
};

} // namespace Vellum
