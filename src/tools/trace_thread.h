#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "settings/settings_store.h"
#include "tools/hop_record.h"
#include "tools/trace_probe.h"
#include "workers/tool_thread.h"
#include "workers/worker_thread.h"

// The route trace: probes with increasing TTL, ICMP echo or UDP first and the
// other protocol as the retry, one row per hop up to the target. This thread
// resolves the target and turns hop records into rows, one per 50 ms pass; a
// probe thread does all sending and receiving.
namespace vireo {

class TraceThread : public CToolThread {
 public:
  // Reads "TrouteSettings" now: changes made later apply to the next run.
  TraceThread(const SettingsStore& settings, std::string target, const IpAddress& interfaceAddress);
  // Tests hand in a scripted probe layer.
  TraceThread(const SettingsStore& settings, std::string target, const IpAddress& interfaceAddress,
              std::unique_ptr<ProbeLayer> sockets);
  ~TraceThread() override;

 protected:
  int32_t RunTool() override;

 private:
  // Rows for the records below Count(); 0, or the run's result code.
  int32_t FormatNextRecord();

  std::string hostText_;
  TraceProbeSettings probeSettings_;  // target filled in by RunTool
  bool showNames_ = true;
  AddressFamilyChoice family_ = AddressFamilyChoice::kIPv4First;
  std::unique_ptr<ProbeLayer> sockets_;  // used by the probe thread only
  std::unique_ptr<HopRecordLog> records_;
  int32_t formatted_ = 0;
};

}  // namespace vireo
