#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "settings/setting_keys.h"
#include "tools/port_probe.h"
#include "tools/service_search_settings.h"
#include "workers/tool_thread.h"

// The service search (mode 1008): checks that the host answers echo, probes
// a port range over TCP or UDP with up to 32 probe threads at a time, and
// lists each open (and, with "ErrorDisplay", each closed or failed) port with
// its service name.
namespace vireo {

class ProbeDispatcher;
class SettingsStore;

class ServiceSearchThread : public CToolThread {
 public:
  ServiceSearchThread(const SettingsStore& settings, std::string target,
                      const IpAddress& interfaceAddress);
  ~ServiceSearchThread() override;

  // Name and, when description is given, description of a port for the
  // search's protocol, by "InquiryType". False with the code as the calling
  // thread's last socket error (9998 for an unknown type or a missing
  // dictionary; a lookup's error or 1 for a stop).
  bool LookupServiceInfo(uint16_t port, std::string* name, std::string* description);

 protected:
  int32_t RunTool() override;

 private:
  friend class ProbeDispatcher;

  // Turns the next queue entry into a row (or none); nonzero ends the run.
  int32_t MakeNextRow(bool* madeRow);
  // A row is due only every 50 ms; an entry that makes none need not wait.
  bool NextEntryMakesRow() const;
  // Dispatcher side: publishes one finished probe.
  void PublishResult(const PortResult& result);

  std::string input_;                 // host name or dotted address as typed
  IpAddress target_;                  // resolved target
  IpAddress localAddress_;            // chosen local address; unspecified = any
  const ServiceSearchSettings settings_;
  int32_t probeCount_ = 0;            // ports this run probes or skips
  std::unique_ptr<ProbeDispatcher> dispatcher_;
  std::array<PortResult, port_scan_settings::kMostPortsPerRun> results_{};  // in order of completion
  std::atomic<int32_t> produced_{0};  // written by the dispatcher only
  int32_t consumed_ = 0;              // tool thread only
};

}  // namespace vireo
