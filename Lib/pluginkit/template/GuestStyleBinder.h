#pragma once
// The colours and fonts of a template language's regions as the user sets them: each region
// name gets one colour preference ("Volt:Volt Base", shared by every region of that name, which
// the colours page then lists once) and one font preference ("Volt:Volt Base_fnt"). The regions
// take the preferences' values at the start and at every change the preferences dialog applies,
// before the parser library repaints the open documents. The colours page shows the language's
// sample file in the same colours. User-interface thread only.

#include <boost/signals2/connection.hpp>

#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
} // namespace QM::SDK
namespace QM::SyntaxParser
{
class CSynRegion;
}

namespace QM::PluginKit
{

class CGuestStyleBinder
{
public:
    CGuestStyleBinder() = default;
    ~CGuestStyleBinder();
    CGuestStyleBinder(const CGuestStyleBinder&) = delete;
    CGuestStyleBinder& operator=(const CGuestStyleBinder&) = delete;

    // Binds the regions (each to the variables of its own language and name, made with its
    // colours as their default; a stored value holds over it, and the font's default 0 never
    // overwrites a stored font), follows the preferences dialog, hands the colours page the
    // sample of sGroup with its caption, and applies the values once. A program without a
    // preference manager binds nothing.
    void Bind(QM::SDK::IApplication* pApp, const std::vector<QM::SyntaxParser::CSynRegion*>& aRegions,
              const std::wstring& sGroup, const std::wstring& sGroupCaption, const std::wstring& sSamplePath);
    // Gives every bound region the current colours and font of its variables; with the styles
    // kept, only the text and background colours and the font, never the region's style flags.
    void Apply();
    // Whether Apply leaves each region's style flags as they are (a language whose regions keep
    // their own background transparency whatever the colour page holds).
    void KeepStyles(bool bKeep) { m_bKeepStyles = bKeep; }
    // Lets go of the variables and the dialog: a plug-in's component outlives the program object
    // whose preferences made them when the program starts again in the same process.
    void Unbind();

    using TBindings = std::vector<std::pair<QM::SyntaxParser::CSynRegion*, QM::SDK::IPreferenceVariable*>>;
    const TBindings& GetColorBindings() const { return m_aColors; }
    const TBindings& GetFontBindings() const { return m_aFonts; }

private:
    TBindings m_aColors;
    TBindings m_aFonts;
    boost::signals2::scoped_connection m_applied;
    bool m_bKeepStyles = false;
};

} // namespace QM::PluginKit
