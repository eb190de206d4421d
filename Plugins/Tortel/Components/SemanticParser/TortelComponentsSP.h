#pragma once
// Reads the four array properties by which a Tortel class declares what it uses: $uses (models),
// $components, $helpers (view helpers) and $actsAs (behaviours), as in
//   var $helpers = array('Html', 'Form');
// in the body of class PostsController. Only the quoted strings standing directly in the array
// are names ('Auth' => array(...) gives Auth); the long form "array(" alone is read, so short
// arrays and properties of other spellings give nothing.
//
// Fed full passes only, by the document's parser on its worker (an open document) or by a
// project parse's worker (a file of the project). A pass builds its own maps; at its end they
// become, under a small lock, the ones that completion reads on the user-interface thread, and
// the behaviours and helpers are merged into the shared stores.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelNameStore.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace QM::SyntaxParser
{
class CDefRegions;
class IParser;
class IReader;
class ISynRegion;
class ISynxDocument;
} // namespace QM::SyntaxParser

class CTortelComponentsSP : public QM::SyntaxParser::IStateRegionHandler,
                            public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    enum EKind
    {
        Uses = 0,
        Components = 1,
        Helpers = 2,
        Behaviours = 3,
    };
    enum EState
    {
        Idle = 0,
        AfterName,
        AfterAssign,
        AfterArray,
        InList,
        Skipping,
    };
    struct SMaps
    {
        TTortelGroups aMaps[4];
    };

    CTortelComponentsSP(const QM::SyntaxParser::CDefRegions* pRegions, std::shared_ptr<CTortelNameStore> pBehaviours,
                        std::shared_ptr<CTortelHelperStore> pHelpers);
    ~CTortelComponentsSP() override;
    CTortelComponentsSP(const CTortelComponentsSP&) = delete;
    CTortelComponentsSP& operator=(const CTortelComponentsSP&) = delete;

    // Joins the parser's passes (after the consumers already there) and keeps the reader.
    void Attach(std::shared_ptr<QM::SyntaxParser::IParser> pParser, std::shared_ptr<QM::SyntaxParser::IReader> pReader);

    void Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool MayAccept(const QM::SyntaxParser::SChangedRange& range) override;
    void OnParseEnd() override;
    void OnParseDone() override {}
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
    // The ten kinds the recogniser moves on, and those that end a value in a list or a
    // statement (a semicolon, "=>", a concatenation, a number, a constant, a call): comments,
    // blanks and the other languages of a file never reach it.
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion) override;
    std::wstring GetHandlerName() override { return L"CTortelComponentsSP"; }

    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CTortelComponentsSP"; }

    // The names the class declares, from the last full pass: its uses, then its components,
    // then its helpers; a name keeps the first kind it was given. Any thread.
    std::map<std::wstring, int> GetDeclaredNames(const std::wstring& sClass) const;
    // A copy of the last full pass's lists of one kind. Any thread.
    TTortelGroups GetMap(EKind nKind) const;

private:
    std::wstring Text(const QM::SyntaxParser::SStateRegion& region) const;
    void Skip(const QM::SyntaxParser::SStateRegion& region);

    struct SKinds
    {
        const QM::SyntaxParser::ISynRegion* pVarName = nullptr;
        const QM::SyntaxParser::ISynRegion* pGlobalVarName = nullptr;
        const QM::SyntaxParser::ISynRegion* pClassName = nullptr;
        const QM::SyntaxParser::ISynRegion* pAssign = nullptr;
        const QM::SyntaxParser::ISynRegion* pKeyword = nullptr;
        const QM::SyntaxParser::ISynRegion* pOpenBracket = nullptr;
        const QM::SyntaxParser::ISynRegion* pCloseBracket = nullptr;
        const QM::SyntaxParser::ISynRegion* pString = nullptr;
        const QM::SyntaxParser::ISynRegion* pStringBegin = nullptr;
        const QM::SyntaxParser::ISynRegion* pStringEnd = nullptr;
        const QM::SyntaxParser::ISynRegion* pComma = nullptr;
        // Read only to end what they break.
        const QM::SyntaxParser::ISynRegion* pSemicolon = nullptr;
        const QM::SyntaxParser::ISynRegion* pArrow = nullptr;
        const QM::SyntaxParser::ISynRegion* pEqualMore = nullptr;
        const QM::SyntaxParser::ISynRegion* pEqual = nullptr;
        const QM::SyntaxParser::ISynRegion* pIdentical = nullptr;
        const QM::SyntaxParser::ISynRegion* pDot = nullptr;
        const QM::SyntaxParser::ISynRegion* pNumber = nullptr;
        const QM::SyntaxParser::ISynRegion* pWord = nullptr;
        const QM::SyntaxParser::ISynRegion* pCall = nullptr;
    } m_kinds;

    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    std::weak_ptr<QM::SyntaxParser::IParser> m_pParser;

    // The pass's own state (the feeding thread's).
    int m_nState = Idle;
    int m_nKind = Components;
    int m_nDepth = 0;
    std::wstring m_sClass;
    SMaps m_pass;

    // What the last full pass found.
    mutable std::mutex m_publishedLock;
    SMaps m_published;

    std::shared_ptr<CTortelNameStore> m_pBehaviours;
    std::shared_ptr<CTortelHelperStore> m_pHelpers;
};
