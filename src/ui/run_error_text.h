#pragma once

#include <QString>

#include <cstdint>

// What a failed run says, in the window's message box and on the report
// mode's standard error alike.
namespace vireo {

// The right a run that met the access error (10013) lacked.
enum class MissingRight {
  kEchoSocket,  // any ICMP socket for the echoes: the ping group or a raw socket
  kMaskSocket,  // the raw socket of the address mask request, the echoes being allowed
};

// A run that asked for the mask and could open its echo sockets was
// refused the mask request's raw socket; any other was refused the echoes'.
MissingRight MissingRightOf(bool maskQuery, bool echoSocketsOpen);

// The line that follows the access error: which right was missing and how
// an administrator grants it. rawGrant is the command that gives raw
// sockets (the capability on the helper vireo-probe).
QString AccessHintLine(MissingRight missing, const QString& rawGrant);
QString AccessHintLine(MissingRight missing);

// Said once at start when the program's own file carries capabilities (an
// install from before the helper), which it has dropped.
QString ReinstallNotice();

// The string-table text of the code; the access error gets its hint line
// below the text.
QString RunErrorText(int32_t code, MissingRight missing = MissingRight::kEchoSocket);

}  // namespace vireo
