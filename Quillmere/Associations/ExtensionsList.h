#pragma once
// The list of the preferences page "IDE/File Associations": one row "*.ext"
// with a check box per extension of the registered file types, checked when
// the extension is associated with this program. Applying the page associates
// the newly checked extensions and gives the unchecked ones back to their
// previous owner.

#include "Interface/Base/IBase.h"
#include "Interface/SDK/IPreferenceTab.h"

#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CCheckListBox;
class CWnd;
} // namespace Win

namespace QM::SDK
{
class IQMRegistryManager;
}

class CExtensionsList : public QM::SDK::IPFCustomControl, public QM::Base::IBase
{
public:
    explicit CExtensionsList(QM::SDK::IQMRegistryManager* pStore);
    ~CExtensionsList() override;

    // Returns 0 and makes nothing when there is neither a parent nor an
    // identifier. Otherwise makes the list at left 10, top 30, right 210,
    // bottom 500 of the page and returns the number of rows.
    int Create(Win::CWnd* pParent, int nId) override;
    void Apply() override;
    void Cancel() override {}
    void Show() override {}
    void Release() override { delete this; }

    // Appends the extension (without the dot) unless an equal one is held.
    void AddExtension(const std::wstring& sExtension);
    const std::vector<std::wstring>& GetExtensions() const { return m_aExtensions; }

    // The rows of the list made by Create.
    int GetItemCount() const;
    std::wstring GetItemText(int nItem) const;
    bool GetCheck(int nItem) const;
    void SetCheck(int nItem, bool bCheck);

private:
    QM::SDK::IQMRegistryManager* m_pStore;
    std::vector<std::wstring> m_aExtensions;
    std::unique_ptr<Win::CCheckListBox> m_pList;
};
