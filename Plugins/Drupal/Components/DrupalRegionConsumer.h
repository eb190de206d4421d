#pragma once
// What the Drupal plug-in's consumers of a document's lexed regions share: a component of the
// document fed by the document's one dispatcher, the document's reader for the regions' text, and
// the PHP region kinds told apart once.
//
// A document's Drupal consumers (the menu-path parser, and in a Drupal document the three array
// parsers) hear its regions through one dispatcher joined to the parser's end-of-parse consumers:
// the parse hands every region over once (a file parsed once in a project's run, thousands at a
// call), its kind is looked up once, and each consumer is called only for the kinds that move it
// in the state it is in. A large project's run makes millions of regions, nearly all of which no
// Drupal consumer waits for. The consumers read the regions' text where it stands when the
// reader keeps it whole.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IRegionRunConsumer.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/RegionText.h"
#include "Lib/buffer/TextPoint.h"
#include "Plugins/Drupal/Components/DrupalPhpRegions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{
class CDefRegions;
class IParser;
class IReader;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace Drupal
{

using TPoint = QM::Base::CTextPoint;

// from <= pt <= to.
inline bool Holds(const TPoint& from, const TPoint& to, const TPoint& pt)
{
    return from <= pt && pt <= to;
}

// A set of region kinds, one bit each.
using TKinds = std::uint32_t;
constexpr TKinds KindBit(EPhpRegion eKind)
{
    return TKinds(1) << static_cast<int>(eKind);
}
template <class... T> constexpr TKinds Kinds(T... eKinds)
{
    return (KindBit(eKinds) | ...);
}
constexpr TKinds kEveryKind = ~TKinds(0);
// Every kind the parsers tell apart, without the regions of no interest to any.
constexpr TKinds kNamedKinds = kEveryKind & ~KindBit(EPhpRegion::Other);

class CDrupalRegionDispatcher;

class CDrupalRegionConsumer : public QM::SyntaxParser::IStateRegionHandler,
                              public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    ~CDrupalRegionConsumer() override;
    CDrupalRegionConsumer(const CDrupalRegionConsumer&) = delete;
    CDrupalRegionConsumer& operator=(const CDrupalRegionConsumer&) = delete;

    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override { m_pDocument = pDocument; }
    std::wstring GetHandlerName() override { return GetComponentName(); }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    // A region of a kind the present state waits for goes to OnKindRegion; the others change
    // nothing.
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) final
    {
        const EPhpRegion eKind = Kind(region);
        return (Wants() & KindBit(eKind)) != 0 && OnKindRegion(region, eKind);
    }

    // The kinds that move the consumer in the state it is in.
    virtual TKinds Wants() const = 0;
    // A region of one of those kinds.
    virtual bool OnKindRegion(const QM::SyntaxParser::SStateRegion& region, EPhpRegion eKind) = 0;
    EPhpRegion Kind(const QM::SyntaxParser::SStateRegion& region) const { return m_kinds.Of(region.m_pRegion); }
    EPhpRegion Kind(const QM::SyntaxParser::ISynRegion* pRegion) const { return m_kinds.Of(pRegion); }

protected:
    explicit CDrupalRegionConsumer(const QM::SyntaxParser::CDefRegions* pRegions) : m_kinds(CPhpRegionKinds::For(pRegions))
    {
    }

    // The reader the regions of the parse in hand are read through.
    void KeepReader(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
    {
        if (pReader)
            m_pReader = std::move(pReader);
    }
    QM::SyntaxParser::ISynxDocument* Document() const { return m_pDocument; }
    // A copy of the region's text, for what the consumer keeps.
    std::wstring Text(const QM::SyntaxParser::SStateRegion& region) const { return std::wstring(TextView(region)); }
    // The region's text for a look: valid until the consumer's next read.
    std::wstring_view TextView(const QM::SyntaxParser::SStateRegion& region) const;
    // The text's last character is c.
    bool EndsWith(const QM::SyntaxParser::SStateRegion& region, wchar_t c) const;
    // The text, without blanks and a "$" before it, equals sLower in any letter case.
    bool TextIs(const QM::SyntaxParser::SStateRegion& region, std::wstring_view sLower) const;

private:
    friend class CDrupalRegionDispatcher;
    friend void AttachToDocument(QM::SyntaxParser::ISynxDocument& document,
                                 const std::shared_ptr<CDrupalRegionConsumer>& pConsumer);

    const CPhpRegionKinds& m_kinds;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    // Reads are made on the thread that delivers the regions, by the consumer alone.
    mutable QM::SyntaxParser::CRegionText m_text;
    // Holds the dispatcher, which leaves the parser once its last consumer is gone.
    std::shared_ptr<CDrupalRegionDispatcher> m_pDispatcher;
    // What Wants answered after the dispatcher's last call: the state changes only in a call.
    TKinds m_wants = 0;
    QM::SyntaxParser::ISynxDocument* m_pDocument = nullptr;
};

// The one end-of-parse consumer of a document's Drupal consumers (component
// "CDrupalRegionDispatcher" of the document). Every call comes on the thread that parses the
// document, as the parser makes them.
class CDrupalRegionDispatcher final : public QM::SyntaxParser::IStateRegionHandler,
                                      public QM::SyntaxParser::IRegionRunConsumer,
                                      public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    // Joins the parser's end-of-parse consumers; the kinds are those of the parser's regions.
    CDrupalRegionDispatcher(const CPhpRegionKinds& kinds, std::shared_ptr<QM::SyntaxParser::IReader> pReader,
                            std::shared_ptr<QM::SyntaxParser::IParser> pParser);
    // Leaves the parser (which may outlive it when others still share it).
    ~CDrupalRegionDispatcher() override;
    CDrupalRegionDispatcher(const CDrupalRegionDispatcher&) = delete;
    CDrupalRegionDispatcher& operator=(const CDrupalRegionDispatcher&) = delete;

    // The consumer hears the deliveries that begin from now on.
    void Add(CDrupalRegionConsumer* pConsumer);
    void Remove(CDrupalRegionConsumer* pConsumer);

    void InitComponent(QM::SyntaxParser::ISynxDocument*) override {}
    std::wstring GetComponentName() override { return L"CDrupalRegionDispatcher"; }
    std::wstring GetHandlerName() override { return GetComponentName(); }
    // True when any consumer takes the delivery; the others hear nothing of it.
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& change, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    // Answers false to every region, as its consumers do.
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override
    {
        OnRegionRun(&region, 1);
        return false;
    }
    void OnRegionRun(const QM::SyntaxParser::SStateRegion* pFirst, std::size_t nCount) override
    {
        // The kind once for all of them; most regions are of a kind none waits for, and cost a
        // look and a test here.
        const QM::SyntaxParser::SStateRegion* const pEnd = pFirst + nCount;
        if (const CPhpRegionKinds::SLook* pLook = m_kinds.Look()) [[likely]]
        {
            const CPhpRegionKinds::SLook look = *pLook;
            TKinds wanted = m_wanted;
            for (const QM::SyntaxParser::SStateRegion* p = pFirst; p != pEnd; ++p)
            {
                const EPhpRegion eKind = look.Of(p->m_pRegion);
                if ((wanted & KindBit(eKind)) != 0) [[unlikely]]
                {
                    Hear(*p, eKind);
                    wanted = m_wanted;
                }
            }
            return;
        }
        for (const QM::SyntaxParser::SStateRegion* p = pFirst; p != pEnd; ++p)
        {
            const EPhpRegion eKind = m_kinds.Of(p->m_pRegion);
            if ((m_wanted & KindBit(eKind)) != 0)
                Hear(*p, eKind);
        }
    }
    void OnParseEnd() override;
    void OnParseDone() override;

private:
    // Calls the consumers of this delivery that wait for the region's kind.
    [[gnu::noinline]] void Hear(const QM::SyntaxParser::SStateRegion& region, EPhpRegion eKind);
    // Calls fn on every consumer of this delivery; one that throws is logged and hears no more
    // of it, as the parser treats a consumer of its own.
    template <class F> void ForEachTaking(F&& fn);
    // The kinds the consumers of this delivery wait for, asked again after their calls.
    void NoteWants();

    const CPhpRegionKinds& m_kinds;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    std::shared_ptr<QM::SyntaxParser::IParser> m_pParser;
    std::vector<CDrupalRegionConsumer*> m_aConsumers;
    // Those that took the delivery in hand, and the kinds any of them waits for.
    std::vector<CDrupalRegionConsumer*> m_aTaking;
    TKinds m_wanted = 0;
};

// Adds the consumer to the document's dispatcher (made and joined to the document's "IReader"
// and "IParser" at its first consumer; the storage's error when either is missing) and to the
// document's components.
void AttachToDocument(QM::SyntaxParser::ISynxDocument& document, const std::shared_ptr<CDrupalRegionConsumer>& pConsumer);

} // namespace Drupal
