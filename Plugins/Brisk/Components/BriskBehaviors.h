#pragma once
// Behaviours: a named reference to a class whose members the completion offers on the object
// that carries it. A class declares its behaviours in its "behaviors" method; code attaches
// further ones to an object with "attachBehavior". The keeper holds both kinds per project; the
// completion handler offers them after "->" (a class's own after "$this->" inside it, those
// attached to the expression otherwise), and the class collector adds a class's behaviours
// wherever the PHP completion lists that class's members. Each behaviour shows as an entry with
// its name, followed by the members of its class.

#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Win/Gui/Image.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IMainFrame;
} // namespace QM::SDK
namespace QM::SyntaxParser
{
class CDefRegions;
class ICSACItemsGetter;
class IReader;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace Brisk
{

struct SBriskBehavior
{
    // The key under which the behaviour is declared or attached.
    std::wstring sName;
    // The behaviour's class.
    std::wstring sClass;

    bool operator==(const SBriskBehavior&) const = default;
};

using TBriskBehaviors = std::vector<SBriskBehavior>;
using TBriskBehaviorMap = std::map<std::wstring, TBriskBehaviors>;

// The project's behaviours by class (as declared) and by object expression (as written where a
// behaviour is attached, "$model" say). Keys match exactly. Written by the semantic parser, which
// may run on the parser's worker, and read by completion on the interface thread: every
// operation takes the keeper's lock and hands out copies.
class CBriskBehaviorsKeeper
{
public:
    // Each key the maps name gets a copy of its list (an empty list empties it); the keys they do
    // not name keep theirs.
    void Merge(const TBriskBehaviorMap& byClass, const TBriskBehaviorMap& byExpression);
    void GetClassBehaviors(TBriskBehaviorMap& byClass);
    // Replaces the class map; the expressions are left as they are.
    void SetClassBehaviors(const TBriskBehaviorMap& byClass);
    // The same, taking the map over (a restore of a large project's element hands it in whole).
    void SetClassBehaviors(TBriskBehaviorMap&& byClass);
    void Clear();
    // The list under the key in the class map (bByClass) or the expression map; empty when none.
    TBriskBehaviors Find(const std::wstring& sKey, bool bByClass);

private:
    std::recursive_mutex m_lock;
    TBriskBehaviorMap m_byClass;
    TBriskBehaviorMap m_byExpression;
};

// Appends each behaviour's entry (its name, with the icon) and then its class's members as the
// members getter lists them for "$this". A behaviour class that is being listed already further
// up the current listing on this thread (a behaviour chain that leads back to it) gets its entry
// but is not listed again, so a cycle of behaviour classes ends.
void AppendBehaviors(QM::SyntaxParser::CACItemList& aItems, const TBriskBehaviors& aBehaviors,
                     QM::SyntaxParser::IACItemFactory& factory, QM::SyntaxParser::ICSACItemsGetter& getter,
                     Win::HICON hIcon);

class CBriskBehaviorsAC : public QM::SyntaxParser::IACHandler
{
public:
    // Raises the storage's error without "IParserComponent" or the document's "IReader".
    CBriskBehaviorsAC(CBriskBehaviorsKeeper* pKeeper, QM::SyntaxParser::ISynxDocument* pDocument,
                      QM::SDK::IApplication* pApp, Win::HICON hIcon);
    ~CBriskBehaviorsAC() override;

    // The last character of "->".
    bool IsTriggerChar(wchar_t& ch) override { return ch == L'>'; }
    bool AcceptsItem(QM::SyntaxParser::TACItem) override { return false; }
    // As the PHP completion's: both answer after "->" and their entries are merged.
    int GetPriority() override { return 0; }
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override
    {
        CollectItems(aOut, x, y);
    }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems& aOut, int x, int y, QM::SyntaxParser::TACItem) override
    {
        CollectItems(aOut, x, y);
    }
    std::wstring GetName() override { return L"CBriskBehaviorsAC"; }

    const TBriskBehaviors& GetEntries() const { return m_aEntries; }

    int m_nValid = 10;

private:
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    QM::SyntaxParser::ISynxDocument* m_pDocument = nullptr;
    QM::SyntaxParser::CDefRegions* m_pRegions = nullptr;
    QM::SyntaxParser::IACItemFactory* m_pFactory = nullptr;
    QM::SyntaxParser::ICSACItemsGetter* m_pGetter = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;
    Win::HICON m_hIcon = nullptr;
    TBriskBehaviors m_aEntries;
    CBriskBehaviorsKeeper* m_pKeeper = nullptr;
};

// Adds a class's behaviours wherever the members getter lists that class's members (not for
// static-only listings). Bound to the getter once the main frame exists.
class CBriskACClassCollectorHandler
{
public:
    void Init(QM::SDK::IApplication* pApp, CBriskBehaviorsKeeper* pKeeper, Win::HICON hIcon);
    void OnMainFrameCreated(QM::SDK::IMainFrame* pFrame);
    void OnClassMembersListed(QM::SyntaxParser::CACItemList& aItems, const std::wstring& sClass);
    void Disconnect();
    bool IsListening() const { return m_members.connected(); }

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    CBriskBehaviorsKeeper* m_pKeeper = nullptr;
    QM::SyntaxParser::ICSACItemsGetter* m_pGetter = nullptr;
    Win::HICON m_hIcon = nullptr;
    boost::signals2::scoped_connection m_frameCreated;
    boost::signals2::scoped_connection m_members;
};

} // namespace Brisk
