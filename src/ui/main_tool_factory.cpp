#include "ui/main_tool_factory.h"

#include <new>

#include "tools/name_lookup_thread.h"
#include "tools/ping_thread.h"
#include "tools/service_search_thread.h"
#include "tools/trace_thread.h"

namespace vireo {

CToolThread* CreateModeTool(const SettingsStore& settings, const ToolParameters& p) {
  try {
    switch (p.mode) {
      case kConnectionTest:
        return new PingThread(settings, p.target, p.interfaceAddress, 0, 0);
      case kHostSearch:
        return new PingThread(settings, p.target, p.interfaceAddress, 1, p.subnetMask);
      case kRouteTrace:
        return new TraceThread(settings, p.target, p.interfaceAddress);
      case kNameLookup:
        return new NameLookupThread(p.target);
      case kServiceSearch:
        return new ServiceSearchThread(settings, p.target, p.interfaceAddress);
    }
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

}  // namespace vireo
