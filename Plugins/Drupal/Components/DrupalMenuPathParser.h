#pragma once
// The menu-path parser of a parser document: inside a menu hook (a function whose name ends in
// "_menu") it reads the item statements $items['path'] = array('page callback' => ..., ...) and
// the older $items[] = array('path' => ..., 'callback' => ...), and records for each menu path
// the page function and the place of the path's string. A whole-text parse rebuilds what it
// found, which goes into the plug-in's menu-path store at the parse's end; an edit's parse
// leaves it as it was.
//
// Every parser document has one, Drupal site or not. It hears the regions on the thread that
// parses its document: the user-interface thread for a document in the editor, the project's
// parse worker for a file of the project's run; the store takes its own lock.

#include "Plugins/Drupal/Components/DrupalMenuDataKeeper.h"
#include "Plugins/Drupal/Components/DrupalRegionConsumer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Drupal
{

class CDrupalMenuPathParser final : public CDrupalRegionConsumer
{
public:
    CDrupalMenuPathParser(CDrupalMenuDataKeeper* pStore, const QM::SyntaxParser::CDefRegions* pRegions);

    std::wstring GetComponentName() override { return L"CDrupalMenuPathParser"; }

    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& change,
                      std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    void OnParseEnd() override;
    TKinds Wants() const override;
    bool OnKindRegion(const QM::SyntaxParser::SStateRegion& region, EPhpRegion eKind) override;

    // What the last whole-text parse found: menu path -> record.
    const MenuPathMap& GetFoundPaths() const { return m_found; }

private:
    void Commit();
    void Record(const std::wstring& sPath, const std::wstring& sFunction, const QM::SyntaxParser::SStateRegion& range);

    CDrupalMenuDataKeeper* m_pStore;
    std::wstring m_sFile;
    MenuPathMap m_found;

    bool m_bInMenuFunction = false;
    int m_nState = 0;
    std::int32_t m_nBraceDepth = 0;
    std::wstring m_sIndexPath;
    QM::SyntaxParser::SStateRegion m_indexPathRange;
    std::wstring m_sPathValue;
    QM::SyntaxParser::SStateRegion m_pathValueRange;
    std::wstring m_sPageCallback;
    std::wstring m_sPageArgument;
    std::wstring m_sCallback;
    std::wstring m_sCallbackArgument;
};

} // namespace Drupal
