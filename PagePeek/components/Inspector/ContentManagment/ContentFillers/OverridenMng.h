#pragma once
// Which declarations of the CSS pane lose the cascade. The pane lists the element's most
// important rule first, so the first declaration of a property wins and the later ones are
// struck, except where "!important" within the element's own rules takes the place of the
// active one. A declaration is known by its property and its rule's pseudo-class, both compared
// ignoring case. User-interface thread only.

#include "Interface/PagePeek/IStrikeCharHandler.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/ContentNode.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::PagePeek
{

class COverridenMng : public IStrikeCharHandler
{
public:
    COverridenMng() = default;
    ~COverridenMng() override { Clear(); }
    COverridenMng(const COverridenMng&) = delete;
    COverridenMng& operator=(const COverridenMng&) = delete;

    // Both lists emptied and the count of declarations back to 0.
    void Clear();
    // The pane's document; another document is never struck.
    void SetTarget(const QM::Editor::IDocBuffer* pDocument) { m_pTarget = pDocument; }
    // How many of the first declarations may take a property's place with "!important".
    void SetImportantLimit(int nLimit) { m_nImportantLimit = nLimit; }
    // The next declaration of the pane in text order: its name node, its rule's pseudo-class and
    // its value.
    void AddDeclaration(CodePosition name, const std::wstring& sPseudoClass, const std::wstring& sValue);

    // "!important" (any case) as a word of its own: at the start or after a blank, ",", ".", CR or
    // LF, and at the end or before one of them. Only the first occurrence counts.
    static bool IsImportant(const std::wstring& sValue);
    // The same test for "inherit".
    static bool IsInherit(const std::wstring& sValue);

    // Inside a struck declaration's name node or a node below it, on that node's own line.
    bool IsCharStruck(const QM::Editor::IDocBuffer* pDocument, const QM::Base::CTextPoint& position) override;

    int GetOverriddenCount() const { return int(m_aOverridden.size()); }
    int GetActiveCount() const { return int(m_aActive.size()); }

    // Where a fed node stood: a line and the columns from its start to its end on that line.
    // Copied, not the node: the pane's parse makes its tree anew at every edit, and a paint
    // between that and the next feed must not reach the old tree.
    struct SSpan
    {
        int nLine = 0;
        int nFrom = 0;
        int nTo = 0;
    };

private:
    // A declaration as it was fed: its property's name and the places of its name node and the
    // nodes below it (see SSpan).
    struct SItem
    {
        std::wstring sName;
        std::vector<SSpan> aSpans;
        std::wstring sPseudoClass;
        std::wstring sValue;
    };
    using Items = std::vector<std::unique_ptr<SItem>>;

    static bool SameKey(const SItem& item, const std::wstring& sName, const std::wstring& sPseudoClass);
    static bool HasKey(const Items& items, const std::wstring& sName, const std::wstring& sPseudoClass);

    Items m_aOverridden;
    Items m_aActive;
    const QM::Editor::IDocBuffer* m_pTarget = nullptr;
    int m_nImportantLimit = 0;
    int m_nCount = 0;
};

} // namespace QM::PagePeek
