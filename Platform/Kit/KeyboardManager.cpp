#include "Kit/KeyboardManager.h"

#include "Kit/MenuBar.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"

#include <QEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QShortcutEvent>
#include <QWidget>

#include <map>

using namespace Win;

namespace Kit
{

namespace
{

// One key of the table: its press sends the command to the window. It answers the toolkit's
// shortcut event itself instead of through a connection to its activated signal, which would
// cost every key of the table a connection and a slot object (some 30 KB for a start's table).
class CCommandShortcut final : public QShortcut
{
public:
    CCommandShortcut(const QKeySequence& keys, QWidget* pParent, HWND hTarget, UINT nCommandId)
        : QShortcut(keys, pParent, nullptr, nullptr, Qt::WindowShortcut), m_hTarget(hTarget), m_nCommandId(nCommandId)
    {
    }

protected:
    bool event(QEvent* pEvent) override
    {
        // An ambiguous key (another shortcut of the window holds it too) does nothing, as before.
        if (pEvent->type() != QEvent::Shortcut || static_cast<QShortcutEvent*>(pEvent)->isAmbiguous() ||
            !isEnabled())
            return QShortcut::event(pEvent);
        CWnd* pTarget = CWnd::FromHandle(m_hTarget);
        if (!pTarget)
            return true;
        // A disabled command ignores its key, as its menu entry ignores a click.
        const SCommandState state = QueryCommandState(pTarget, m_nCommandId);
        if (state.bAnswered && !state.bEnabled)
            return true;
        pTarget->SendMessage(WM_COMMAND, MAKEWPARAM(int(m_nCommandId), 1), 0);
        return true;
    }

private:
    HWND m_hTarget;
    UINT m_nCommandId;
};

} // namespace

struct CKeyboardManager::SPrivate
{
    std::vector<ACCEL> table;
    std::vector<QPointer<QShortcut>> shortcuts;
    HWND hTarget = nullptr;

    void Install(CWnd* pWnd)
    {
        for (const QPointer<QShortcut>& pShortcut : shortcuts)
            delete pShortcut.data();
        shortcuts.clear();
        hTarget = pWnd ? pWnd->GetSafeHwnd() : nullptr;
        QWidget* pWidget = pWnd ? pWnd->GetWidget() : nullptr;
        if (!pWidget)
            return;
        // One shortcut per key: the first entry for a key acts, as Windows' table lookup does.
        std::map<QKeySequence, UINT> firstOfKey;
        std::vector<QKeySequence> order;
        for (const ACCEL& accel : table)
        {
            const QKeySequence keys = AccelKeySequence(accel);
            if (keys.isEmpty() || firstOfKey.count(keys))
                continue;
            firstOfKey.emplace(keys, accel.cmd);
            order.push_back(keys);
        }
        for (const QKeySequence& keys : order)
            shortcuts.emplace_back(new CCommandShortcut(keys, pWidget, hTarget, firstOfKey[keys]));
    }
};

CKeyboardManager::CKeyboardManager() : m_p(std::make_unique<SPrivate>()) {}

CKeyboardManager::~CKeyboardManager() = default;

CKeyboardManager& CKeyboardManager::Get()
{
    static CKeyboardManager manager;
    return manager;
}

void CKeyboardManager::UpdateAcceleratorTable(const std::vector<ACCEL>& aTable, CWnd* pWnd)
{
    m_p->table = aTable;
    if (!pWnd && CApp::Get())
        pWnd = CApp::Get()->GetMainWnd();
    m_p->Install(pWnd);
}

const std::vector<ACCEL>& CKeyboardManager::GetAccelerators() const
{
    return m_p->table;
}

std::wstring CKeyboardManager::FindShortcutText(UINT nCommandId) const
{
    for (const ACCEL& accel : m_p->table)
        if (accel.cmd == nCommandId)
            return AccelText(accel);
    return {};
}

} // namespace Kit
