#include "workers/lookup_service.h"

#include <mutex>
#include <system_error>
#include <thread>

namespace vireo {

struct LookupService::Link {
  std::mutex mutex;
  LookupService* service = nullptr;  // null once the service is gone
  Deliver deliver;
};

LookupService::LookupService(std::shared_ptr<Resolver> resolver, Deliver deliver)
    : resolver_(std::move(resolver)), link_(std::make_shared<Link>()) {
  link_->service = this;
  link_->deliver = std::move(deliver);
}

LookupService::~LookupService() {
  std::lock_guard lock(link_->mutex);
  link_->service = nullptr;
}

template <typename Resolve, typename Complete>
int32_t LookupService::Start(Resolve resolve, Complete complete) {
  try {
    std::thread([link = link_, resolver = resolver_, resolve, complete] {
      auto answer = resolve(*resolver);
      std::lock_guard lock(link->mutex);
      if (link->service == nullptr) return;
      link->deliver([link, answer, complete] {
        if (link->service) complete(*link->service, answer.error, answer.entry);
      });
    }).detach();
  } catch (const std::system_error&) {
    return 10055;  // no resources for another lookup
  }
  return 0;
}

int32_t LookupService::RequestHostByName(const std::string& name) {
  const int32_t request = hostSlot_.NextRequest();
  const int32_t refused =
      Start([name](Resolver& r) { return r.HostByName(name); },
            [request](LookupService& service, int32_t error, const HostEntry& entry) {
              service.CompleteHost(request, error, entry);
            });
  if (refused == 0) hostSlot_.CountRequest();
  return refused;
}

int32_t LookupService::RequestHostByAddr(const IpAddress& address) {
  const int32_t request = hostSlot_.NextRequest();
  const int32_t refused =
      Start([address](Resolver& r) { return r.HostByIpAddress(address); },
            [request](LookupService& service, int32_t error, const HostEntry& entry) {
              service.CompleteHost(request, error, entry);
            });
  if (refused == 0) hostSlot_.CountRequest();
  return refused;
}

int32_t LookupService::RequestServiceByPort(uint16_t port, bool tcp) {
  const std::string protocol = tcp ? "tcp" : "udp";
  const int32_t request = serviceSlot_.NextRequest();
  const int32_t refused =
      Start([port, protocol](Resolver& r) { return r.ServiceByPort(port, protocol); },
            [request](LookupService& service, int32_t error, const ServiceEntry& entry) {
              service.CompleteService(request, error, entry);
            });
  if (refused == 0) serviceSlot_.CountRequest();
  return refused;
}

void LookupService::CompleteHost(int32_t request, int32_t error, const HostEntry& entry) {
  hostSlot_.Complete(request, error, entry);
  completions_.Notify();
}

void LookupService::CompleteService(int32_t request, int32_t error, const ServiceEntry& entry) {
  serviceSlot_.Complete(request, error, entry);
  completions_.Notify();
}

}  // namespace vireo
