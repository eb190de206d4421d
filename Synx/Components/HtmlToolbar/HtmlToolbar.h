#pragma once
// The "HTML Toolbar" the parser library gives the main frame: its buttons and drop-downs of
// markup commands and pickers, with the icons of the library's strip 2003, and the two commands
// "Sup" and "Sub" that stand only in the command storage. The toolbar object lives as long as
// the main frame; the manager, one per parser component, makes it and keeps the icons.

#include "Win/Types.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win
namespace QM::SDK
{
class IApplication;
class IMainFrame;
class ICommand;
} // namespace QM::SDK
namespace Controls
{
class IIconList;
}

namespace QM::SyntaxParser
{

struct SHtmlToolbarPlace;

// One row of the toolbar's table: where the entry stands, its caption, its icon (-1 none), the
// command behind it and its two markups (for a list, its list and item tags).
struct SHtmlToolbarEntry
{
    enum EKind
    {
        Button,
        Head,       // a drop-down button
        Entry,      // an entry of the last drop-down
        CommandOnly // in the command storage only
    };
    enum EClass
    {
        Empty,
        Simple,
        State,
        Overwritable,
        Image,
        List,
        Select,
        Color,
        Table,
        SpecChar
    };
    EKind eKind;
    const wchar_t* szCaption;
    int nIcon;
    EClass eClass;
    const wchar_t* szOpen;
    const wchar_t* szClose;
};

class CHtmlToolbar
{
public:
    static constexpr const wchar_t* kName = L"HTML Toolbar";
    static constexpr Win::DWORD kPlacement = 0x2100;

    // Builds the toolbar in the frame (which must be alive: CAccessViolation otherwise).
    CHtmlToolbar(QM::SDK::IApplication* pApplication, QM::SDK::IMainFrame* pFrame, Controls::IIconList* pIcons);
    virtual ~CHtmlToolbar();
    CHtmlToolbar(const CHtmlToolbar&) = delete;
    CHtmlToolbar& operator=(const CHtmlToolbar&) = delete;

    // The entries in the order they are added.
    static const std::vector<SHtmlToolbarEntry>& Entries();
    // A new command for the entry (its caption and icon given).
    static QM::SDK::ICommand* MakeCommand(QM::SDK::IApplication* pApplication,
                                          const std::shared_ptr<SHtmlToolbarPlace>& pPlace,
                                          const SHtmlToolbarEntry& entry, Win::HICON hIcon);

private:
    // The frame goes: so does this object.
    void OnMainFrameDestroyed(QM::SDK::IMainFrame* pFrame);

    QM::SDK::IMainFrame* m_pFrame;
    std::shared_ptr<SHtmlToolbarPlace> m_pPlace;
    boost::signals2::scoped_connection m_destroyed;
};

class CHtmlToolbarsManager
{
public:
    CHtmlToolbarsManager() = default;
    ~CHtmlToolbarsManager();
    CHtmlToolbarsManager(const CHtmlToolbarsManager&) = delete;
    CHtmlToolbarsManager& operator=(const CHtmlToolbarsManager&) = delete;

    // Called once by the parser component while the main frame is being created: loads the
    // icons and makes the toolbar in that frame.
    void Init(QM::SDK::IApplication* pApplication, QM::SDK::IMainFrame* pFrame);
    void OnMainFrameCreated(QM::SDK::IMainFrame* pFrame);

private:
    QM::SDK::IApplication* m_pApplication = nullptr;
    Controls::IIconList* m_pIcons = nullptr;
};

} // namespace QM::SyntaxParser
