#pragma once
// The three array parsers of a Drupal document. Drupal code declares fields, forms and menu
// items as PHP array() expressions; these consumers of the lexer's regions record such arrays
// with their places, so that the completion handlers can tell in which array, item and key the
// caret stands without parsing anything themselves:
//   CDrupalFieldsParser  arrays of field or field-instance properties, as a tree of items;
//   CDrupalFormsParser   arrays assigned to $form (or an element of it) and their "#type";
//   CDrupalMenuParser    the item arrays of a menu hook, with each item's key, value and the
//                        elements of a value that is an array.
//
// A whole-text parse, an edit that types "(" or pastes text beginning with "," or ">", and an
// edit inside a recorded array rebuild what they recorded; any other edit shifts the recorded
// places by the edit's line and column deltas (a deletion first drops the arrays it cut). Each
// keeps its arrays under a small lock of its own and hands out copies, so a query never sees a
// half-built list. The "array" keyword is recognised as IsArrayKeyword says (the lexer hands
// the keyword with the blanks before it).

#include "Plugins/Drupal/Components/DrupalRegionConsumer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Drupal
{

// What the array parsers share: the rule that decides between rebuilding and shifting after an
// edit, and the lock of their recorded arrays.
class CDrupalArrayParserBase : public CDrupalRegionConsumer
{
public:
    // Rebuild (true: every region comes again) or shift (false).
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& change,
                      std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;

protected:
    using CDrupalRegionConsumer::CDrupalRegionConsumer;

    // Under m_lock: whether pt lies in a recorded array; the arrays emptied with the machine's
    // state; the arrays the deleted range cuts dropped; every recorded place at or after the
    // point moved.
    virtual bool InsideArray(const TPoint& pt) const = 0;
    virtual void Reset() = 0;
    virtual void DropCut(const TPoint& from, const TPoint& to) = 0;
    virtual void Shift(const TPoint& point, int nLines, int nColumns) = 0;

    // A place at or after the point moves by the deltas, its column only on the point's line.
    static void Move(TPoint& pt, const TPoint& point, int nLines, int nColumns)
    {
        if (pt < point)
            return;
        if (pt.y == point.y)
            pt.x += nColumns;
        pt.y += nLines;
    }

    // Guards the recorded arrays; the state machine and what it builds belong to the thread
    // that delivers the regions.
    mutable std::mutex m_lock;
    int m_nState = 0;
    int m_nDepth = 0;
};

// ---- fields ---------------------------------------------------------------------------------

struct SArrayItem
{
    // The last quoted string of the item's key part.
    std::wstring sKey;
    // Just after the "(" or "," that opens the item.
    TPoint start;
    // The start of its "=>"; for the last item of an array, its closing bracket.
    TPoint keyEnd;
    // The end of its "=>".
    TPoint arrowEnd;
    // The start of the "," that ends it; (0, 0) for the last item.
    TPoint itemEnd;
    // The items of its value when that is an array.
    std::vector<SArrayItem> aChildren;
};

struct SFieldArray
{
    // The end of the "array" keyword.
    TPoint contentStart;
    // The closing bracket.
    TPoint end;
    bool bField = false;
    bool bInstance = false;
    // The array's own items.
    SArrayItem root;
};

// What FindItemPath answers: 0 a field array, 1 an instance array, 2 both or no array; the items
// that hold the place, outermost first.
struct SFieldItemPath
{
    int nKind = 2;
    std::vector<SArrayItem> aPath;
};

class CDrupalFieldsParser final : public CDrupalArrayParserBase
{
public:
    // The key sets are shared, never changed (null: none).
    CDrupalFieldsParser(const QM::SyntaxParser::CDefRegions* pRegions,
                        std::shared_ptr<const std::set<std::wstring>> pFieldKeys,
                        std::shared_ptr<const std::set<std::wstring>> pInstanceKeys);

    std::wstring GetComponentName() override { return L"CDrupalFieldsParser"; }
    TKinds Wants() const override;
    bool OnKindRegion(const QM::SyntaxParser::SStateRegion& region, EPhpRegion eKind) override;

    SFieldItemPath FindItemPath(int nColumn, int nLine) const;
    std::vector<SFieldArray> GetArrays() const;

private:
    bool InsideArray(const TPoint& pt) const override;
    void Reset() override;
    void DropCut(const TPoint& from, const TPoint& to) override;
    void Shift(const TPoint& point, int nLines, int nColumns) override;
    // The item being filled: the last of the innermost open array.
    SArrayItem& Current();
    void Close(const QM::SyntaxParser::SStateRegion& region);
    void Finish();

    std::shared_ptr<const std::set<std::wstring>> m_pFieldKeys;
    std::shared_ptr<const std::set<std::wstring>> m_pInstanceKeys;
    // Whether the key is one of either set.
    bool IsFieldKey(const std::wstring& sKey) const { return m_pFieldKeys && m_pFieldKeys->count(sKey) > 0; }
    bool IsInstanceKey(const std::wstring& sKey) const { return m_pInstanceKeys && m_pInstanceKeys->count(sKey) > 0; }
    bool m_bKnownKey = false;
    int m_nInner = 0;
    QM::SyntaxParser::SStateRegion m_variable;
    SFieldArray m_building;
    // The open arrays of the one being built: the root, then each nested array's owning item.
    std::vector<SArrayItem*> m_aOpen;
    std::vector<SFieldArray> m_aArrays;
};

// ---- forms ----------------------------------------------------------------------------------

struct SZone
{
    TPoint start;
    TPoint end;
};

struct SFormArray
{
    std::wstring sType;
    TPoint typeArrowEnd;
    TPoint typeValueEnd;
    TPoint contentStart;
    TPoint end;
    // One per item: from just after "(" or "," to the start of its "=>" (or the closing bracket).
    std::vector<SZone> aKeyZones;
};

class CDrupalFormsParser final : public CDrupalArrayParserBase
{
public:
    explicit CDrupalFormsParser(const QM::SyntaxParser::CDefRegions* pRegions) : CDrupalArrayParserBase(pRegions) {}

    std::wstring GetComponentName() override { return L"CDrupalFormsParser"; }
    TKinds Wants() const override;
    bool OnKindRegion(const QM::SyntaxParser::SStateRegion& region, EPhpRegion eKind) override;

    // A copy of the first array with content start <= place <= end; an empty record otherwise.
    SFormArray FindFormArray(int nColumn, int nLine) const;
    std::vector<SFormArray> GetArrays() const;

private:
    bool InsideArray(const TPoint& pt) const override;
    void Reset() override;
    void DropCut(const TPoint& from, const TPoint& to) override;
    void Shift(const TPoint& point, int nLines, int nColumns) override;
    // The bracket rule: true when the region ends the array (its end is then set).
    bool EndsArray(const QM::SyntaxParser::SStateRegion& region, EPhpRegion eKind);
    void Record();

    SFormArray m_building;
    SZone m_zone;
    bool m_bTypeArrow = false;
    std::vector<SFormArray> m_aArrays;
};

// ---- menus ----------------------------------------------------------------------------------

struct SMenuItem
{
    std::wstring sKey;
    // The last quoted string of the value.
    std::wstring sValue;
    TPoint start;
    TPoint keyEnd;
    TPoint valueStart;
    TPoint valueEnd;
    // When the value is an array: one range per element of it.
    std::vector<SZone> aSubZones;
};

struct SMenuArray
{
    std::vector<SMenuItem> aItems;
    TPoint start;
    TPoint end;
};

class CDrupalMenuParser final : public CDrupalArrayParserBase
{
public:
    explicit CDrupalMenuParser(const QM::SyntaxParser::CDefRegions* pRegions) : CDrupalArrayParserBase(pRegions) {}

    std::wstring GetComponentName() override { return L"CDrupalMenuParser"; }
    TKinds Wants() const override;
    bool OnKindRegion(const QM::SyntaxParser::SStateRegion& region, EPhpRegion eKind) override;

    std::vector<SMenuArray> GetArrays() const;

private:
    bool InsideArray(const TPoint& pt) const override;
    void Reset() override;
    void DropCut(const TPoint& from, const TPoint& to) override;
    void Shift(const TPoint& point, int nLines, int nColumns) override;
    SMenuItem& Item() { return m_building.aItems.back(); }
    void Record();

    bool m_bInMenuFunction = false;
    int m_nNestedDepth = 0;
    // The array being read while the state is above 2.
    SMenuArray m_building;
    std::vector<SMenuArray> m_aArrays;
};

} // namespace Drupal
