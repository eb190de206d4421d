#pragma once
// The four word lists of template statement completion: the attribute names, the statement
// types, the module styles (fixed) and the module positions that the open project's templates
// declare, read from every "templateDetails.xml" of the project at each project open
// (`/install/positions/position`, then `/extension/positions/position`; a manifest that cannot be
// read adds nothing, silently). Positions keep their white space, their duplicates and the order
// they were read in; closing a project keeps them until the next open. User-interface thread.

#include "Plugins/Vellum/Components/Theme/VellumTemplateRecords.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Projectory
{
class IProjectory;
}

namespace Vellum
{

class CVellumJDocElementsGetter
{
public:
    // Follows the project opens of the application's project manager (the storage's error when
    // there is none).
    explicit CVellumJDocElementsGetter(QM::SDK::IApplication* pApp);
    CVellumJDocElementsGetter(const CVellumJDocElementsGetter&) = delete;
    CVellumJDocElementsGetter& operator=(const CVellumJDocElementsGetter&) = delete;

    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    void Disconnect() { m_projectOpened.disconnect(); }

    // The list that applies at column x, line y inside the statement: within an attribute's
    // value (its range, start included) the types for "type", the positions for "name", the
    // styles for "style" and nothing for any other name (as written: "Type" is another name);
    // elsewhere the attribute names.
    std::vector<std::wstring> GetValues(const SJDocStatement& statement, int x, int y) const;

    const std::vector<std::wstring>& GetAttributes() const { return m_attributes; }
    const std::vector<std::wstring>& GetTypes() const { return m_types; }
    const std::vector<std::wstring>& GetStyles() const { return m_styles; }
    const std::vector<std::wstring>& GetPositions() const { return m_positions; }

private:
    std::vector<std::wstring> m_attributes;
    std::vector<std::wstring> m_types;
    std::vector<std::wstring> m_styles;
    std::vector<std::wstring> m_positions;
    QM::SDK::IApplication* m_pApplication;
    boost::signals2::scoped_connection m_projectOpened;
};

} // namespace Vellum
