#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "net/probe_layer.h"
#include "settings/settings_store.h"
#include "tools/ipv6_range.h"
#include "tools/link_host.h"
#include "tools/ping_probe_ledger.h"
#include "tools/ping_reply_queue.h"
#include "tools/ping_row_format.h"
#include "workers/tool_thread.h"

// The connection test (host search flag 0) and the host search (flag 1): a
// controller that turns queued answers into rows, one per 50 ms pass, and a
// send/receive thread that sends the echo requests on schedule and queues
// the answers and timeouts, retiring probes strictly in order.
namespace vireo {

class PingThread : public CToolThread {
 public:
  // target: the host text as typed; interfaceAddress: local address to bind
  // (unspecified: any); subnetMask: host search only, 0 = ask the target for
  // it, in network order.
  PingThread(const SettingsStore& settings, std::string target, const IpAddress& interfaceAddress,
             int hostSearch, uint32_t subnetMask);
  ~PingThread() override;

 protected:
  int32_t RunTool() override;

 private:
  struct RunSettings {
    int32_t probeTotal = 0;
    int32_t intervalMs = 0;
    int32_t timeoutMs = 0;
    int ttl = 0;
    uint32_t payloadLength = 0;
    PingDisplay display;
  };

  // Steps before probing: target, settings and (host search) the subnet.
  // 0, or the code that ends the run.
  int32_t PrepareConnectionTest();
  int32_t PrepareHostSearch();
  int32_t PrepareIPv6HostSearch(const IpAddress& target, std::optional<int> prefix);
  // The interface a group typed without its zone is reached through: that
  // of the chosen local address; 0 when none was chosen.
  uint32_t GroupInterface() const;
  void ReadHostSearchSettings();
  int32_t Probe();
  // Turns the next queue entry into a row (or drops it); 0 or the run's code.
  // withNames false: the row goes without its name, as after a stop.
  int32_t FormatNextEntry(bool withNames = true);
  // Body of the send/receive thread.
  int32_t SendReceive();
  int32_t SendReceiveLoop();
  // Without any ICMP right: every address of a directly connected network
  // made to resolve, the hosts that answered queued as present on the link.
  bool SweepableWithoutEcho();
  int32_t SweepLink();
  // Fills the row's hardware address and maker for a host on the link.
  void AddLinkColumns(PingRow& row, const IpAddress& host);
  // Appends to the run's note for the status line and posts it whole.
  void AddRunNote(const std::string& text);
  IpAddress Destination(int32_t probe) const;

  SettingsStore settings_;
  std::string hostText_;
  // Where the automatic mask came from, for the status line once the echo
  // socket is open: a run that cannot probe makes no claim about its mask.
  std::string maskNote_;
  uint32_t target_ = 0xFFFFFFFF;  // -1 until resolved
  // The host search's IPv6 range or group, when the target is IPv6.
  IPv6Range ipv6Range_;
  bool ipv6_ = false;
  // A group's members listed so far: each is listed once.
  std::set<IpAddress> groupMembers_;
  // The connection test's target in either family (an IPv6 literal typed
  // as such, else target_).
  IpAddress connectionTarget_;
  IpAddress interface_;
  uint32_t subnetMask_ = 0;
  bool hostSearch_ = false;
  RunSettings run_;
  // Made now (a raw socket's identifier is fixed then); opened by the
  // send/receive thread.
  std::unique_ptr<ProbeLayer> layer_;

  // The neighbour table as the controller reads it.
  LinkHosts links_;
  bool linkNoted_ = false;  // the connection test's status names the target's hardware address
  std::string runNote_;

  PingReplyQueue queue_;
  std::unique_ptr<ProbeLedger> ledger_;
  int32_t formatted_ = 0;
};

}  // namespace vireo
