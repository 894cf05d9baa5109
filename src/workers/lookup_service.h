#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "workers/lookup_records.h"
#include "workers/lookup_signal.h"
#include "workers/lookup_slot.h"
#include "workers/system_resolver.h"

// The window's two lookup slots, served by the resolver off the window
// thread. Every method except the constructor's arguments runs on the window
// thread; a completion comes back to it through `deliver`.
namespace vireo {

class LookupService {
 public:
  // Runs a task on the window thread, later, in order.
  using Deliver = std::function<void(std::function<void()> task)>;

  LookupService(std::shared_ptr<Resolver> resolver, Deliver deliver);
  ~LookupService();
  LookupService(const LookupService&) = delete;
  LookupService& operator=(const LookupService&) = delete;

  int32_t RequestHostByName(const std::string& name);
  int32_t RequestHostByAddr(const IpAddress& address);
  int32_t RequestServiceByPort(uint16_t port, bool tcp);
  int32_t PollHost(const HostEntry** entry) const { return hostSlot_.Poll(entry); }
  int32_t PollService(const ServiceEntry** entry) const { return serviceSlot_.Poll(entry); }

  LookupSignal& Completions() { return completions_; }

  // WM_HOST_DONE / WM_SERV_DONE; `request` is the number the slot gave the
  // lookup when it was started.
  void CompleteHost(int32_t request, int32_t error, const HostEntry& entry);
  void CompleteService(int32_t request, int32_t error, const ServiceEntry& entry);

 private:
  struct Link;  // what a resolver thread may still reach after we are gone
  // Runs resolve on a thread of its own and hands its answer to complete on
  // the window thread; nonzero when no thread could be started.
  template <typename Resolve, typename Complete>
  int32_t Start(Resolve resolve, Complete complete);

  std::shared_ptr<Resolver> resolver_;
  std::shared_ptr<Link> link_;
  LookupSlot<HostEntry> hostSlot_;
  LookupSlot<ServiceEntry> serviceSlot_;
  LookupSignal completions_;
};

}  // namespace vireo
