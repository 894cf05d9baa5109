#include "ui/main_tool_factory.h"

#include <new>

#include "ui/mode_record.h"

namespace vireo {

CToolThread* CreateModeTool(const SettingsStore& settings, const ToolParameters& parameters) {
  const ModeRecord* record = FindModeRecord(parameters.mode);
  if (record == nullptr) return nullptr;
  try {
    return record->makeTool(settings, parameters);
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

}  // namespace vireo
