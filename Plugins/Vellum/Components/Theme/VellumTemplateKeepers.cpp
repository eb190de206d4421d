#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"

namespace Vellum
{

[[gnu::flatten]] SPhpBlockItem::~SPhpBlockItem() {}

SJDocStatement CVellumJDocKeeper::FindStatementAt(const std::wstring& sName, int x, int y) const
{
    const TPoint at(x, y);
    return WithItems(sName,
                     [&](const std::vector<SJDocStatement>& aStatements)
                     {
                         for (const SJDocStatement& statement : aStatements)
                             if (statement.m_start < at && at < statement.m_end)
                                 return statement;
                         return SJDocStatement();
                     });
}

} // namespace Vellum
