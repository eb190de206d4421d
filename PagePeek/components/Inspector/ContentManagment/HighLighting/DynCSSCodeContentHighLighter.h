#pragma once
// The CSS pane's highlighter: the selected element's CSS section becomes the pane's text, the
// element's own rules first, then the rules it inherits, each ancestor's batch under a comment
// naming its tag. The pane keeps one undo history per element. User-interface thread only.

#include "PagePeek/components/Inspector/ContentManagment/HighLighting/ContentHighLighter.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>

namespace QM::SDK
{
class IStandartView;
}

namespace QM::Editor
{
class IDocBuffer;
class IURBase;
}

namespace QM::PagePeek
{

class CBufferCSSRule;
class CBufferCSSSectionNode;
class CDynCSSCodeContent;

class CDynCSSCodeContentHighLighter : public CContentHighLighter
{
public:
    static constexpr const char* kSource =
        "components\\Inspector\\ContentManagment\\HighLighting\\DynCSSCodeContentHighLighter";

    explicit CDynCSSCodeContentHighLighter(CNodeBindStorage* pBindStorage)
        : CContentHighLighter(pBindStorage, HIGHLIGHTER_DYN_CSS)
    {
    }

    // The buffer CSS content whose sections the highlights bring; also the highlighted content.
    void SetSourceContent(CBufferCSSContent* pContent);
    // The pane's content, whose state and changing flag the highlight sets and reads.
    void SetCodeContent(CDynCSSCodeContent* pContent) { m_pCodeContent = pContent; }
    // The pane's view: its edit view shows the text.
    void SetViewHolder(QM::SDK::IStandartView* pView) { m_pViewHolder = pView; }

    // The section's text in the pane (state 3), unless the highlight closes a fill ("EndFill")
    // while the pane's filler is still at work on the user's text (the text stays, state 0), or
    // closes a fill ("EndFill") or follows one elsewhere ("PostFill": a linked sheet's parse,
    // ShowAgain) in a pane edited since its last show: the text stays, at rest (state 0) once
    // the source has every key of it (the pane holds its last write), else as it is, the next
    // write's refill to come. A node that is no CSS section raises CHighLighterException.
    void HighLight(std::shared_ptr<IContentNode> pNode, const std::wstring& sReason) override;
    // Whether the pane holds what it was last filled with, line breaks aside, and nothing was
    // typed into it since (false before any fill and without a view). Keys taken back (Ctrl+Z,
    // or erased again) leave the filled text, but the pane was edited: its keys went to the
    // source, and filling it from rules read before they were taken back would bring them back.
    bool ShowsLastSection() const;
    // The element last shown, shown again ("PostFill") from the rules its sheets give now: its
    // sections are built anew by the selection's fillers. Nothing when that element's bind is
    // gone, nor when the pane was edited since: at rest (state 0) once the source has every key
    // of it, else as it is.
    void ShowAgain();

    // The rules' text and a last line break: never empty.
    static std::wstring BuildSectionText(const CBufferCSSSectionNode& section);
    static std::wstring BuildRulesText(const CBufferCSSSectionNode& section);
    // From the line break after the selector to the closing brace.
    static std::wstring BuildRuleBody(const CBufferCSSRule& rule);
    // The pane takes the element's undo history and the text, as one undo step, unless the two
    // differ only in line breaks.
    // Whether the text was written (false: the pane held it already, or has no view).
    bool ShowText(const std::wstring& sText, int nId);

private:
    // Only the lines between those the old text (with LF breaks) and the new one share at their
    // start and at their end, into the group: neighbouring elements share their ancestors' rules,
    // which are most of the text, and writing a whole long text anew took most of the pane's
    // part of a caret move. False when the pane does not hold the new text then (nothing or part
    // of it written: the caller writes the whole).
    bool WriteChangedLines(QM::Editor::IURBase& group, const std::wstring& sOld, const std::wstring& sText);
    // The section and its text as the pane now holds them.
    void KeepShown(const std::shared_ptr<IContentNode>& pNode, CBufferCSSSectionNode& section,
                   const std::wstring& sText);
    // Notes every change of the pane's text that is not this highlighter's own writing (the
    // pane's buffer, once there is a view).
    void WatchEdits();

    CBufferCSSContent* m_pSourceContent = nullptr;
    CDynCSSCodeContent* m_pCodeContent = nullptr;
    QM::SDK::IStandartView* m_pViewHolder = nullptr;
    // The last section shown and its text as shown, without its line breaks. An element no rule
    // reaches is shown too, with no text: a sheet parsed later or given a rule for it brings its
    // rules with ShowAgain.
    std::weak_ptr<IContentNode> m_pShown;
    std::wstring m_sShown;
    bool m_bShown = false;
    // The pane's text changed since it was last filled, other than by its own filling.
    bool m_bEditedSinceShown = false;
    bool m_bWriting = false;
    QM::Editor::IDocBuffer* m_pWatched = nullptr;
    boost::signals2::scoped_connection m_edits;
};

} // namespace QM::PagePeek
