#pragma once

#include <QStringList>

#include "settings/settings_store.h"
#include "ui/main_tool_factory.h"

// The report mode: one run of one mode without a window, its results on
// standard output. Returns the process's exit status.
namespace vireo {

int RunReport(const QStringList& arguments, SettingsStore settings, const ToolFactory& tools);

}  // namespace vireo
