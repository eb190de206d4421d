#pragma once
// Who a file belongs to, for files more than one account reads: a configuration file that its
// user writes and a server's account reads through its group.

#include <optional>
#include <string_view>

namespace Win
{

// Makes the file at the path (created when missing, private until it is given away) readable and
// writable by its owner and readable by its group alone (mode 0640), owned by nOwner and the
// group nGroup. A process that may not give files away (not the super-user) can still make its
// own file so when it belongs to nOwner and nGroup already, and fails otherwise. A symbolic link
// at the path is refused. Throws CFileError.
void MakeGroupReadableFile(std::wstring_view path, unsigned nOwner, unsigned nGroup);
// The id of the group of that name, or of the primary group of the user; nothing when there is none.
std::optional<unsigned> GroupIdOf(std::wstring_view name);
std::optional<unsigned> PrimaryGroupOf(unsigned nUser);

// The user and primary group ids of the account of that name; nothing when there is none.
struct SAccountIds
{
    unsigned nUser = 0;
    unsigned nGroup = 0;
};
std::optional<SAccountIds> AccountIdsOf(std::wstring_view name);
// Makes this process the account for good: its group, its supplementary groups, then its user,
// and checks that none of the old ids is left and that the super-user's cannot be taken back.
// False, the process unchanged or no longer trustworthy, when any step fails; the caller ends.
bool BecomeAccountForGood(std::wstring_view name, const SAccountIds& ids);

} // namespace Win
