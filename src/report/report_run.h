#pragma once

#include <QStringList>

#include "settings/settings_store.h"
#include "ui/main_tool_factory.h"

// The report mode: one run of one mode without a window, its results on
// standard output. Returns the process's exit status.
namespace vireo {

// Blocks SIGINT and SIGTERM in the calling thread (and every thread it
// starts from then on) and returns a descriptor that reads them: called as
// the report mode's first step, so that a stop at any moment is a stop.
int BlockStopSignals();
// For the window: the signals as they were, the descriptor closed.
void UnblockStopSignals(int stopFd);

// stopFd: BlockStopSignals()'s descriptor.
int RunReport(const QStringList& arguments, SettingsStore settings, const ToolFactory& tools, int stopFd);

}  // namespace vireo
