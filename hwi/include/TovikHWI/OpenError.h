#pragma once

namespace tovik::hwi {

// Why the keyboard could not be opened, so the program can tell the user what to do.
enum class OpenError { None, NotFound, PermissionDenied, Busy, Other };

} // namespace tovik::hwi
