// Commands that are listed already and come with their own file later.
#include "command_registry.h"

namespace {
const CommandRegistry::Entry setEntry(
    {"set", "NAME SETTING VALUE", "Change one of the parameter page's settings.", 3, 3, 60, {}});
const CommandRegistry::Entry uploadEntry(
    {"upload", "NAME[,NAME...] FILE...", "Convert the files as the window does and upload them.", 2, 1000, 70, {}});
const CommandRegistry::Entry wallEntry(
    {"wall", "LAYOUT upload|cut FILE", "Upload or cut a file for a stored wall layout.", 3, 3, 80, {}});
}  // namespace
