#pragma once

// The program never holds a capability: raw sockets are vireo-probe's alone.
namespace vireo {

// Empties every capability set this process may change (permitted,
// effective, inheritable, ambient) unless it runs as root, whose rights are
// its user's and not the file's. Returns true when the executable file
// itself carries capabilities: an install from before the helper, to be
// redone. Called first in main(), before anything else is loaded or read.
bool DropCapabilities();

// What DropCapabilities found, for the notice the window or report shows.
bool ExecutableCarriedCapabilities();

}  // namespace vireo
