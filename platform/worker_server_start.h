// How the worker server is started, shared by the program and its launcher:
// `tallyleaf-counter <program pid> --serve`, every call of its libraries
// bound once at its start so that its workers, copies of it, bind none.
#pragma once

namespace platform {

inline constexpr char kServeArgument[] = "--serve";
inline constexpr char kBindEveryCallAtStart[] = "LD_BIND_NOW=1";
// The variable through which the launcher hands the program the server it
// started for it: "<pid> <descriptor>" (see AdoptLaunchedCountServer).
inline constexpr char kLaunchedServerVariable[] = "TALLYLEAF_LAUNCHED_SERVER";

}  // namespace platform
