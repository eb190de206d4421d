#include "Kit/KeyboardManager.h"

#include "Kit/MenuBar.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <map>

using namespace Win;

namespace Kit
{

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
        const HWND hWnd = hTarget;
        for (const QKeySequence& keys : order)
        {
            auto* pShortcut = new QShortcut(keys, pWidget);
            pShortcut->setContext(Qt::WindowShortcut);
            const UINT nID = firstOfKey[keys];
            QObject::connect(pShortcut, &QShortcut::activated, pShortcut,
                             [hWnd, nID]
                             {
                                 CWnd* pTarget = CWnd::FromHandle(hWnd);
                                 if (!pTarget)
                                     return;
                                 // A disabled command ignores its key, as its menu entry ignores a click.
                                 const SCommandState state = QueryCommandState(pTarget, nID);
                                 if (state.bAnswered && !state.bEnabled)
                                     return;
                                 pTarget->SendMessage(WM_COMMAND, MAKEWPARAM(int(nID), 1), 0);
                             });
            shortcuts.emplace_back(pShortcut);
        }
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
