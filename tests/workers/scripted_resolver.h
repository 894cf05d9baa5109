#pragma once

#include <condition_variable>
#include <map>
#include <mutex>

#include "workers/system_resolver.h"

namespace vireo::testing {

// Answers from a table; a name or address can be held back until released,
// to stand for a name server that does not answer.
class ScriptedResolver : public Resolver {
 public:
  std::map<std::string, HostAnswer> byName;
  std::map<uint32_t, HostAnswer> byAddress;
  std::map<IpAddress, HostAnswer> byIpv6Address;
  std::map<std::pair<uint16_t, std::string>, ServiceAnswer> byPort;

  void HoldAnswers() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void ReleaseAnswers() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    released_.notify_all();
  }

  HostAnswer HostByName(const std::string& name) override {
    WaitWhileHeld();
    auto found = byName.find(name);
    return found != byName.end() ? found->second : HostAnswer{11001, {}};
  }
  HostAnswer HostByAddress(uint32_t address) override {
    WaitWhileHeld();
    auto found = byAddress.find(address);
    return found != byAddress.end() ? found->second : HostAnswer{11004, {}};
  }
  HostAnswer HostByIpAddress(const IpAddress& address) override {
    if (address.IsIPv4()) return HostByAddress(address.ipv4());
    WaitWhileHeld();
    auto found = byIpv6Address.find(address);
    return found != byIpv6Address.end() ? found->second : HostAnswer{11004, {}};
  }
  ServiceAnswer ServiceByPort(uint16_t port, const std::string& protocol) override {
    WaitWhileHeld();
    auto found = byPort.find({port, protocol});
    return found != byPort.end() ? found->second : ServiceAnswer{11004, {}};
  }

 private:
  void WaitWhileHeld() {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !held_; });
  }
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
};

}  // namespace vireo::testing
