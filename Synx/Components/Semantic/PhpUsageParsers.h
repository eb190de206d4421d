#pragma once
// What PHP completion needs beside the semantic tree, collected by the passes of a PHP document
// shown in a view (full ones, and those of edits that may end a key or a member): the array keys
// written after each access path, and the members used on each object expression with the
// classes assigned to it. A pass fills maps of its own on the re-parse thread and publishes them
// under a lock; the user-interface thread takes them over when the document reports its parse, so
// completion reads without waiting for a pass.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxStructures/Tree.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CDefRegions;
class CPhpMember;
class IParser;
class IReader;
class ISynxDocument;
struct SPhpRegions;
template <class T> class CCodeStructureTree;

// The part both collectors share: the passes they take, publishing and taking over.
class CPhpUsageParser : public IStateRegionHandler, public QM::SDK::IComponent1<ISynxDocument>
{
public:
    CPhpUsageParser(CDefRegions* pRegions, std::wstring sName);
    ~CPhpUsageParser() override;

    // Hears the document's parses, reads through its reader and joins its parser's passes.
    void InitComponent(ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return m_sName; }
    std::wstring GetHandlerName() override { return m_sName; }
    // The reader outside passes; a pass reads through its own until it is done.
    void SetReader(std::shared_ptr<IReader> pReader)
    {
        m_pOwnReader = pReader;
        m_pReader = std::move(pReader);
    }
    // Takes full passes and those of an edit that is no letter typed or deleted alone (a pass
    // hears every stored region); a letter's pass leaves the last collection standing.
    bool OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader) override;
    bool MayAccept(const SChangedRange& change) override { return change.m_nMode == SChangedRange::Full; }
    void OnParseEnd() override;
    void OnParseDone() override { m_pReader = m_pOwnReader; }
    // On the user-interface thread: the last published result becomes the current one, even
    // an empty one (the text lost its last access).
    void OnDocumentParsed(ISynxDocument* pDocument);

    using IStateRegionHandler::m_nValid;

protected:
    using CTextPoint = QM::Base::CTextPoint;

    virtual void StartPass() = 0;
    // Under the lock: the pass's maps become the published ones.
    virtual void Publish() = 0;
    // Under the lock: the published maps become the current ones.
    virtual void TakeOver() = 0;

    std::wstring Text(const CTextPoint& from, const CTextPoint& to);
    wchar_t LastChar(const SStateRegion& r);
    static CTextPoint BeforeEnd(const SStateRegion& r);

    const SPhpRegions& m_php;
    // A pass's reader while the pass runs (it holds the whole text as the pass began), the
    // document's between passes.
    std::shared_ptr<IReader> m_pReader;
    std::shared_ptr<IReader> m_pOwnReader;

private:
    std::wstring m_sName;
    std::weak_ptr<IParser> m_pParser;
    std::mutex m_lock;
    bool m_bPublished = false;
    boost::signals2::scoped_connection m_parsed;
};

// Access paths (squeezed: no blanks) to the key texts written in brackets after them.
using TArrayKeys = std::map<std::wstring, std::set<std::wstring>>;

struct SArrayAccessFrame
{
    QM::Base::CTextPoint m_ptDollar;
    QM::Base::CTextPoint m_ptPathStart;
    QM::Base::CTextPoint m_ptBracketStart;
    QM::Base::CTextPoint m_ptBracketEnd;
    wchar_t m_chBracket = L'[';
};

class CPhpArraysSemanticParser : public CPhpUsageParser
{
public:
    explicit CPhpArraysSemanticParser(CDefRegions* pRegions);

    bool OnRegion(const SStateRegion& region) override;
    // The current keys (user-interface thread).
    const TArrayKeys& GetArrayKeys() const { return m_mapKeys; }

protected:
    void StartPass() override;
    void Publish() override;
    void TakeOver() override;

private:
    bool Handle(const SStateRegion& r);
    void RecordKey(const SStateRegion& r, bool bString);
    void PopFrame();

    int m_nState = 0;
    SArrayAccessFrame m_frame;
    std::vector<SArrayAccessFrame> m_aFrames;
    TArrayKeys m_mapParsedKeys;
    TArrayKeys m_mapPublishedKeys;
    TArrayKeys m_mapKeys;
};

struct SArrowMember
{
    std::wstring m_sName;
    int m_bIsProperty = 1;

    bool operator==(const SArrowMember&) const = default;
};

struct SArrowSegment
{
    std::wstring m_sText;
    int m_nKind = 0; // 0 a plain word, 1 a call, 2 a variable or a property
    QM::Base::CTextPoint m_ptStart;
    QM::Base::CTextPoint m_ptEnd;
};

// Object expressions (squeezed) to each member used on them, once each (a property and a method
// of one name are two), in the order of their first uses.
using TUsedMembers = std::multimap<std::wstring, SArrowMember>;
// Object expressions (squeezed) to the class first assigned to them.
using TKnownTypes = std::map<std::wstring, std::wstring>;

class CPhpArrowSemanticParser : public CPhpUsageParser
{
public:
    // pCodeTree: the code model's PHP members, read for the types of calls and members (none:
    // nothing is known of them).
    CPhpArrowSemanticParser(CDefRegions* pRegions, CCodeStructureTree<CPhpMember>* pCodeTree);
    ~CPhpArrowSemanticParser() override;

    bool OnRegion(const SStateRegion& region) override;
    const TUsedMembers& GetUsedMembers() const { return m_mapMembers; }
    const TKnownTypes& GetKnownTypes() const { return m_mapTypes; }

protected:
    void StartPass() override;
    void Publish() override;
    void TakeOver() override;

private:
    std::wstring LeftText();
    void RecordMember();
    void PushSegment(const SStateRegion& r, int nKind, std::wstring sText);
    void RecordAssignment(const SStateRegion& r);
    std::wstring ChainType(const std::wstring& sRight);
    std::wstring MemberType(const std::wstring& sClass, const SArrowSegment& segment);

    CCodeStructureTree<CPhpMember>* m_pCodeTree;
    int m_nState = 0;
    CTextPoint m_ptDollar;
    CTextPoint m_ptExprEnd;
    wchar_t m_chOpen = L'(';
    int m_nDepth = 0;
    std::wstring m_sMember;
    int m_bMemberIsProperty = 1;
    std::vector<SArrowSegment> m_aChain;
    CTextPoint m_ptRightStart;
    TUsedMembers m_mapParsedMembers;
    TKnownTypes m_mapParsedTypes;
    TUsedMembers m_mapPublishedMembers;
    TKnownTypes m_mapPublishedTypes;
    TUsedMembers m_mapMembers;
    TKnownTypes m_mapTypes;
};

} // namespace QM::SyntaxParser
