// Removing a kernel's working folder, shared by the runner and the watcher program: a kernel may
// leave folders without rights, and a process it left may still be on its way out.
#pragma once

#include <filesystem>
#include <system_error>

namespace ferolith::Prozess {

// Removes `pfad` with all its content, links not followed. When that fails it is tried again a
// few times, the user's rights on every folder below given back first. The error of the last
// attempt; none when the folder is gone (or was not there).
std::error_code ordnerEntfernen(const std::filesystem::path& pfad) noexcept;

}  // namespace ferolith::Prozess
