#pragma once
// What the Drupal plug-in's consumers of a document's lexed regions share: a component of the
// document joined to its parser's end-of-parse consumers, the document's reader for the regions'
// text, and the PHP region kinds told apart once.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/buffer/TextPoint.h"
#include "Plugins/Drupal/Components/DrupalPhpRegions.h"

#include <memory>
#include <string>
#include <string_view>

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

class CDrupalRegionConsumer : public QM::SyntaxParser::IStateRegionHandler,
                              public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    ~CDrupalRegionConsumer() override;
    CDrupalRegionConsumer(const CDrupalRegionConsumer&) = delete;
    CDrupalRegionConsumer& operator=(const CDrupalRegionConsumer&) = delete;

    // Joins the parser's end-of-parse consumers and keeps the reader; leaves them when destroyed
    // (the parser may outlive its consumers when others still share it).
    void JoinParser(std::shared_ptr<QM::SyntaxParser::IReader> pReader, std::shared_ptr<QM::SyntaxParser::IParser> pParser);
    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override { m_pDocument = pDocument; }
    std::wstring GetHandlerName() override { return GetComponentName(); }
    void OnParseEnd() override {}
    void OnParseDone() override {}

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
    std::wstring Text(const QM::SyntaxParser::SStateRegion& region) const;
    // The text's last character is c.
    bool EndsWith(const QM::SyntaxParser::SStateRegion& region, wchar_t c) const;
    // The text, without blanks and a "$" before it, equals sLower in any letter case.
    bool TextIs(const QM::SyntaxParser::SStateRegion& region, std::wstring_view sLower) const;
    EPhpRegion Kind(const QM::SyntaxParser::SStateRegion& region) const { return m_kinds.Of(region.m_pRegion); }
    EPhpRegion Kind(const QM::SyntaxParser::ISynRegion* pRegion) const { return m_kinds.Of(pRegion); }

private:
    const CPhpRegionKinds& m_kinds;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    std::shared_ptr<QM::SyntaxParser::IParser> m_pParser;
    QM::SyntaxParser::ISynxDocument* m_pDocument = nullptr;
};

// Joins the consumer to the document's "IReader" and "IParser" and adds it to the document's
// components (the storage's error when either is missing).
void AttachToDocument(QM::SyntaxParser::ISynxDocument& document, const std::shared_ptr<CDrupalRegionConsumer>& pConsumer);

} // namespace Drupal
