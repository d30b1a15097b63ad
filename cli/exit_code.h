#pragma once

// What the program's exit code says.
enum class ExitCode {
    ok = 0,
    failed = 1,     // the display refused or failed (the reason is printed)
    usage = 2,      // unknown command, missing or bad argument
    noDisplay = 3,  // no display of that name found, or no connection to it
};
